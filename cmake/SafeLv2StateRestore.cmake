# JUCE 7.0.5's LV2 client restores a state by handing the stored text to MemoryBlock::fromBase64Encoding,
# which allocates whatever byte count the text starts with (a count of "-5" throws std::bad_alloc out of
# the host's restore call, "2000000000" asks for gigabytes), and it reports success whatever the
# processor made of the state. vusk_safe_lv2_state_restore(target) builds the target's LV2 client from a
# copy of JUCE's in which that one call goes through restoreFromStateText (product/processor/StateText.h)
# and a refused state is reported as LV2_STATE_ERR_UNKNOWN. Nothing else in the client changes; the copy
# is made again whenever JUCE's file changes, and the configure stops if the patched lines are not there.

# Replaces the one occurrence of unsafe in the variable named text_var (semicolons in the code rule out lists).
function(_vusk_replace_once text_var unsafe safe)
    string(FIND "${${text_var}}" "${unsafe}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "JUCE's LV2 client no longer holds the lines vusk_safe_lv2_state_restore patches")
    endif()
    string(REPLACE "${unsafe}" "${safe}" replaced "${${text_var}}")
    set(${text_var} "${replaced}" PARENT_SCOPE)
endfunction()

function(vusk_safe_lv2_state_restore target)
    get_target_property(module_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(client_dir "${module_path}/juce_audio_plugin_client")
    set(original "${client_dir}/LV2/juce_LV2_Client.cpp")
    set(wrapper "${client_dir}/juce_audio_plugin_client_LV2.cpp")
    set(patched "${CMAKE_CURRENT_BINARY_DIR}/vusk_lv2_client/juce_LV2_Client.cpp")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}")

    file(READ "${original}" text)
    _vusk_replace_once(text [=[#include "JuceLV2Defines.h"
]=] [=[#include "JuceLV2Defines.h"
#include "StateText.h"
]=])
    _vusk_replace_once(text [=[        String text (static_cast<const char*> (data), (size_t) size);
        MemoryBlock block;
        block.fromBase64Encoding (text);
        processor->setStateInformation (block.getData(), (int) block.getSize());

        return LV2_STATE_SUCCESS;
]=] [=[        // Vusk: the text is checked before anything is allocated from its byte count, and a state the
        // processor refuses is reported (cmake/SafeLv2StateRestore.cmake).
        return ::restoreFromStateText (*processor, static_cast<const char*> (data), size) ? LV2_STATE_SUCCESS
                                                                                         : LV2_STATE_ERR_UNKNOWN;
]=])

    set(old "")
    if(EXISTS "${patched}")
        file(READ "${patched}" old)
    endif()
    if(NOT old STREQUAL text)
        file(WRITE "${patched}" "${text}")
    endif()

    # The client is an interface source of JUCE's wrapper library, which only this plug-in links.
    get_target_property(sources juce_audio_plugin_client_LV2 INTERFACE_SOURCES)
    list(FIND sources "${wrapper}" where)
    if(where EQUAL -1)
        message(FATAL_ERROR "JUCE's LV2 wrapper library no longer compiles ${wrapper}")
    endif()
    list(REMOVE_AT sources ${where})
    list(INSERT sources ${where} "${patched}")
    set_property(TARGET juce_audio_plugin_client_LV2 PROPERTY INTERFACE_SOURCES "${sources}")
    target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/product/processor")
endfunction()
