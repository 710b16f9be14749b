#pragma once

#include "ClapExtraExtensions.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <clap/ext/timer-support.h>

#include <memory>
#include <vector>

namespace clapshell
{

class HostThreads;

// Runs JUCE's message loop on the host's main thread: a 20 ms host timer and the host's read callbacks on
// JUCE's file descriptors (its X11 connection and its message queue) dispatch JUCE's messages, so editors,
// timers and parameter attachments run on the thread that calls the plug-in. A host without timer support
// gets JUCE's own message thread instead, and no editor.
class HostMessageLoop : private juce::LinuxEventLoopInternal::Listener
{
public:
    HostMessageLoop (const clap_host_t*, const HostThreads&);
    ~HostMessageLoop() override;

    bool isHostDriven() const noexcept { return timerId != CLAP_INVALID_ID; }

    void onTimer (clap_id);
    void onFd (int fd, clap_posix_fd_flags_t);

    static constexpr uint32_t timerPeriodMs = 20;

private:
    void fdCallbacksChanged() override;
    void syncFds();
    void dispatchPending();

    const clap_host_t* host;
    const HostThreads& threads;
    const clap_host_timer_support_t* timers = nullptr;
    const clap_host_posix_fd_support_t* fds = nullptr;
    clap_id timerId = CLAP_INVALID_ID;
    std::vector<int> registeredFds;

    struct OwnThread;
    std::unique_ptr<OwnThread> ownThread;
};

} // namespace clapshell
