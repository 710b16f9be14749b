#pragma once

// The drum loop as the editor's ticks see it: what the audio side published between two 60 Hz ticks,
// recorded once through a real processor so that benches and tests can replay it into an editor tick by
// tick.
#include "PluginProcessor.h"

#include "DrumSignal.h"
#include "SetKnob.h"

#include <vector>

namespace bench
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr float tickSeconds = 1.0f / 60.0f;

// What the audio side published between two ticks.
struct TickMeters
{
    int blocks;
    float gr, low, mid, high;
};

inline void prepare (VuskProcessor& p)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    p.setBusesLayout (layout);
    p.prepareToPlay (sampleRate, blockSize);
}

// Plays the drum loop through a processor once and keeps what each 60 Hz tick would have found.
inline std::vector<TickMeters> recordMeters (double seconds)
{
    VuskProcessor p;
    prepare (p);
    const auto signal = drumSignal (sampleRate, seconds);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<TickMeters> ticks;
    const auto samplesPerTick = sampleRate / 60.0;
    size_t done = 0;
    for (int t = 0; (double) (t + 1) * samplesPerTick <= (double) signal.left.size(); ++t)
    {
        TickMeters m {};
        while ((double) (done + blockSize) <= (double) (t + 1) * samplesPerTick)
        {
            buffer.copyFrom (0, 0, signal.left.data() + done, blockSize);
            buffer.copyFrom (1, 0, signal.right.data() + done, blockSize);
            p.processBlock (buffer, midi);
            done += blockSize;
            ++m.blocks;
        }
        m.gr = p.grPeakDb.exchange (0.0f);
        m.low = p.bandLowPeak.exchange (0.0f);
        m.mid = p.bandMidPeak.exchange (0.0f);
        m.high = p.bandHighPeak.exchange (0.0f);
        ticks.push_back (m);
    }
    return ticks;
}

// Publishes one recorded tick's meters to a processor, as the audio thread would have (silent: zeros).
inline void publish (VuskProcessor& p, const TickMeters& m, bool silent = false)
{
    if (m.blocks <= 0)
        return;
    p.grPeakDb.store (silent ? 0.0f : m.gr);
    p.bandLowPeak.store (silent ? 0.0f : m.low);
    p.bandMidPeak.store (silent ? 0.0f : m.mid);
    p.bandHighPeak.store (silent ? 0.0f : m.high);
    p.blockCounter.fetch_add (m.blocks);
}
} // namespace bench
