#include "EngineTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vusk::Engine;
using vusk::KnobLaw;

namespace
{
double dB (double gain)
{
    return 20.0 * std::log10 (gain);
}
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();
} // namespace

TEST (KnobLaw, ReferenceValuesAndClamping)
{
    struct Case
    {
        double knob, ratio, threshold, driveDb;
    };
    const Case cases[] = {
        { 0.0, 6.6, 2.192453, 3.068606 },
        { 35.0, 238.302081, 9.747319, 19.077704 },
        { 100.0, 4546.454545, 33.234711, 41.431838 },
        { -5.0, 6.6, 2.192453, 3.068606 },
        { 120.0, 4546.454545, 33.234711, 41.431838 },
        { notANumber, 238.302081, 9.747319, 19.077704 }, // a damaged value acts as the default
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.knob);
        const auto law = KnobLaw::at (c.knob);
        EXPECT_NEAR (law.ratio, c.ratio, 1e-6);
        EXPECT_NEAR (law.threshold, c.threshold, 1e-6);
        EXPECT_NEAR (dB (law.driveGain), c.driveDb, 1e-6);
        EXPECT_DOUBLE_EQ (law.limiterThreshold, law.threshold * 2.51188643150958);
    }
    EXPECT_NEAR (KnobLaw::at (0.0).attackResistor, 1000.0, 1e-9);
    EXPECT_NEAR (KnobLaw::at (35.0).attackResistor, 220.0, 1e-9);
    EXPECT_NEAR (KnobLaw::at (35.0).releaseResistor, 26218.035, 1e-3);
    EXPECT_NEAR (KnobLaw::at (100.0).releaseResistor, 8333.333, 1e-3);
    // The drive offset holds at -3.75 dB up to knob 18.06, then rises.
    EXPECT_NEAR (dB (KnobLaw::at (10.0).driveGain) - 20.0 * std::log10 (KnobLaw::at (10.0).threshold), -3.75, 1e-9);
}

TEST (EnginePrepare, RateDependentValues)
{
    struct Case
    {
        double rate;
        double expectRate;
        int length;
    };
    const Case
        cases[] = {
            { 48000.0, 48000.0, 2400 }, { 44100.0, 44100.0, 2205 },    { 0.0, 44100.0, 2205 },
            { -1.0, 44100.0, 2205 },    { notANumber, 44100.0, 2205 }, { infinite, 44100.0, 2205 },
            { 1000.0, 8000.0, 400 },    // clamped to the lowest rate the filters are made for
            { 5.0e6, 768000.0, 38400 }, // and to the highest
        };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        Engine e;
        e.prepare (c.rate, 2);
        EXPECT_EQ (e.sampleRate, c.expectRate);
        EXPECT_EQ (e.rampLength, c.length);
        EXPECT_EQ (e.windowLength, c.length);
        EXPECT_DOUBLE_EQ (e.subPeriod, 1.0 / (4.0 * c.expectRate));
        EXPECT_TRUE (std::isfinite (e.dcCoef) && e.dcCoef > 0.0 && e.dcCoef < 1.0);
    }
    Engine zero;
    zero.prepare (0.0, 2);
    EXPECT_EQ (zero.subPeriod, 5.668934240362812e-6);
    EXPECT_EQ (zero.restRatio, 0.5848931924611136);
    EXPECT_EQ (zero.squareCoef, 0.0502377286301916);
}

TEST (EnginePrepare, ChannelCountIsClamped)
{
    const std::pair<int, int> cases[] = { { 6, 2 }, { 2, 2 }, { 1, 1 }, { 0, 1 }, { -3, 1 } };
    for (auto [given, expected] : cases)
    {
        Engine e;
        e.prepare (48000.0, given);
        EXPECT_EQ (e.numChannels, expected) << given;
    }
}

TEST (EngineKnob, RampCases)
{
    // Each case: knob values given before ramp steps are run; expected knobCurrent after the steps.
    struct Step
    {
        double setTo;
        int samples;
        double expectCurrent;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    const int L = 2400; // 50 ms at 48 kHz
    const Case cases[] = {
        { "first set jumps", { { 60.0, 0, 60.0 } } },
        { "second set ramps linearly", { { 20.0, 0, 20.0 }, { 80.0, L / 4, 35.0 }, { 80.0, L / 4, 50.0 } } },
        { "lands exactly on target", { { 20.0, 0, 20.0 }, { 80.0, L, 80.0 }, { 80.0, 10, 80.0 } } },
        { "same target changes nothing", { { 20.0, 0, 20.0 }, { 20.0, 100, 20.0 } } },
        { "new target mid-ramp restarts full length",
          { { 0.0, 0, 0.0 }, { 100.0, L / 2, 50.0 }, { 0.0, L / 2, 25.0 }, { 0.0, L / 2, 0.0 } } },
        { "non-finite knob acts as the default", { { 20.0, 0, 20.0 }, { notANumber, L, 35.0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Engine e;
        e.prepare (48000.0, 1);
        e.delayRing.assign (14, 0.0f);
        e.reset();
        for (const auto& s : c.steps)
        {
            e.setKnob (s.setTo);
            std::vector<float> silence ((size_t) s.samples, 0.0f);
            testsignals::runMono (e, silence);
            EXPECT_NEAR (e.knobCurrent, s.expectCurrent, 1e-9);
        }
    }
}

TEST (EngineKnob, ResetEndsRampAtTarget)
{
    Engine e;
    testsignals::prepareEngine (e, 48000.0, 1, 10.0);
    e.setKnob (90.0);
    testsignals::runMono (e, std::vector<float> (100, 0.0f));
    ASSERT_GT (e.rampCounter, 0);
    e.reset();
    EXPECT_EQ (e.knobCurrent, 90.0);
    EXPECT_FALSE (e.knobSet);
    EXPECT_EQ (e.rampCounter, 0);
    EXPECT_EQ (e.limiterKneeGain, 10001.0);
}

TEST (EngineReset, SilenceGivesExactlyZeroGainReduction)
{
    for (int channels : { 1, 2 })
    {
        Engine e;
        testsignals::prepareEngine (e, 48000.0, channels);
        std::vector<float> l (4096, 0.0f), r (4096, 0.0f);
        float* ch[2] = { l.data(), r.data() };
        std::vector<float> gr (4096, -1.0f);
        e.process (ch, channels, 4096, gr.data());
        for (float g : gr)
            ASSERT_EQ (g, 0.0f);
        EXPECT_EQ (e.grLastDb, 0.0f);
        EXPECT_EQ (e.grBlockMaxDb, 0.0f);
        EXPECT_EQ (e.cap1, 0.0);
        EXPECT_EQ (e.limiterState, 0.0);
        for (float x : l)
            ASSERT_EQ (x, 0.0f);
    }
}

TEST (EngineProcess, EmptyOrNullBlocksChangeNothing)
{
    Engine e;
    testsignals::prepareEngine (e, 48000.0, 2);
    auto loud = testsignals::sine (2048, 0.9, 100.0, 48000.0);
    testsignals::runMono (e, loud);
    const float before = e.grBlockMaxDb;
    ASSERT_GT (before, 0.0f);

    float* ch[1] = { loud.data() };
    e.process (ch, 1, 0, nullptr);
    e.process (nullptr, 1, 64, nullptr);
    e.process (ch, 0, 64, nullptr);
    EXPECT_EQ (e.grBlockMaxDb, before);
}

TEST (EngineProcess, UnpreparedEnginePassesAudioUntouched)
{
    Engine e;
    auto x = testsignals::sine (512, 0.5, 440.0, 48000.0);
    const auto original = x;
    EXPECT_EQ (testsignals::runMono (e, x), original);
}
