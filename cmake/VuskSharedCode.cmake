# Lets a test, benchmark, tool or shell target link the shared code and see JUCE exactly as it was compiled.
function(vusk_use_shared_code target)
    target_link_libraries(${target} PRIVATE Vusk)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Vusk,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Vusk,COMPILE_DEFINITIONS>)
endfunction()
