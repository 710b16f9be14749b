#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
struct Peaks
{
    float low = 0, mid = 0, high = 0;
};

Peaks measure (VuskProcessor::FaceBands& bands, std::vector<std::vector<float>> channels)
{
    std::vector<const float*> pointers;
    for (auto& c : channels)
        pointers.push_back (c.data());
    Peaks p;
    bands.measure (pointers.data(), (int) channels.size(), (int) channels[0].size(), p.low, p.mid, p.high);
    return p;
}

VuskProcessor::FaceBands preparedBands (double rate = 48000.0)
{
    VuskProcessor::FaceBands b {};
    b.prepare (rate);
    return b;
}
} // namespace

TEST (BandMeters, EqualStereoChannelsMeasureAsMono)
{
    std::vector<float> x (4800);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = fixture::drumSample (0, (long) i);
    auto mono = preparedBands(), stereo = preparedBands();
    const auto m = measure (mono, { x });
    const auto s = measure (stereo, { x, x });
    EXPECT_EQ (m.low, s.low);
    EXPECT_EQ (m.mid, s.mid);
    EXPECT_EQ (m.high, s.high);
    EXPECT_GT (m.low, 0.0f);
}

TEST (BandMeters, DcSettlesIntoTheLowBand)
{
    auto bands = preparedBands();
    measure (bands, { std::vector<float> (48000, -0.25f) });
    const auto settled = measure (bands, { std::vector<float> (4800, -0.25f) });
    EXPECT_NEAR (settled.low, 0.25f, 1e-5f);
    EXPECT_NEAR (settled.mid, 0.0f, 1e-5f);
    EXPECT_NEAR (settled.high, 0.0f, 1e-5f);
}

TEST (BandMeters, SilenceEmptyBlocksAndNaNRaiseNothing)
{
    auto bands = preparedBands();
    EXPECT_EQ (measure (bands, { std::vector<float> (512, 0.0f) }).high, 0.0f);

    float low = 0, mid = 0, high = 0;
    const float* none[1] = { nullptr };
    bands.measure (none, 1, 0, low, mid, high);
    EXPECT_EQ (low + mid + high, 0.0f);

    std::vector<float> bad (64, std::numeric_limits<float>::quiet_NaN());
    const auto p = measure (bands, { bad });
    EXPECT_EQ (p.low, 0.0f);
    EXPECT_EQ (p.mid, 0.0f);
    EXPECT_EQ (p.high, 0.0f);
    // ...and the filters still work afterwards.
    EXPECT_GT (measure (bands, { std::vector<float> (4800, 0.5f) }).low, 0.1f);
}

TEST (BandMeters, PreparationRestartsTheFiltersForTheRate)
{
    auto bands = preparedBands (48000.0);
    measure (bands, { std::vector<float> (1000, 0.5f) });
    bands.prepare (96000.0);
    for (float s : bands.states)
        EXPECT_EQ (s, 0.0f);
    EXPECT_FLOAT_EQ (bands.coefs[0],
                     (float) (1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * 120.0 / 96000.0)));
}

TEST (BandMeters, ProcessorRaisesPeaksAndCountsBlocks)
{
    auto p = fixture::makeProcessor();
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> silent (2, 512);
    silent.clear();
    for (int i = 0; i < 5; ++i)
        p->processBlock (silent, midi);
    EXPECT_EQ (p->blockCounter.load(), 5);
    EXPECT_EQ (p->bandLowPeak.load() + p->bandMidPeak.load() + p->bandHighPeak.load(), 0.0f);

    juce::AudioBuffer<float> b (2, 4800);
    fixture::fill (b, 0);
    p->processBlock (b, midi);
    EXPECT_GT (p->bandLowPeak.load(), 0.0f);
    EXPECT_GT (p->bandHighPeak.load(), 0.0f);
    const float low = p->bandLowPeak.load();
    p->processBlock (silent, midi); // peaks only ever rise until the editor takes them
    EXPECT_EQ (p->bandLowPeak.load(), low);
    EXPECT_EQ (p->bandLowPeak.exchange (0.0f), low);
}

TEST (BandMeters, RaisePeakNeverLowers)
{
    std::atomic<float> peak { 2.0f };
    raisePeak (peak, 1.0f);
    EXPECT_EQ (peak.load(), 2.0f);
    raisePeak (peak, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (peak.load(), 2.0f);
    raisePeak (peak, 3.0f);
    EXPECT_EQ (peak.load(), 3.0f);
}
