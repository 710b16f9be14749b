#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// JUCE's own step of the Linux message loop (the one runDispatchLoop repeats): dispatches one pending
// message, if any. Declared here because modal loops are off in this build.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// The tests run no message loop of their own; these deliver what the editor posted (callAsync).
namespace pump
{
// Dispatches messages until done() holds; false when timeoutMs ran out first.
inline bool until (const std::function<bool()>& done, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

// Dispatches whatever arrives during ms milliseconds.
inline void during (int ms)
{
    until ([] { return false; }, ms);
}
} // namespace pump

// Runs the message loop on the calling (message) thread for a while: timers fire and windows paint.
// Between events it sleeps in the loop's own wait, as JUCE's loop does, so that an idle editor costs
// what it would in a host; a timer of its own wakes it at least every 10 ms so that it ends on time.
inline void pumpMessages (double milliseconds)
{
    struct Wake : juce::Timer
    {
        void timerCallback() override {}
    } wake;
    wake.startTimer (10);
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}
