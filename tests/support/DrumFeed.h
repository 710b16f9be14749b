#pragma once

#include "PluginProcessor.h"

#include "DrumSignal.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

// CPU time of the calling thread, seconds.
inline double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

// An audio thread that plays a looped stereo signal through a prepared processor in blocks, paced like
// a sound card.
class DrumFeed
{
public:
    DrumFeed (VuskProcessor& p, bench::StereoSignal s, double rate = 48000.0, int blockSize = 512)
        : processor (p),
          signal (std::move (s)),
          sampleRate (rate),
          block (blockSize)
    {
    }

    ~DrumFeed() { stop(); }

    void start()
    {
        running = true;
        thread = std::thread ([this] { run(); });
    }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    // Silence keeps the blocks coming, as a muted input does.
    std::atomic<bool> silent { false };
    std::atomic<double> cpuSeconds { 0.0 };

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        const auto period = std::chrono::duration<double> ((double) block / sampleRate);
        auto next = std::chrono::steady_clock::now();
        const auto cpuStart = threadCpuSeconds();
        size_t position = 0;
        const auto length = signal.left.size();
        while (running)
        {
            const bool quiet = silent.load();
            for (int i = 0; i < block; ++i)
            {
                const auto at = (position + (size_t) i) % length;
                buffer.setSample (0, i, quiet ? 0.0f : signal.left[at]);
                buffer.setSample (1, i, quiet ? 0.0f : signal.right[at]);
            }
            position = (position + (size_t) block) % length;
            processor.processBlock (buffer, midi);
            cpuSeconds = threadCpuSeconds() - cpuStart;
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (next);
        }
    }

    VuskProcessor& processor;
    bench::StereoSignal signal;
    double sampleRate;
    int block;
    std::atomic<bool> running { false };
    std::thread thread;
};
