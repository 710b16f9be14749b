#include "EngineTestSignals.h"
#include "ControlLawPower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using vusk::Engine;

TEST (Circuit, SoftKnee)
{
    const double hw = 0.5;
    struct Case { double d, expected; };
    const Case cases[] = { { -1.0, 0.0 }, { -0.5, 0.0 }, { 0.0, 0.125 }, { 0.25, 0.28125 }, { 0.5, 0.5 }, { 2.0, 2.0 } };
    for (auto c : cases)
        EXPECT_DOUBLE_EQ (Engine::softKnee (c.d, hw), c.expected) << c.d;
}

TEST (Circuit, DetectorDriveAroundThreshold)
{
    Engine e;
    testsignals::prepareEngine (e, 48000.0, 1, 0.0);
    auto driveFor = [&] (double detectorInput)
    {
        Engine probe = e;
        probe.lastOut[0] = detectorInput * 0.1;
        double l = 0.0, r = 0.0;
        probe.circuitStep (l, r, 1);
        // With the diode conducting from rest, cap1's first step is proportional to the drive.
        return probe.cap1;
    };
    const double t = e.threshold;
    EXPECT_EQ (driveFor (t * (1.0 - 0.329) - 1e-9), 0.0);
    const double atThreshold = driveFor (t);
    const double expectedDrive = e.ratio * 0.329 * t / 4.0;
    ASSERT_LT (expectedDrive, 24.0);
    // cap1 after one trapezoidal step from rest is linear in the drive: compare against a linear-scaled probe.
    const double farAbove = driveFor (t * 1.329 + 1.0); // slope ratio from the knee's top
    EXPECT_GT (atThreshold, 0.0);
    EXPECT_NEAR (farAbove / atThreshold, std::min (24.0, e.ratio * (0.329 * t + 1.0)) / expectedDrive, 1e-9);
}

TEST (Circuit, ConstantDriveChargesToTheResistorDivider)
{
    Engine e;
    testsignals::prepareEngine (e, 48000.0, 1, 35.0);
    // Hold the detector just above the knee so the drive stays constant and small.
    const double x = e.threshold * 1.4;
    const double u = std::min (24.0, e.ratio * (x - e.threshold));
    for (int i = 0; i < 4 * 48000 * 20; ++i)
    {
        e.lastOut[0] = x * 0.1;
        double l = 0.0, r = 0.0;
        e.circuitStep (l, r, 1);
    }
    const double gA = e.attackConductance, gR = 1.0 / e.releaseResistor;
    EXPECT_NEAR (e.cap1, u * gA / (gA + gR), 1e-6);
    EXPECT_NEAR (e.cap2, e.cap1, 1e-6);
}

TEST (Circuit, DiodeBlocksWhenDriveIsBelowCap1)
{
    Engine e;
    testsignals::prepareEngine (e, 48000.0, 1, 35.0);
    e.cap1 = 5.0;
    e.cap2 = 1.0;
    double previous = e.cap1;
    for (int i = 0; i < 1000; ++i)
    {
        double l = 0.0, r = 0.0; // silence: no drive, the diode blocks
        e.circuitStep (l, r, 1);
        ASSERT_LT (e.cap1, previous);
        previous = e.cap1;
    }
    EXPECT_GT (e.cap2, 1.0); // capacitor 2 follows capacitor 1
}

TEST (Circuit, GainLawAtRestAndLinkedChannels)
{
    Engine e;
    testsignals::prepareEngine (e, 48000.0, 2, 35.0);
    double l = 1e-6, r = -1e-6;
    const double f = e.circuitStep (l, r, 2);
    EXPECT_EQ (f, e.restRatio);
    EXPECT_NEAR (l, 1e-6, 1e-12);
    EXPECT_NEAR (r, -1e-6, 1e-12);

    // A loud left and a silent right channel share one control value.
    Engine linked;
    testsignals::prepareEngine (linked, 48000.0, 2, 60.0);
    std::vector<float> left = testsignals::sine (48000, 0.8, 120.0, 48000.0), right (48000, 0.0f);
    float* ch[2] = { left.data(), right.data() };
    linked.process (ch, 2, 48000, nullptr);
    EXPECT_GT (linked.grLastDb, 3.0f);
    // The right channel's gain is the left's: a small test value on it is reduced by the same F.
    double small = 1e-4, loud = 1e-4;
    const double fl = linked.circuitStep (loud, small, 2);
    EXPECT_GT (fl, linked.restRatio);
    EXPECT_NEAR (small / 1e-4, loud / 1e-4, 1e-9);
}

TEST (Circuit, SteadySineSettlesAndCompresses)
{
    Engine e;
    testsignals::prepareEngine (e, 48000.0, 1, 50.0);
    auto x = testsignals::sine (48000 * 3, 0.3, 200.0, 48000.0);
    std::vector<float> gr (x.size());
    for (size_t start = 0; start < x.size(); start += 480)
    {
        float* ch[1] = { x.data() + start };
        e.process (ch, 1, 480, gr.data() + start);
    }
    // The gain reduction settles: the last two 100 ms stretches agree within a tenth of a dB.
    auto mean = [&] (size_t from, size_t len)
    {
        double s = 0.0;
        for (size_t i = from; i < from + len; ++i)
            s += gr[i];
        return s / (double) len;
    };
    const double late = mean (x.size() - 4800, 4800), earlier = mean (x.size() - 9600, 4800);
    EXPECT_GT (late, 1.0);
    EXPECT_NEAR (late, earlier, 0.1);
    for (float v : x)
        ASSERT_TRUE (std::isfinite (v));
}

TEST (Circuit, DcBlockerSettlesToZero)
{
    Engine e;
    testsignals::prepareEngine (e, 48000.0, 1, 0.0);
    std::vector<float> dc (48000 * 2, 0.01f);
    const auto out = testsignals::runMono (e, dc);
    EXPECT_NEAR (out.back(), 0.0f, 1e-6f);
}

TEST (Circuit, NonFiniteInputIsSilenceAndTheEngineRecovers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (float bad : { nan, inf, -inf })
    {
        Engine e, clean;
        testsignals::prepareEngine (e, 48000.0, 2);
        testsignals::prepareEngine (clean, 48000.0, 2);
        auto left = testsignals::sine (9600, 0.3, 300.0, 48000.0), right = left;
        auto cleanLeft = left, cleanRight = right;
        left[100] = bad;
        right[4000] = bad;
        cleanLeft[100] = 0.0f;
        cleanRight[4000] = 0.0f;
        float* ch[2] = { left.data(), right.data() };
        float* cleanCh[2] = { cleanLeft.data(), cleanRight.data() };
        e.process (ch, 2, 9600, nullptr);
        clean.process (cleanCh, 2, 9600, nullptr);
        // The bad sample behaves exactly like a zero, on every part of the path.
        EXPECT_EQ (left, cleanLeft);
        EXPECT_EQ (right, cleanRight);
        EXPECT_EQ (e.learnedLevelDb, clean.learnedLevelDb);
    }
}

TEST (Circuit, BlockGainReductionIsTheSameWithOrWithoutPerSampleOutput)
{
    Engine withOutput, without;
    testsignals::prepareEngine (withOutput, 48000.0, 1, 80.0);
    testsignals::prepareEngine (without, 48000.0, 1, 80.0);
    auto a = testsignals::sine (48000, 0.5, 90.0, 48000.0), b = a;
    std::vector<float> gr (480);
    for (size_t start = 0; start < a.size(); start += 480)
    {
        float* chA[1] = { a.data() + start };
        float* chB[1] = { b.data() + start };
        withOutput.process (chA, 1, 480, gr.data());
        without.process (chB, 1, 480, nullptr);
        ASSERT_EQ (withOutput.grBlockMaxDb, without.grBlockMaxDb);
        ASSERT_EQ (withOutput.grLastDb, without.grLastDb);
        ASSERT_EQ (*std::max_element (gr.begin(), gr.end()), without.grBlockMaxDb);
    }
    EXPECT_GT (without.grBlockMaxDb, 1.0f);
}

TEST (Circuit, ControlLawPowerIsThePowerUpToRounding)
{
    auto ulpsApart = [] (double a, double b)
    {
        std::int64_t x, y;
        std::memcpy (&x, &a, sizeof x);
        std::memcpy (&y, &b, sizeof y);
        return (std::int64_t) std::llabs (x - y);
    };
    // Below 2^-24 and from 2^8 on the library's pow itself answers.
    long samples = 0, differing = 0;
    std::int64_t worst = 0;
    for (double z = 1e-12; z < 1e4; z *= 1.0000123)
    {
        const double expected = std::pow (z, 1.062), got = vusk::controlLawPower (z);
        const auto apart = ulpsApart (expected, got);
        if (z < std::ldexp (1.0, -24) || z >= 256.0)
        {
            ASSERT_EQ (apart, 0) << z;
        }
        worst = std::max (worst, apart);
        differing += apart != 0;
        ++samples;
    }
    EXPECT_LE (worst, 1);
    EXPECT_LT ((double) differing / (double) samples, 0.005);
}
