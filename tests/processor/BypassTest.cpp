#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// Runs a random mix of processed and bypassed blocks of random sizes; checks that every bypassed
// sample is the input from exactly six samples before (0 before the stream began).
void checkBypassDelay (int channels, unsigned seed)
{
    auto p = fixture::makeProcessor (channels);
    std::mt19937 random (seed);
    juce::MidiBuffer midi;
    long position = 0;
    for (int block = 0; block < 200; ++block)
    {
        const int size = (int) (random() % 300);
        const bool bypass = random() % 2 == 0;
        juce::AudioBuffer<float> b (channels, size);
        fixture::fill (b, position);
        if (bypass)
            p->processBlockBypassed (b, midi);
        else
            p->processBlock (b, midi);

        if (bypass)
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < size; ++i)
                {
                    const long source = position + i - 6;
                    const float expected = source < 0 ? 0.0f : fixture::drumSample (ch, source);
                    ASSERT_EQ (b.getSample (ch, i), expected) << "block " << block << " ch " << ch << " i " << i;
                }
        position += size;
    }
}
} // namespace

TEST (Bypass, DelayIsExactlySixSamplesAcrossSwitching)
{
    for (unsigned seed : { 1u, 2u, 3u })
    {
        checkBypassDelay (2, seed);
        checkBypassDelay (1, seed);
    }
}

TEST (Bypass, FirstSixSamplesAfterPreparationAreZero)
{
    auto p = fixture::makeProcessor();
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> b (2, 64);
    fixture::fill (b, 0);
    p->processBlock (b, midi);
    p->prepareToPlay (44100.0, 64);

    fixture::fill (b, 1000);
    p->processBlockBypassed (b, midi);
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (b.getSample (ch, i), 0.0f);
        EXPECT_EQ (b.getSample (ch, 6), fixture::drumSample (ch, 1000));
    }
}

TEST (Bypass, ZeroesGainReductionButKeepsBandPeaks)
{
    auto p = fixture::makeProcessor();
    fixture::setKnob (*p, 100.0f);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> b (2, 4800);
    fixture::fill (b, 0);
    p->processBlock (b, midi);
    ASSERT_GT (p->grPeakDb.load(), 0.0f);
    const float low = p->bandLowPeak.load();
    ASSERT_GT (low, 0.0f);
    const int counter = p->blockCounter.load();

    fixture::fill (b, 4800);
    p->processBlockBypassed (b, midi);
    EXPECT_EQ (p->grPeakDb.load(), 0.0f);
    EXPECT_EQ (p->bandLowPeak.load(), low);
    EXPECT_EQ (p->blockCounter.load(), counter + 1);
}
