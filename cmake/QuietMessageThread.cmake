# JUCE 7.0.5's plug-in message thread (juce_LinuxMessageThread.h), which runs JUCE's messages in a host
# that does not drive them (every LV2 host without the editor open, a CLAP host without timer support),
# costs a host two things for as long as the plug-in is loaded, editor or not:
# - it opens the X connection the moment it starts, when the host instantiates the plug-in: with DISPLAY
#   unset it falls back to ":0.0", and a host whose X server goes away dies with it;
# - it looks at its queue and sleeps 1 ms when it is empty, about a thousand wake-ups a second.
# vusk_quiet_message_thread(target) compiles the target against one copy of that header, made here, in
# which the thread opens no X connection (the first editor does, on the thread that creates it) and sleeps
# in JUCE's event loop until a message (timers arrive as messages), an fd event or its own stop wakes it.
# The configure stops if the lines changed here are no longer in JUCE's header.
include_guard(GLOBAL)

set(VUSK_JUCE_MESSAGE_THREAD_HEADER
    "${JUCE_MODULES_DIR}/juce_audio_plugin_client/utility/juce_LinuxMessageThread.h")
set(VUSK_QUIET_MESSAGE_THREAD_DIR "${CMAKE_BINARY_DIR}/juce_overrides")

# Replaces the one occurrence of from in the variable named text_var.
function(_vusk_message_thread_replace text_var from to)
    string(FIND "${${text_var}}" "${from}" first)
    string(FIND "${${text_var}}" "${from}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "JUCE's message-thread header (${VUSK_JUCE_MESSAGE_THREAD_HEADER}) no longer holds, "
                            "once, the lines cmake/QuietMessageThread.cmake changes; JUCE has changed:\n${from}")
    endif()
    string(REPLACE "${from}" "${to}" replaced "${${text_var}}")
    set(${text_var} "${replaced}" PARENT_SCOPE)
endfunction()

function(_vusk_write_quiet_message_thread)
    set(header "${VUSK_JUCE_MESSAGE_THREAD_HEADER}")
    if(NOT EXISTS "${header}")
        message(FATAL_ERROR "JUCE's message-thread header is not at ${header}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${header}")

    # file(READ) gives JUCE's CRLF lines as LF.
    file(READ "${header}" text)

    _vusk_message_thread_replace(text [=[#if JUCE_LINUX || JUCE_BSD
]=] [=[#if JUCE_LINUX || JUCE_BSD

// Vusk: a copy made by cmake/QuietMessageThread.cmake. The thread opens no X connection and sleeps until
// there is work; code that must run on this copy can check for the macro.
#define VUSK_QUIET_MESSAGE_THREAD 1
#include <sys/eventfd.h>
#include <unistd.h>
]=])

    # Linux keeps 15 characters of a thread's name and JUCE's is longer, so the thread would go by the host's.
    _vusk_message_thread_replace(text [=[    MessageThread() : Thread ("JUCE Plugin Message Thread")
]=] [=[    MessageThread() : Thread ("JUCE Plugin Msg")
]=])

    _vusk_message_thread_replace(text [=[        MessageManager::getInstance()->stopDispatchLoop();
        stop();
    }
]=] [=[        MessageManager::getInstance()->stopDispatchLoop();
        stop();

        if (wakeFd >= 0)
            ::close (wakeFd);
    }
]=])

    # After stopDispatchLoop no message can be posted any more, so stop() wakes the sleeping loop through
    # a descriptor of its own.
    _vusk_message_thread_replace(text [=[        signalThreadShouldExit();
        stopThread (-1);
]=] [=[        signalThreadShouldExit();

        if (wakeFd >= 0)
            ::eventfd_write (wakeFd, 1);

        stopThread (-1);
]=])

    _vusk_message_thread_replace(text [=[        MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        XWindowSystem::getInstance();

        threadInitialised.signal();

        while (! threadShouldExit())
        {
            if (! dispatchNextMessageOnSystemQueue (true))
                Thread::sleep (1);
        }
    }
]=] [=[        MessageManager::getInstance()->setCurrentThreadAsMessageThread();

        if (wakeFd >= 0)
            LinuxEventLoop::registerFdCallback (wakeFd, [] (int fd) { eventfd_t n; ::eventfd_read (fd, &n); });

        threadInitialised.signal();

        // Without a descriptor of its own to wake it, the thread looks every millisecond as JUCE's does.
        while (! threadShouldExit())
        {
            if (! dispatchNextMessageOnSystemQueue (wakeFd < 0))
                Thread::sleep (1);
        }

        if (wakeFd >= 0)
            LinuxEventLoop::unregisterFdCallback (wakeFd);
    }
]=])

    _vusk_message_thread_replace(text [=[private:
    WaitableEvent threadInitialised;
]=] [=[private:
    WaitableEvent threadInitialised;
    const int wakeFd = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
]=])

    # Written only when it changes, so a new configure does not rebuild the clients.
    set(copy "${VUSK_QUIET_MESSAGE_THREAD_DIR}/juce_audio_plugin_client/utility/juce_LinuxMessageThread.h")
    set(old "")
    if(EXISTS "${copy}")
        file(READ "${copy}" old)
    endif()
    if(NOT old STREQUAL text)
        file(WRITE "${copy}" "${text}")
    endif()
endfunction()

_vusk_write_quiet_message_thread()

function(vusk_quiet_message_thread target)
    target_include_directories(${target} BEFORE PRIVATE "${VUSK_QUIET_MESSAGE_THREAD_DIR}")
endfunction()
