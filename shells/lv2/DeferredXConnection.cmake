# JUCE's plug-in message thread opens the X connection the moment it starts, that is when an LV2 host
# instantiates the plug-in, even if no editor is ever asked for: with DISPLAY unset it falls back to ":0.0",
# and a host whose X server goes away dies with it. vusk_defer_x_connection(target) compiles the target
# against a copy of JUCE's message-thread header without that one call; the connection is then opened by
# the first editor, on the thread that creates it.
set(VUSK_JUCE_MESSAGE_THREAD_HEADER
    "${JUCE_MODULES_DIR}/juce_audio_plugin_client/utility/juce_LinuxMessageThread.h")

function(vusk_defer_x_connection target)
    set(header "${VUSK_JUCE_MESSAGE_THREAD_HEADER}")
    if(NOT EXISTS "${header}")
        message(FATAL_ERROR "JUCE's message-thread header is not at ${header}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${header}")

    file(READ "${header}" text)
    set(eager "MessageManager::getInstance()->setCurrentThreadAsMessageThread();\n        XWindowSystem::getInstance();\n")
    set(lazy "MessageManager::getInstance()->setCurrentThreadAsMessageThread();\n")
    string(FIND "${text}" "${eager}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "The eager X connection is not where it was in ${header}; JUCE has changed")
    endif()
    string(REPLACE "${eager}" "${lazy}" text "${text}")

    # Written only when it changes, so a new configure does not rebuild the client.
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_juce_overrides")
    set(copy "${dir}/juce_audio_plugin_client/utility/juce_LinuxMessageThread.h")
    set(old "")
    if(EXISTS "${copy}")
        file(READ "${copy}" old)
    endif()
    if(NOT old STREQUAL text)
        file(WRITE "${copy}" "${text}")
    endif()
    target_include_directories(${target} BEFORE PRIVATE "${dir}")
endfunction()
