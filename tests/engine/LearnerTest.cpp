#include "EngineTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

using vusk::Engine;

namespace
{
// A steady mono signal with the given mean power in dB (a square wave: every sample the same magnitude).
std::vector<float> steady (double levelDb, int numSamples)
{
    const float a = (float) std::pow (10.0, levelDb / 20.0);
    std::vector<float> x ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        x[(size_t) i] = (i & 1) ? a : -a;
    return x;
}

Engine learnerAt (double sampleRate = 48000.0)
{
    Engine e;
    testsignals::prepareEngine (e, sampleRate, 1);
    return e;
}
} // namespace

TEST (Learner, SilenceLearnsNothing)
{
    auto e = learnerAt();
    testsignals::runMono (e, std::vector<float> (48000 * 2, 0.0f));
    EXPECT_EQ (e.learnedLevelDb, -24.0);
    EXPECT_EQ (e.learnedSeconds, 0.0);
    EXPECT_EQ (e.trimDb, 0.0);
}

TEST (Learner, SineLearnsItsLevelAndTrims)
{
    auto e = learnerAt();
    testsignals::runMono (e, testsignals::sine (2400, 0.1, 1000.0, 48000.0));
    EXPECT_NEAR (e.learnedLevelDb, -23.0103, 0.01);
    EXPECT_DOUBLE_EQ (e.learnedSeconds, 0.05);

    testsignals::runMono (e, testsignals::sine (48000 * 10, 0.1, 1000.0, 48000.0));
    EXPECT_NEAR (e.smoothedLevelDb, -23.0103, 0.01);
    EXPECT_NEAR (e.trimDb, -0.99, 0.01);
    EXPECT_NEAR (e.learnedSeconds, 10.0, 1e-9); // capped once ten seconds are learned
}

TEST (Learner, WindowsBelowTheGatesAreIgnored)
{
    auto e = learnerAt();
    testsignals::runMono (e, steady (-61.0, 2400));
    EXPECT_EQ (e.slowPower, 0.0);
    EXPECT_EQ (e.learnedSeconds, 0.0);

    // With -20 dB learned, a window at -41 dB is ignored and one at -39 dB is taken.
    struct Case
    {
        double windowDb;
        bool taken;
    };
    for (auto c : { Case { -41.0, false }, Case { -39.0, true } })
    {
        auto learned = learnerAt();
        learned.applyRestoredLevel (-20.0, 5.0);
        learned.slowPower = std::pow (10.0, -2.0);
        testsignals::runMono (learned, steady (c.windowDb, 2400));
        EXPECT_EQ (learned.learnedSeconds > 5.0, c.taken) << c.windowDb;
    }
}

TEST (Learner, RelearnsAfterThreeSecondsFarAway)
{
    auto e = learnerAt (44100.0);
    e.applyRestoredLevel (-20.0, 10.0);
    e.slowPower = 0.01;
    const int window = e.windowLength;

    int relearnedAt = 0;
    for (int w = 1; w <= 100 && relearnedAt == 0; ++w)
    {
        testsignals::runMono (e, steady (-50.0, window));
        if (e.learnedSeconds < 1.0)
            relearnedAt = w;
    }
    EXPECT_EQ (relearnedAt, 87);
    EXPECT_NEAR (e.learnedLevelDb, -41.70, 0.01);
    EXPECT_DOUBLE_EQ (e.learnedSeconds, 0.1);
}

TEST (Learner, RisingLevelCatchesUpWithoutRelearn)
{
    auto e = learnerAt();
    testsignals::runMono (e, steady (-30.0, 48000 * 2));
    testsignals::runMono (e, steady (-15.0, 48000 * 3));
    EXPECT_GT (e.learnedLevelDb, -18.0);
    EXPECT_NEAR (e.learnedSeconds, 5.0, 1e-9); // a restart would have begun again at 0.1 s
    EXPECT_EQ (e.relearnTimer, 0.0);
}

TEST (Learner, TrimFollowsTheLevelWithinTwelveDb)
{
    struct Case
    {
        double levelDb, trimDb;
    };
    for (auto c : { Case { -40.0, 12.0 }, Case { -10.0, -12.0 }, Case { -24.0, 0.0 }, Case { -30.0, 6.0 } })
    {
        auto e = learnerAt();
        e.applyRestoredLevel (c.levelDb, 1.0);
        EXPECT_DOUBLE_EQ (e.trimDb, c.trimDb) << c.levelDb;
        EXPECT_NEAR (e.inputGain, e.driveGain * std::pow (10.0, c.trimDb / 20.0), 1e-12);
        for (int j = 0; j < Engine::ShadowBank::lanes; ++j)
            EXPECT_NEAR (e.shadows.inputGain[j], e.shadows.driveGain[j] * e.trimGain, 1e-12);
    }
}
