#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// JUCE's own step of the Linux message loop: dispatches one pending message, if any.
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
