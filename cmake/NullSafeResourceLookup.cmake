# JUCE 7.0.5's binary-data tool writes getNamedResourceOriginalFilename so that it hands its argument
# straight to strcmp: a null name crashes. zq_null_safe_resource_lookup(target) rewrites the generated
# source, each time it is generated, so that a null name finds nothing.

set(ZQ_NULL_SAFE_LOOKUP_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

function(zq_null_safe_resource_lookup target)
    set(source "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode/BinaryData1.cpp")
    add_custom_command(OUTPUT "${source}" APPEND
        COMMAND ${CMAKE_COMMAND} -DZQ_PATCH_SOURCE=${source} -P "${ZQ_NULL_SAFE_LOOKUP_SCRIPT}")
endfunction()

if(ZQ_PATCH_SOURCE)
    file(READ "${ZQ_PATCH_SOURCE}" text)
    set(unsafe "if (strcmp (namedResourceList[i], resourceNameUTF8) == 0)")
    set(safe "if (resourceNameUTF8 != nullptr && strcmp (namedResourceList[i], resourceNameUTF8) == 0)")
    string(FIND "${text}" "${unsafe}" at)
    if(at EQUAL -1)
        string(FIND "${text}" "${safe}" done)
        if(done EQUAL -1)
            message(FATAL_ERROR "getNamedResourceOriginalFilename not found in ${ZQ_PATCH_SOURCE}")
        endif()
    else()
        string(REPLACE "${unsafe}" "${safe}" text "${text}")
        file(WRITE "${ZQ_PATCH_SOURCE}" "${text}")
    endif()
endif()
