// JUCE's plug-in message thread in an LV2 host that never opens the editor (jalv without a GUI, any
// headless host): it must sleep while there is nothing to do, however long the plug-in stays loaded, and
// end with the last instance.

#include "Lv2Fixture.h"
#include "ThreadWakeups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace
{
constexpr const char* messageThreadName = "JUCE Plugin Msg";
// A loaded plug-in with no editor may wake this often; JUCE's own thread looked a thousand times a second.
constexpr double idleWakeUpsPerSecond = 10.0;

class VuskLv2Idle : public Lv2Fixture
{
protected:
    // The message thread's wake-ups per second while the instance runs a drum take in real time.
    static double wakeUpsPerSecondWhileRunning (lv2host::Instance& instance, int thread, std::chrono::seconds span)
    {
        constexpr int block = 480; // 10 ms
        const auto take = lv2host::makeDrumRoom ((double) span.count() + 1.0, sampleRate, 7);
        size_t pos = 0;
        return threadwatch::wakeUpsPerSecondWhile (thread, span,
                                                   [&]
                                                   {
                                                       std::copy_n (take.left.data() + pos, block, instance.input (0));
                                                       std::copy_n (take.right.data() + pos, block, instance.input (1));
                                                       instance.run (block);
                                                       pos = std::min (pos + block, take.left.size() - block);
                                                   });
    }
};
} // namespace

TEST_F (VuskLv2Idle, MessageThreadSleepsWhileIdleAndEndsWithTheLastInstance)
{
    // The plug-in's threads start on this CPU too: woken by the last instance's end before it is told to
    // stop, the message thread must still see the stop.
    const threadwatch::OnOneCpu oneCpu;
    auto first = instantiate();
    auto second = instantiate();
    ASSERT_TRUE (first->ok() && second->ok());
    const int thread = threadwatch::onlyThreadNamed (messageThreadName);
    ASSERT_GT (thread, 0) << "no single thread called \"" << messageThreadName << "\"";
    std::this_thread::sleep_for (500ms); // what the start itself posted

    EXPECT_LE (wakeUpsPerSecondWhileRunning (*first, thread, 3s), idleWakeUpsPerSecond);

    // The thread serves every instance in the process: it stays, and keeps sleeping, until the last goes.
    threadwatch::endWithin ([&] { first.reset(); }, 5s, "freeing one of two instances");
    EXPECT_EQ (threadwatch::onlyThreadNamed (messageThreadName), thread);
    EXPECT_LE (wakeUpsPerSecondWhileRunning (*second, thread, 2s), idleWakeUpsPerSecond);

    const auto start = std::chrono::steady_clock::now();
    threadwatch::endWithin ([&] { second.reset(); }, 5s, "freeing the last instance");
    EXPECT_LT (std::chrono::steady_clock::now() - start, 1s) << "the last instance took long to go";
    EXPECT_LT (threadwatch::wakeUps (thread), 0) << "JUCE's message thread outlived the last instance";
}
