#include "PluginProcessor.h"

#include <cmath>

namespace
{
const juce::String knobId { "vusk" };
constexpr int ringSlotsPerChannel = 7;
constexpr int ringSize = 2 * ringSlotsPerChannel;
constexpr double knobDefault = 35.0;
} // namespace

VuskProcessor::VuskProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, stateType, createParameterLayout())
{
    knobValue = apvts.getRawParameterValue (knobId);
    setLatencySamples (latencySamples);
}

// JUCE's linear range of the knob, except that snapping turns a value that is not a number into the
// default. Every value the parameter stores and every value its attachments hand an editor's slider is
// snapped, so a NaN from any caller is never kept, saved as "nan", or given to a slider, which would repost
// it for ever since NaN never equals itself. JUCE takes a snapping function only with the two mapping
// functions, so they are spelled out as JUCE computes them for a skew of 1 (both get values in range).
juce::NormalisableRange<float> VuskProcessor::knobRange()
{
    constexpr float interval = 0.1f;
    juce::NormalisableRange<float> range (
        0.0f, 100.0f, [] (float start, float end, float proportion) { return start + (end - start) * proportion; },
        [] (float start, float end, float value) { return (value - start) / (end - start); },
        [] (float start, float end, float value)
        {
            if (std::isnan (value))
                return (float) knobDefault;
            value = start + interval * std::floor ((value - start) / interval + 0.5f);
            return (value <= start || end <= start) ? start : (value >= end ? end : value);
        });
    range.interval = interval;
    return range;
}

juce::AudioProcessorValueTreeState::ParameterLayout VuskProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { knobId, 1 }, "Vusk", knobRange(), (float) knobDefault, juce::String(),
        juce::AudioProcessorParameter::genericParameter, [] (float value, int) { return juce::String (value, 0); },
        nullptr));
    return layout;
}

const juce::String VuskProcessor::getName() const
{
    return "Vusk";
}

bool VuskProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

double VuskProcessor::readKnob() const
{
    // A damaged state can leave a non-finite value behind the parameter.
    const double k = knobValue->load();
    return std::isfinite (k) ? juce::jlimit (0.0, 100.0, k) : knobDefault;
}

void VuskProcessor::prepareToPlay (double sampleRate, int)
{
    faceBands.prepare (sampleRate);
    engine.prepare (sampleRate, getTotalNumOutputChannels());
    engine.delayRing.assign (ringSize, 0.0f);
    engine.reset();
    engine.setKnob (readKnob());
    takeRestore();
    setLatencySamples (latencySamples);
}

int VuskProcessor::clearOutputsWithoutInput (juce::AudioBuffer<float>& buffer) const
{
    const int out = getTotalNumOutputChannels();
    for (int ch = getTotalNumInputChannels(); ch < out; ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
    return juce::jmin (buffer.getNumChannels(), out);
}

void VuskProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    const int n = clearOutputsWithoutInput (buffer);
    takeRestore();

    const float* const* input = buffer.getArrayOfReadPointers();
    if (input != nullptr && numSamples > 0 && ! engine.delayRing.empty())
    {
        float* ring = engine.delayRing.data();
        int index = engine.delayIndex;
        for (int i = 0; i < numSamples; ++i)
        {
            if (n > 0)
                ring[index] = input[0][i];
            if (n > 1)
                ring[ringSlotsPerChannel + index] = input[1][i];
            index = (index + 1) % ringSlotsPerChannel;
        }
        engine.delayIndex = index;
    }

    float low = 0.0f, mid = 0.0f, high = 0.0f;
    faceBands.measure (input, n, numSamples, low, mid, high);

    engine.setKnob (readKnob());
    engine.process (buffer.getArrayOfWritePointers(), n, numSamples, nullptr);

    lastPartLevelDb.store (engine.learnedLevelDb, std::memory_order_relaxed);
    lastPartSeconds.store (engine.learnedSeconds, std::memory_order_relaxed);

    raisePeak (grPeakDb, engine.grBlockMaxDb);
    raisePeak (bandLowPeak, low);
    raisePeak (bandMidPeak, mid);
    raisePeak (bandHighPeak, high);
    blockCounter.fetch_add (1);
}

void VuskProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    const int n = clearOutputsWithoutInput (buffer);

    float* const* channels = buffer.getArrayOfWritePointers();
    if (channels != nullptr && numSamples > 0 && ! engine.delayRing.empty())
    {
        // Slot r holds the sample written six samples ago: the dry path matches the reported latency.
        float* ring = engine.delayRing.data();
        int index = engine.delayIndex;
        for (int i = 0; i < numSamples; ++i)
        {
            const int r = (index + 1) % ringSlotsPerChannel;
            for (int ch = 0; ch < juce::jmin (n, 2); ++ch)
            {
                float* slots = ring + ch * ringSlotsPerChannel;
                slots[index] = channels[ch][i];
                channels[ch][i] = slots[r];
            }
            index = r;
        }
        engine.delayIndex = index;
        engine.grLastDb = 0.0f;
        engine.grBlockMaxDb = 0.0f;
    }

    grPeakDb.store (0.0f);
    blockCounter.fetch_add (1);
}

void raisePeak (std::atomic<float>& peak, float value)
{
    float current = peak.load();
    while (value > current)
        if (peak.compare_exchange_weak (current, value))
            break;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VuskProcessor();
}
