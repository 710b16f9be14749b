// JUCE's own message thread, which the plug-in runs for a host that cannot drive JUCE's messages: it must
// sleep while there is nothing to do, however long the plug-in stays loaded, and end with the last instance.

#include "ClapTestHost.h"
#include "TestSignals.h"
#include "ThreadWakeups.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace clapt;
using namespace std::chrono_literals;

namespace
{
constexpr const char* messageThreadName = "JUCE Plugin Msg";
// A loaded plug-in with no editor may wake this often; JUCE's own thread looked a thousand times a second.
constexpr double idleWakeUpsPerSecond = 10.0;

// The message thread's wake-ups per second while the host plays audio through the plug-in in real time.
double wakeUpsPerSecondWhileProcessing (const Plugin& plugin, int thread, std::chrono::seconds span)
{
    double rate = 0.0;
    TestHost::asAudioThread (
        [&]
        {
            constexpr uint32_t frames = 480; // 10 ms
            DrumSignal signal (48000.0);
            EXPECT_TRUE (plugin->start_processing (plugin.get()));
            rate = threadwatch::wakeUpsPerSecondWhile (
                thread, span,
                [&]
                {
                    AudioBlock block (2, frames, true);
                    for (uint32_t i = 0; i < frames; ++i)
                        for (uint32_t ch = 0; ch < 2; ++ch)
                            block.input (ch)[i] = signal.next (ch);
                    auto p = block.makeProcess (emptyInput(), discardingOutput());
                    EXPECT_EQ (plugin->process (plugin.get(), &p), CLAP_PROCESS_CONTINUE);
                });
            plugin->stop_processing (plugin.get());
        });
    return rate;
}
} // namespace

TEST (ClapIdle, OwnMessageThreadSleepsWhileIdleAndEndsWithTheLastInstance)
{
    // The plug-in's threads start on this CPU too: woken by the last instance's end before it is told to
    // stop, the message thread must still see the stop.
    const threadwatch::OnOneCpu oneCpu;
    EntryScope scope;
    TestHost bare ({ false, false, false });
    auto first = std::make_unique<Plugin> (scope, bare);
    auto second = std::make_unique<Plugin> (scope, bare);
    const int thread = threadwatch::onlyThreadNamed (messageThreadName);
    ASSERT_GT (thread, 0) << "no single thread called \"" << messageThreadName << "\"";
    EXPECT_TRUE (bare.timers.empty());

    for (auto* plugin : { first.get(), second.get() })
        ASSERT_TRUE ((*plugin)->activate (plugin->get(), 48000.0, 1, 512));
    std::this_thread::sleep_for (500ms); // what the start itself posted

    EXPECT_LE (wakeUpsPerSecondWhileProcessing (*first, thread, 3s), idleWakeUpsPerSecond);

    // The thread serves every instance in the process: it stays, and keeps sleeping, until the last goes.
    (*first)->deactivate (first->get());
    threadwatch::endWithin ([&] { first.reset(); }, 5s, "destroying one of two instances");
    EXPECT_EQ (threadwatch::onlyThreadNamed (messageThreadName), thread);
    EXPECT_LE (wakeUpsPerSecondWhileProcessing (*second, thread, 2s), idleWakeUpsPerSecond);

    (*second)->deactivate (second->get());
    const auto start = std::chrono::steady_clock::now();
    threadwatch::endWithin ([&] { second.reset(); }, 5s, "destroying the last instance");
    EXPECT_LT (std::chrono::steady_clock::now() - start, 1s) << "the last instance took long to go";
    EXPECT_LT (threadwatch::wakeUps (thread), 0) << "JUCE's message thread outlived the last instance";
}
