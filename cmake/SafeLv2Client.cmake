# vusk_safe_lv2_client(target) builds the target's LV2 client from a copy of JUCE 7.0.5's
# juce_LV2_Client.cpp with these changes, each where JUCE's own code trusts what a host hands it:
#  - restore: the stored text goes through restoreFromStateText (product/processor/StateText.h) instead of
#    MemoryBlock::fromBase64Encoding, which allocates whatever byte count the text starts with (a count of
#    "-5" threw std::bad_alloc out of the host's restore call, "2000000000" asked for gigabytes); a refused
#    state is reported as LV2_STATE_ERR_UNKNOWN instead of success. A program index beside the state text
#    no longer stands in for it: the text is read whenever it is there, and a restore that carries neither
#    a usable text nor a program that exists reports failure.
#  - patch:Set: a value that is not finite is dropped before it reaches the parameter.
#  - UI: a second UI on a plug-in instance whose editor is open is refused. JUCE hands every UI the one
#    editor the processor keeps (createEditorIfNeeded) in a unique_ptr of its own, so closing two UIs
#    deleted it twice.
# Nothing else in the client changes; the copy is made again whenever JUCE's file changes, and the configure
# stops if any of the replaced lines are not there.

# Replaces the one occurrence of unsafe in the variable named text_var (semicolons in the code rule out lists).
function(_vusk_replace_once text_var unsafe safe)
    string(FIND "${${text_var}}" "${unsafe}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "JUCE's LV2 client no longer holds the lines vusk_safe_lv2_client replaces")
    endif()
    string(REPLACE "${unsafe}" "${safe}" replaced "${${text_var}}")
    set(${text_var} "${replaced}" PARENT_SCOPE)
endfunction()

function(vusk_safe_lv2_client target)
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

    _vusk_replace_once(text [=[    void setValueFromHost (LV2_URID urid, float value) noexcept
    {
]=] [=[    void setValueFromHost (LV2_URID urid, float value) noexcept
    {
        // Vusk: a NaN would be stored and saved, and an open editor would spin on it for ever
        // (cmake/SafeLv2Client.cmake).
        if (! std::isfinite (value))
            return;

]=])

    _vusk_replace_once(text [=[        if (programData != nullptr && type == mLV2_ATOM__Int && size == sizeof (int32_t))
        {
            const auto programIndex = readUnaligned<int32_t> (programData);
            processor->setCurrentProgram (programIndex);
            return LV2_STATE_SUCCESS;
        }

        // This doesn't seem to be a 'program' preset, try setting the full state from a string instead.
        const auto* data = retrieveFn (handle, mJucePluginLV2UriState, &size, &type, &dataFlags);

        if (data == nullptr)
            return LV2_STATE_ERR_NO_PROPERTY;

        if (type != mLV2_ATOM__String)
            return LV2_STATE_ERR_BAD_TYPE;

        String text (static_cast<const char*> (data), (size_t) size);
        MemoryBlock block;
        block.fromBase64Encoding (text);
        processor->setStateInformation (block.getData(), (int) block.getSize());

        return LV2_STATE_SUCCESS;
]=] [=[        // Vusk: a program index is applied when the program exists, and the state text is read whenever
        // it is there; the text's verdict is the restore's. The text is checked before anything is
        // allocated from its byte count (cmake/SafeLv2Client.cmake).
        bool programApplied = false;

        if (programData != nullptr && type == mLV2_ATOM__Int && size == sizeof (int32_t))
        {
            const auto programIndex = readUnaligned<int32_t> (programData);

            if (isPositiveAndBelow (programIndex, processor->getNumPrograms()))
            {
                processor->setCurrentProgram (programIndex);
                programApplied = true;
            }
        }

        const auto* data = retrieveFn (handle, mJucePluginLV2UriState, &size, &type, &dataFlags);

        if (data == nullptr)
            return programApplied ? LV2_STATE_SUCCESS : LV2_STATE_ERR_NO_PROPERTY;

        if (type != mLV2_ATOM__String)
            return programApplied ? LV2_STATE_SUCCESS : LV2_STATE_ERR_BAD_TYPE;

        return ::restoreFromStateText (*processor, static_cast<const char*> (data), size) ? LV2_STATE_SUCCESS
                                                                                         : LV2_STATE_ERR_UNKNOWN;
]=])

    _vusk_replace_once(text [=[    std::unique_ptr<AudioProcessorEditor> createEditor()
    {
]=] [=[    // Vusk: whether the processor's one editor is open in a UI (cmake/SafeLv2Client.cmake).
    bool editorIsOpen() const
    {
        return processor->getActiveEditor() != nullptr;
    }

    std::unique_ptr<AudioProcessorEditor> createEditor()
    {
]=])

    _vusk_replace_once(text [=[            if (plugin == nullptr)
            {
                // No instance access
                jassertfalse;
                return nullptr;
            }
]=] [=[            if (plugin == nullptr)
            {
                // No instance access
                jassertfalse;
                return nullptr;
            }

            // Vusk: a second UI would own the first one's editor too (cmake/SafeLv2Client.cmake).
            if (plugin->editorIsOpen())
                return nullptr;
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
