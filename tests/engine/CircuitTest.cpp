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
    struct Case
    {
        double d, expected;
    };
    const Case cases[] = {
        { -1.0, 0.0 }, { -0.5, 0.0 }, { 0.0, 0.125 }, { 0.25, 0.28125 }, { 0.5, 0.5 }, { 2.0, 2.0 }
    };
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

namespace
{
// Runs sub-sample steps with the detector held at a given input (in model volts; 0 is silence).
void holdDetector (Engine& e, double detectorInput, int subSamples)
{
    for (int i = 0; i < subSamples; ++i)
    {
        e.lastOut[0] = detectorInput * 0.1;
        double l = 0.0, r = 0.0;
        e.circuitStep (l, r, 1);
    }
}

// The control voltage behind a control value F, by the FET's control law.
double controlVoltageOf (const Engine& e, double f)
{
    return f > e.restRatio ? 0.958 * std::pow (f / e.restRatio - 1.0, 1.0 / 1.062) : 0.0;
}

// One more step with the element's input at 0; the control value it ends with.
double controlValueAfterStep (Engine& e)
{
    double l = 0.0, r = 0.0;
    return e.circuitStep (l, r, 1);
}
} // namespace

TEST (Circuit, LimiterBranchRisesFastReleasesSlowlyAndAddsToTheControlVoltage)
{
    // Two detectors driven equally hard into capacitor 1 (the drive sits at its 24 V stop in both), one of
    // them also past the limiter's knee.
    Engine below, above;
    testsignals::prepareEngine (below, 48000.0, 1, 35.0);
    testsignals::prepareEngine (above, 48000.0, 1, 35.0);
    const double subRate = 4.0 * 48000.0;
    const double belowKnee = 0.5 * below.limiterThreshold, pastKnee = 2.0 * above.limiterThreshold;
    ASSERT_GE (below.ratio * Engine::softKnee (belowKnee - below.threshold, 0.329 * below.threshold), 24.0);

    // Rise: 0.25 ms takes the branch 1 - 1/e of the way to its 24 V target, ten of those all the way.
    const int quarterMs = (int) std::lround (0.00025 * subRate);
    holdDetector (below, belowKnee, quarterMs);
    holdDetector (above, pastKnee, quarterMs);
    EXPECT_EQ (below.limiterState, 0.0);
    EXPECT_NEAR (above.limiterState / 24.0, 1.0 - std::exp (-1.0), 0.005);
    holdDetector (below, belowKnee, 9 * quarterMs);
    holdDetector (above, pastKnee, 9 * quarterMs);
    EXPECT_NEAR (above.limiterState, 24.0, 0.01);

    // The branch sits beside capacitor 1: same capacitor, and the control voltage is theirs summed.
    Engine belowNext = below, aboveNext = above;
    const double fBelow = controlValueAfterStep (belowNext), fAbove = controlValueAfterStep (aboveNext);
    ASSERT_DOUBLE_EQ (aboveNext.cap1, belowNext.cap1);
    ASSERT_GT (aboveNext.cap1, 1.0);
    EXPECT_GT (fAbove, fBelow);
    EXPECT_NEAR (controlVoltageOf (above, fAbove) - controlVoltageOf (below, fBelow), aboveNext.limiterState, 1e-6);

    // Release: with the detector quiet it barely moves in 0.25 ms and falls to 1/e in 0.25 s.
    const double held = above.limiterState;
    holdDetector (above, 0.0, quarterMs);
    EXPECT_GT (above.limiterState, held * 0.998);
    holdDetector (above, 0.0, (int) std::lround (0.25 * subRate) - quarterMs);
    EXPECT_NEAR (above.limiterState / held, std::exp (-1.0), 0.005);
}

TEST (Circuit, GainLawIsAsymmetricAndContinuousAtItsVertex)
{
    Engine rest, driven;
    testsignals::prepareEngine (rest, 48000.0, 1, 35.0);
    testsignals::prepareEngine (driven, 48000.0, 1, 35.0);
    driven.cap1 = driven.cap2 = 8.0; // a control voltage, held by the blocking diode over one step

    for (const Engine* base : { &rest, &driven })
    {
        Engine first = *base;
        const double f = controlValueAfterStep (first);
        SCOPED_TRACE (testing::Message() << "F " << f);
        // The element's output for a value s, through a copy so every value sees the same F.
        auto out = [&] (double s)
        {
            Engine probe = *base;
            double right = 0.0;
            probe.circuitStep (s, right, 1);
            return s;
        };
        const double scale = 1.0 + base->restRatio, sq = base->squareCoef;
        const double vertex = f / (2.0 * sq) + f * f / (4.0 * sq);

        // Below the vertex the element solves s = (F + 1) y - squareCoef y^2: a negative value comes out
        // smaller than the positive value of the same size, by several percent near the vertex.
        for (double s : { 1e-3, 0.1, 1.0, 0.5 * vertex, 0.9 * vertex })
        {
            const double up = out (s) / scale, down = out (-s) / scale;
            EXPECT_NEAR ((f + 1.0) * up - sq * up * up, s, 1e-12 * vertex) << s;
            EXPECT_NEAR ((f + 1.0) * down - sq * down * down, -s, 1e-12 * vertex) << s;
            EXPECT_LT (-down, up) << s;
        }
        EXPECT_GT (out (0.9 * vertex) / -out (-0.9 * vertex), 1.04);

        // At the vertex both branches meet at y = F / (2 squareCoef); past it the slope is 1.
        const double top = f / (2.0 * sq) * scale;
        EXPECT_NEAR (out (vertex * (1.0 - 1e-9)), top, 1e-6 * top);
        EXPECT_NEAR (out (vertex * (1.0 + 1e-9)), top, 1e-6 * top);
        EXPECT_NEAR (out (vertex + 2.0) - out (vertex + 1.0), scale, 1e-9);
    }
}

TEST (Circuit, AsymmetryIsHeardAsEvenHarmonics)
{
    // A symmetric element would leave only odd harmonics of a pure tone.
    Engine e;
    testsignals::prepareEngine (e, 48000.0, 1, 35.0);
    const double f0 = 1000.0;
    const auto y = testsignals::runMono (e, testsignals::sine (48000, 0.5, f0, 48000.0));
    const double second = testsignals::componentAt (y, 2.0 * f0, 48000.0, 24000),
                 fundamental = testsignals::componentAt (y, f0, 48000.0, 24000);
    EXPECT_GT (20.0 * std::log10 (second / fundamental + 1e-300), -60.0);
}

TEST (Circuit, LinkedDetectorHearsEitherChannel)
{
    // A hit on either side compresses both sides alike: mirrored stereo gives the same gain reduction.
    auto reductionFor = [] (bool loudOnLeft)
    {
        Engine e;
        testsignals::prepareEngine (e, 48000.0, 2, 60.0);
        auto loud = testsignals::sine (24000, 0.8, 120.0, 48000.0);
        std::vector<float> quiet (loud.size(), 0.0f);
        float* ch[2] = { loudOnLeft ? loud.data() : quiet.data(), loudOnLeft ? quiet.data() : loud.data() };
        e.process (ch, 2, (int) loud.size(), nullptr);
        return e.grLastDb;
    };
    EXPECT_GT (reductionFor (true), 3.0f);
    EXPECT_EQ (reductionFor (false), reductionFor (true));
}

TEST (Circuit, DcBlockerCornerIsAtFiveHz)
{
    // Quiet tones pass the circuit linearly, so against a 200 Hz tone beside them (the same makeup
    // applies to both) the output shows the DC blocker alone: 3 dB down at its 5 Hz corner, nearly
    // flat by 50 Hz.
    for (double f : { 5.0, 50.0 })
    {
        Engine e;
        testsignals::prepareEngine (e, 48000.0, 1, 0.0);
        auto x = testsignals::sine (48000 * 4, 0.01, f, 48000.0);
        const auto reference = testsignals::sine (48000 * 4, 0.01, 200.0, 48000.0);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] += reference[i];
        const auto y = testsignals::runMono (e, x);
        const double ratio = testsignals::componentAt (y, f, 48000.0, 48000 * 2)
                             / testsignals::componentAt (y, 200.0, 48000.0, 48000 * 2);
        const double expectedDb = 10.0 * std::log10 (f * f / (f * f + 25.0)); // a first-order high-pass at 5 Hz
        EXPECT_NEAR (20.0 * std::log10 (ratio), expectedDb, 0.05) << f << " Hz";
    }
}
