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

// Runs JUCE's message loop, whose queue serves every instance in the process, in one of three ways:
// - driven by the host: a 20 ms host timer and the host's read callbacks on JUCE's file descriptors (its X11
//   connection and its message queue) dispatch JUCE's messages on the thread that calls the plug-in;
// - on JUCE's own message thread, for a host without timer support; the host's calls into the editor
//   then take JUCE's message manager lock;
// - borrowed: a host without timer support, while another instance's host already drives the loop. Its
//   own thread would take the message thread from that host, and ending it would end JUCE's dispatch.
class HostMessageLoop : private juce::LinuxEventLoopInternal::Listener
{
public:
    HostMessageLoop (const clap_host_t*, const HostThreads&);
    ~HostMessageLoop() override;

    bool isHostDriven() const noexcept { return timerId != CLAP_INVALID_ID; }

    // Before an editor is made: the loop must run. A host may offer its timer only now, and the instance
    // whose host drove a borrowed loop may be gone.
    void settleForEditor();

    void onTimer (clap_id);
    void onFd (int fd, clap_posix_fd_flags_t);

    static constexpr uint32_t timerPeriodMs = 20;

private:
    void queryHost();
    bool becomeHostDriven();
    void startOwnThread();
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
