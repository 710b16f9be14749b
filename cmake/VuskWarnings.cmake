# JUCE's recommended warnings on our own sources, as errors when VUSK_WERROR is on.
#
# The flags go on each of our source files rather than on the target: the shared code, artgen and the art
# tests compile JUCE's module sources inside the same target, and those are left as JUCE ships them. JUCE's
# headers are searched as system headers from our sources, so a warning that GCC places inside JUCE (one of
# its templates inlined into our code, say) is JUCE's and fails nothing; a warning in our code always shows.
#
#   vusk_warnings(<target> [<interface library whose sources the target compiles> ...])
function(vusk_warnings target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(sourceDir ${target} SOURCE_DIR)
    if(NOT sources)
        set(sources)
    endif()
    foreach(library ${ARGN})
        get_target_property(more ${library} INTERFACE_SOURCES)
        if(more)
            list(APPEND sources ${more})
        endif()
    endforeach()

    # An -isystem for a folder that is also an -I makes GCC search it as a system folder.
    get_target_property(flags juce::juce_recommended_warning_flags INTERFACE_COMPILE_OPTIONS)
    list(APPEND flags -isystem ${JUCE_MODULES_DIR})
    if(VUSK_WERROR)
        list(APPEND flags -Werror)
    endif()

    set(own)
    foreach(source ${sources})
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${sourceDir})
        cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${path} NORMALIZE inTree)
        cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${path} NORMALIZE generated)
        if(inTree AND NOT generated AND path MATCHES "\\.(c|cpp)$")
            list(APPEND own ${path})
        endif()
    endforeach()
    if(own)
        set_source_files_properties(${own} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "${flags}")
    endif()
endfunction()
