#pragma once

#include "PluginProcessor.h"
#include "SetKnob.h"

#include <cmath>
#include <memory>

// Helpers shared by the processor tests.
namespace fixture
{
inline std::unique_ptr<VuskProcessor> makeProcessor (int channels = 2, double rate = 48000.0, int block = 512)
{
    auto p = std::make_unique<VuskProcessor>();
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    p->setBusesLayout (layout);
    p->prepareToPlay (rate, block);
    return p;
}

// A deterministic, drum-ish test signal: decaying bursts over quiet noise.
inline float drumSample (int channel, long i)
{
    const long period = 12000;
    const double t = (double) (i % period) / 48000.0;
    const double burst = std::exp (-t * 30.0) * std::sin (2.0 * juce::MathConstants<double>::pi * 90.0 * t);
    const auto noise = (float) (((i * 1103515245L + 12345L + channel * 7919L) >> 8) % 2001 - 1000) / 1000.0f;
    return (float) (0.6 * burst) + 0.01f * noise;
}

inline void fill (juce::AudioBuffer<float>& b, long start)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (ch, i, drumSample (ch, start + i));
}

using ::setKnob;
} // namespace fixture
