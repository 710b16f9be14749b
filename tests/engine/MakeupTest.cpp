#include "EngineTestSignals.h"
#include "EngineRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using vusk::Engine;

TEST (Makeup, TableLookup)
{
    struct Case
    {
        double knob, level, expected;
    };
    const Case cases[] = {
        { 35.0, -24.0, -10.25 },  { 37.5, -27.0, -10.725 }, { 35.0, -9.0, -7.655 },
        { 0.0, -50.0, -0.2 },     { 100.0, 0.0, -19.64 },   { -10.0, -36.0, -0.2 },
        { 120.0, -36.0, -23.72 }, { 100.0, -6.0, -19.64 },  { 5.0, -30.0, -1.47 },
    };
    for (auto c : cases)
        EXPECT_NEAR (Engine::tableMakeupDb (c.knob, c.level), c.expected, 1e-9) << c.knob << " " << c.level;
}

TEST (Makeup, DefaultsGiveTheTableValue)
{
    Engine e;
    testsignals::prepareEngine (e, 48000.0, 2);
    testsignals::runMono (e, std::vector<float> (64, 0.0f));
    EXPECT_NEAR (e.makeupDb, -10.25, 1e-12);
    for (double c : e.shadows.correctionDb)
        EXPECT_EQ (c, 0.0);
}

TEST (Makeup, FastPowerAgreesWithPow)
{
    double worst = 0.0;
    for (double z = 1e-6; z <= 100.0; z *= 1.0007)
        worst = std::max (worst, std::fabs (Engine::fastPow1062 (z) / std::pow (z, 1.062) - 1.0));
    EXPECT_LT (worst, 6e-8);
    EXPECT_EQ (Engine::fastPow1062 (1e-300), 0.0); // far below: the power underflows to 0
}

TEST (Makeup, EnergyTimeReachesEightSeconds)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        Engine e;
        testsignals::prepareEngine (e, rate, 1);
        auto x = testsignals::sine ((int) (rate * 15.0), 0.1, 997.0, rate);
        testsignals::runMono (e, x, 1024);
        EXPECT_LT (e.energyTime, 8.0) << rate;
        testsignals::runMono (e, testsignals::sine ((int) (rate * 0.5), 0.1, 997.0, rate), 1024);
        EXPECT_EQ (e.energyTime, 8.0) << rate;
    }
}

TEST (Makeup, SilenceLeavesEnergiesAlone)
{
    Engine e;
    testsignals::prepareEngine (e, 48000.0, 1);
    testsignals::runMono (e, testsignals::sine (48000, 0.1, 997.0, 48000.0));
    // The gate closes within a second; the smoothed level settles within a few.
    testsignals::runMono (e, std::vector<float> (48000 * 6, 0.0f));
    const double energy = e.inputEnergy[1], time = e.energyTime, corr = e.shadows.correctionDb[3];
    testsignals::runMono (e, std::vector<float> (48000 * 2, 0.0f));
    EXPECT_LT (e.gatePower, 1e-6);
    EXPECT_EQ (e.inputEnergy[1], energy);
    EXPECT_EQ (e.energyTime, time);
    EXPECT_NEAR (e.shadows.correctionDb[3], corr, 1e-9);
}

TEST (Makeup, CorrectionIsClampedToTwelveDb)
{
    Engine e;
    testsignals::prepareEngine (e, 48000.0, 1, 35.0);
    for (double& c : e.shadows.correctionDb)
        c = 20.0;
    e.inputEnergy[0] = e.inputEnergy[1] = 0.0; // so the correction update keeps what we set... until it runs
    e.correctionCountdown = 1000;
    testsignals::runMono (e, std::vector<float> (1, 0.0f));
    EXPECT_NEAR (e.makeupDb, Engine::tableMakeupDb (35.0, -24.0) + 12.0, 1e-9);
}

TEST (Makeup, ResetKeepsWhatWasLearned)
{
    Engine e;
    testsignals::prepareEngine (e, 48000.0, 1, 70.0);
    testsignals::runMono (e, testsignals::sine (48000 * 3, 0.2, 150.0, 48000.0));
    const double level = e.learnedLevelDb, seconds = e.learnedSeconds, energy = e.inputEnergy[1];
    double corrections[11];
    for (int j = 0; j < 11; ++j)
        corrections[j] = e.shadows.correctionDb[j];

    e.prepare (96000.0, 1);
    e.reset();
    EXPECT_EQ (e.learnedLevelDb, level);
    EXPECT_EQ (e.learnedSeconds, seconds);
    EXPECT_EQ (e.inputEnergy[1], energy);
    for (int j = 0; j < 11; ++j)
        EXPECT_EQ (e.shadows.correctionDb[j], corrections[j]);
    EXPECT_EQ (e.shadows.cap1[5], 0.0);
}

TEST (Makeup, RampStepShiftsTheDetectorByTheShadowDifference)
{
    // Two engines one ramp step from 35 to 35.5; only the shadows' cap1 spread differs, so the
    // difference of the real cap1 afterwards is the shift (the circuit step is linear in cap1).
    auto stepWithShadowCaps = [] (double shadow3, double shadow4, double startCap1)
    {
        Engine e;
        testsignals::prepareEngine (e, 48000.0, 1, 35.0);
        e.shadows.cap1[3] = shadow3;
        e.shadows.cap1[4] = shadow4;
        e.cap1 = startCap1;
        e.rampLength = 1;
        e.setKnob (35.5);
        std::vector<float> one (1, 0.0f);
        float* ch[1] = { one.data() };
        e.process (ch, 1, 1, nullptr);
        EXPECT_EQ (e.knobCurrent, 35.5);
        return e.cap1;
    };
    const double shifted = stepWithShadowCaps (1.0, 3.0, 0.5), unshifted = stepWithShadowCaps (1.0, 1.0, 0.5);
    EXPECT_NEAR (shifted - unshifted, 0.05 * (3.0 - 1.0), 1e-3);

    // A shift that would leave cap1 below 0 leaves it at 0.
    EXPECT_EQ (stepWithShadowCaps (3.0, 1.0, 0.01), 0.0);
}

TEST (Makeup, GainFollowsTheMakeupThroughRampsAndLevelChanges)
{
    // The gain is worked out apart from the dB value in a ramp step; after every block, whatever moved,
    // it must be 10^(makeupDb/20) up to an ulp or two. Silence first, where no correction is measured
    // yet and a ramp step leaves the dB value as the table has it.
    Engine e;
    testsignals::prepareEngine (e, 48000.0, 2, 0.0);
    auto x = testsignals::sine (48000 * 3, 0.3, 120.0, 48000.0);
    std::fill (x.begin(), x.begin() + 48000, 0.0f);
    for (size_t start = 0, block = 0; start + 480 <= x.size(); start += 480, ++block)
    {
        if (block % 7 == 0)
            e.setKnob ((double) ((block * 37) % 101));
        std::vector<float> left (x.begin() + (long) start, x.begin() + (long) start + 480), right = left;
        float* ch[2] = { left.data(), right.data() };
        e.process (ch, 2, 480, nullptr);
        const double expected = std::pow (10.0, e.makeupDb / 20.0);
        ASSERT_NEAR (e.makeupGain, expected, 4.5e-16 * expected) << "block " << block << ", knob " << e.knobCurrent;
    }
}

TEST (Makeup, ShadowsFollowTheCircuitAtTheirKnob)
{
    // The makeup trusts each shadow to lose what the circuit at its knob loses, and a knob move shifts
    // the detector by the shadows' states: on hot drums, a shadow's control voltage (capacitor 1 and the
    // limiter branch) stays within a few percent of the circuit's, the limiter's share included.
    const auto drums = bench::scaledBy (bench::drumSignal (48000.0, 4.0, 3), 6.0);
    for (int j : { 3, 5, 10 })
    {
        SCOPED_TRACE (testing::Message() << "knob " << Engine::matchKnob[j]);
        Engine e;
        testsignals::prepareEngine (e, 48000.0, 2, Engine::matchKnob[j]);
        auto s = drums;
        double circuit = 0.0, shadow = 0.0, circuitLimiter = 0.0, shadowLimiter = 0.0;
        for (size_t pos = 0; pos + 64 <= s.left.size(); pos += 64)
        {
            float* ch[2] = { s.left.data() + pos, s.right.data() + pos };
            e.process (ch, 2, 64, nullptr);
            circuit += e.cap1 + e.limiterState;
            shadow += e.shadows.cap1[j] + e.shadows.limiterState[j];
            circuitLimiter += e.limiterState;
            shadowLimiter += e.shadows.limiterState[j];
        }
        EXPECT_NEAR (shadow / circuit, 1.0, 0.05);
        if (j == 10)
        {
            EXPECT_GT (circuitLimiter / circuit, 0.3); // at full knob the limiter does much of the work
            EXPECT_NEAR (shadowLimiter / circuitLimiter, 1.0, 0.15);
        }
    }
}

TEST (Makeup, QuietPassagesCountDownToMinusSixtyDb)
{
    // The loudness measurement ignores only near-silence: a 1 kHz tone whose weighted power is 5 dB above
    // -60 dB counts, one 5 dB below does not.
    struct Case
    {
        double weightedDb;
        bool counted;
    };
    for (auto c : { Case { -55.0, true }, Case { -65.0, false } })
    {
        Engine e;
        testsignals::prepareEngine (e, 48000.0, 1);
        const double amplitude = std::sqrt (2.0 * std::pow (10.0, (c.weightedDb - 0.69) / 10.0)); // +0.69 dB at 1 kHz
        testsignals::runMono (e, testsignals::sine (24000, amplitude, 1000.0, 48000.0));
        EXPECT_EQ (e.inputEnergy[1] > 0.0, c.counted) << c.weightedDb;
        EXPECT_EQ (e.energyTime > 0.4, c.counted) << c.weightedDb;
    }
}
