#include "ClapMessageLoop.h"
#include "ClapHostThreads.h"

// The build's copy of JUCE's message thread, which neither connects to X nor wakes while idle.
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
#ifndef VUSK_QUIET_MESSAGE_THREAD
#error "JUCE's own message-thread header was found before the build's copy (cmake/QuietMessageThread.cmake)"
#endif

#include <algorithm>
#include <atomic>

namespace clapshell
{

namespace
{
// Instances that run JUCE's own message thread; while any does, the host must not dispatch too.
std::atomic<int> ownThreadUsers { 0 };
// Instances whose host dispatches JUCE's messages.
std::atomic<int> hostDrivenUsers { 0 };

// Enough to empty the queue; a message that keeps posting itself must not hold the host's thread.
constexpr int maxMessagesPerDispatch = 1000;
} // namespace

struct HostMessageLoop::OwnThread
{
    OwnThread() { ++ownThreadUsers; }
    ~OwnThread() { --ownThreadUsers; }
    juce::SharedResourcePointer<juce::MessageThread> thread;
};

HostMessageLoop::HostMessageLoop (const clap_host_t* h, const HostThreads& t) : host (h), threads (t)
{
    queryHost();
    if (ownThreadUsers.load() == 0 && becomeHostDriven())
        return;
    if (ownThreadUsers.load() > 0 || hostDrivenUsers.load() == 0)
        startOwnThread();
}

HostMessageLoop::~HostMessageLoop()
{
    if (! isHostDriven())
        return;

    --hostDrivenUsers;
    juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
    if (fds != nullptr && fds->unregister_fd != nullptr)
        for (int fd : registeredFds)
            fds->unregister_fd (host, fd);
    timers->unregister_timer (host, timerId);
}

void HostMessageLoop::settleForEditor()
{
    if (isHostDriven() || ownThread != nullptr || hostDrivenUsers.load() > 0)
        return;
    queryHost();
    if (! becomeHostDriven())
        startOwnThread();
}

void HostMessageLoop::queryHost()
{
    timers = hostExtension<clap_host_timer_support_t> (host, CLAP_EXT_TIMER_SUPPORT);
    fds = hostExtension<clap_host_posix_fd_support_t> (host, CLAP_EXT_POSIX_FD_SUPPORT);
}

bool HostMessageLoop::becomeHostDriven()
{
    if (timers == nullptr || timers->register_timer == nullptr || timers->unregister_timer == nullptr)
        return false;
    clap_id id = CLAP_INVALID_ID;
    if (! timers->register_timer (host, timerPeriodMs, &id) || id == CLAP_INVALID_ID)
        return false;

    timerId = id;
    ++hostDrivenUsers;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
    syncFds();
    return true;
}

void HostMessageLoop::startOwnThread()
{
    ownThread = std::make_unique<OwnThread>();
}

void HostMessageLoop::onTimer (clap_id id)
{
    if (id != timerId || ! isHostDriven())
        return;
    syncFds();
    dispatchPending();
}

void HostMessageLoop::onFd (int fd, clap_posix_fd_flags_t)
{
    if (! isHostDriven() || ownThreadUsers.load() > 0)
        return;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}

void HostMessageLoop::dispatchPending()
{
    if (ownThreadUsers.load() > 0)
        return;

    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    for (int i = 0; i < maxMessagesPerDispatch; ++i)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
}

void HostMessageLoop::fdCallbacksChanged()
{
    // The host takes fd registrations on its main thread only; elsewhere the next timer tick catches up.
    if (threads.isMainThread())
        syncFds();
}

void HostMessageLoop::syncFds()
{
    if (fds == nullptr || fds->register_fd == nullptr || fds->unregister_fd == nullptr)
        return;

    auto current = juce::LinuxEventLoopInternal::getRegisteredFds();
    std::sort (current.begin(), current.end());
    if (current == registeredFds)
        return;

    for (int fd : registeredFds)
        if (! std::binary_search (current.begin(), current.end(), fd))
            fds->unregister_fd (host, fd);

    std::vector<int> kept;
    for (int fd : current)
    {
        const bool known = std::binary_search (registeredFds.begin(), registeredFds.end(), fd);
        if (known || fds->register_fd (host, fd, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR))
            kept.push_back (fd);
    }
    registeredFds = std::move (kept);
}

} // namespace clapshell
