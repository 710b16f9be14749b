// The CLAP module against the shared code it wraps, driven directly through juce::AudioProcessor:
// the same audio in gives the same audio out, and the saved state is the processor's own bytes.

#include "ClapTestHost.h"
#include "TestSignals.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

using namespace clapt;

namespace
{
std::vector<uint8_t> processorState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto* b = static_cast<const uint8_t*> (block.getData());
    return { b, b + block.getSize() };
}

void setKnobBothWays (juce::AudioProcessor& processor, const Plugin& plugin, double value)
{
    auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[0]);
    ASSERT_NE (p, nullptr);
    p->setValueNotifyingHost (p->convertTo0to1 ((float) value));

    InputEvents in;
    in.addParamValue (0, knobParamId(), value);
    plugin.params().flush (plugin.get(), in.get(), discardingOutput());
}

class SameAsProcessor : public testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioProcessor> processor { createPluginFilter() };
    EntryScope scope;
    TestHost host;
};
} // namespace

TEST_F (SameAsProcessor, FreshAndMovedKnobStatesAreTheProcessorsBytes)
{
    Plugin plugin (scope, host);
    EXPECT_EQ (saveState (plugin), processorState (*processor));

    setKnobBothWays (*processor, plugin, 81.7);
    EXPECT_EQ (saveState (plugin), processorState (*processor));
}

TEST_F (SameAsProcessor, SameAudioAndLearnedStateAfterProcessing)
{
    Plugin plugin (scope, host);
    setKnobBothWays (*processor, plugin, 60.0);

    const double rate = 48000.0;
    ASSERT_TRUE (plugin->activate (plugin.get(), rate, 1, 2048));
    processor->setRateAndBufferSizeDetails (rate, 2048);
    processor->prepareToPlay (rate, 2048);

    DrumSignal forPlugin (rate), forProcessor (rate);
    juce::AudioBuffer<float> buffer (2, 2048);
    juce::MidiBuffer midi;
    const uint32_t sizes[] = { 2048, 1, 333, 2000, 64, 1500 };
    size_t differing = 0;

    for (int round = 0; round < 40; ++round)
        for (uint32_t n : sizes)
        {
            AudioBlock block (2, n, false);
            buffer.setSize (2, (int) n, false, false, true);
            for (uint32_t i = 0; i < n; ++i)
                for (uint32_t ch = 0; ch < 2; ++ch)
                {
                    block.input (ch)[i] = forPlugin.next (ch);
                    buffer.setSample ((int) ch, (int) i, forProcessor.next (ch));
                }
            auto p = block.makeProcess (emptyInput(), discardingOutput());
            ASSERT_EQ (plugin->process (plugin.get(), &p), CLAP_PROCESS_CONTINUE);
            processor->processBlock (buffer, midi);

            for (uint32_t ch = 0; ch < 2; ++ch)
                for (uint32_t i = 0; i < n; ++i)
                    differing += block.output (ch)[i] != buffer.getSample ((int) ch, (int) i);
        }

    EXPECT_EQ (differing, 0u);
    plugin->deactivate (plugin.get());

    const auto fromPlugin = saveState (plugin);
    EXPECT_EQ (fromPlugin, processorState (*processor));
    const std::string xml (fromPlugin.begin() + 8, fromPlugin.end() - 1);
    EXPECT_NE (xml.find ("partLevelDb"), std::string::npos) << xml;
}
