#include "AllocationCounter.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

using juce::AudioChannelSet;

TEST (Processor, Identity)
{
    VuskProcessor p;
    EXPECT_EQ (p.getName(), "Vusk");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    p.setCurrentProgram (3);
    p.changeProgramName (0, "x");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi() || p.producesMidi() || p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getBypassParameter(), nullptr);
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 2);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
}

TEST (Processor, TheOneParameter)
{
    VuskProcessor p;
    ASSERT_EQ (p.getParameters().size(), 1);
    auto* param = dynamic_cast<juce::AudioParameterFloat*> (p.apvts.getParameter ("vusk"));
    ASSERT_NE (param, nullptr);
    EXPECT_EQ (param->getName (100), "Vusk");
    EXPECT_EQ (param->paramID, "vusk");
    EXPECT_EQ (param->getVersionHint(), 1);
    EXPECT_EQ (param->range.start, 0.0f);
    EXPECT_EQ (param->range.end, 100.0f);
    EXPECT_FLOAT_EQ (param->range.interval, 0.1f);
    EXPECT_FLOAT_EQ (param->get(), 35.0f);
    const juce::AudioProcessorParameter& base = *param;
    EXPECT_FLOAT_EQ (param->convertFrom0to1 (base.getDefaultValue()), 35.0f);
    EXPECT_EQ (param->getLabel(), "");

    const std::pair<float, const char*> texts[] = {
        { 35.0f, "35" }, { 35.1f, "35.1" }, { 100.0f, "100" }, { 0.0f, "0" }
    };
    for (auto [value, text] : texts)
        EXPECT_EQ (base.getText (param->convertTo0to1 (value), 2), text) << value;
    EXPECT_EQ (p.apvts.state.getType().toString(), "STATE");
}

TEST (Processor, LayoutsTable)
{
    struct Case
    {
        AudioChannelSet in, out;
        bool supported;
    };
    const Case cases[] = {
        { AudioChannelSet::mono(), AudioChannelSet::mono(), true },
        { AudioChannelSet::stereo(), AudioChannelSet::stereo(), true },
        { AudioChannelSet::mono(), AudioChannelSet::stereo(), false },
        { AudioChannelSet::stereo(), AudioChannelSet::mono(), false },
        { AudioChannelSet::disabled(), AudioChannelSet::stereo(), false },
        { AudioChannelSet::create5point1(), AudioChannelSet::create5point1(), false },
        { AudioChannelSet::stereo(), AudioChannelSet::disabled(), false },
    };
    VuskProcessor p;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (Processor, LatencyIsSixAlways)
{
    VuskProcessor p;
    EXPECT_EQ (p.getLatencySamples(), 6);
    for (double rate : { 44100.0, 96000.0, 0.0, 22050.0 })
    {
        p.prepareToPlay (rate, 256);
        EXPECT_EQ (p.getLatencySamples(), 6) << rate;
    }
}

TEST (Processor, BeforePreparationAudioPassesUntouched)
{
    VuskProcessor p;
    juce::AudioBuffer<float> b (2, 256);
    fixture::fill (b, 0);
    juce::AudioBuffer<float> original (b);
    juce::MidiBuffer midi;
    p.processBlock (b, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (b.getSample (ch, i), original.getSample (ch, i));
}

TEST (Processor, CompressesAndStaysFinite)
{
    auto p = fixture::makeProcessor();
    fixture::setKnob (*p, 80.0f);
    juce::AudioBuffer<float> b (2, 512);
    juce::MidiBuffer midi;
    float maxGr = 0.0f;
    for (long start = 0; start < 48000 * 2; start += 512)
    {
        fixture::fill (b, start);
        p->processBlock (b, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (b.getSample (ch, i)));
        maxGr = std::max (maxGr, p->grPeakDb.exchange (0.0f));
    }
    EXPECT_GT (maxGr, 3.0f);
}

TEST (Processor, ExtraChannelsAreLeftAlone)
{
    auto p = fixture::makeProcessor (1);
    juce::AudioBuffer<float> b (3, 128);
    fixture::fill (b, 0);
    juce::AudioBuffer<float> original (b);
    juce::MidiBuffer midi;
    p->processBlock (b, midi);
    bool changed = false;
    for (int i = 0; i < 128; ++i)
    {
        changed |= b.getSample (0, i) != original.getSample (0, i);
        ASSERT_EQ (b.getSample (1, i), original.getSample (1, i));
        ASSERT_EQ (b.getSample (2, i), original.getSample (2, i));
    }
    EXPECT_TRUE (changed);
}

TEST (Processor, EmptyBlockStillCountsAndSetsTheKnob)
{
    auto p = fixture::makeProcessor();
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    const int before = p->blockCounter.load();
    p->processBlock (empty, midi);
    p->processBlockBypassed (empty, midi);
    EXPECT_EQ (p->blockCounter.load(), before + 2);
    EXPECT_EQ (p->bandLowPeak.load(), 0.0f);
}

#if VUSK_ALLOCATIONS_COUNTED
TEST (Processor, BlocksAllocateNothing)
{
    auto p = fixture::makeProcessor();
    juce::AudioBuffer<float> b (2, 512);
    juce::MidiBuffer midi;
    long allocations = 0;
    for (long start = 0; start < 48000; start += 512)
    {
        fixture::fill (b, start);
        if (start == 24576)
            fixture::setKnob (*p, 90.0f); // a knob move mid-stream
        AllocationCounter counter;
        if ((start / 512) % 5 == 4)
            p->processBlockBypassed (b, midi);
        else
            p->processBlock (b, midi);
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0);
}
#endif
