#include "Oversampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using vusk::Oversampler;

namespace
{
    double product (const double* table, int first, int count)
    {
        double p = 1.0;
        for (int k = first; k < 2 * count; k += 2)
            p *= table[k];
        return p;
    }
}

TEST (Oversampling, FirstSampleIsTheCoefficientProducts)
{
    // After a clear each allpass section passes c x v for the first value, so an impulse comes out on
    // all four sub-samples of the same input sample as products of each branch's coefficients.
    Oversampler os;
    const double v[2] = { 1.0, 0.0 };
    double sub[2][4];
    os.up (v, sub);

    const double a = product (Oversampler::stage1Coefs, 0, 4), b = product (Oversampler::stage1Coefs, 1, 4);
    const double a2 = product (Oversampler::stage2Coefs, 0, 2), b2 = product (Oversampler::stage2Coefs, 1, 2);
    EXPECT_DOUBLE_EQ (sub[0][0], a * a2);
    EXPECT_DOUBLE_EQ (sub[0][1], a * b2);
    EXPECT_DOUBLE_EQ (sub[0][2], b * a2);
    EXPECT_DOUBLE_EQ (sub[0][3], b * b2);
    for (double s : sub[1])
        EXPECT_EQ (s, 0.0); // the channels do not mix

    // On the way down the second value of each pair reaches branch B one input sample later.
    Oversampler down;
    const double pairs[2][4] = { { 0.0, 1.0, 0.0, 0.0 }, { 0.0, 0.0, 0.0, 0.0 } };
    const double silence[2][4] = {};
    double y[2];
    down.down (pairs, y);
    EXPECT_EQ (y[0], 0.0);
    down.down (silence, y);
    EXPECT_NE (y[0], 0.0);
    EXPECT_EQ (y[1], 0.0);
}

TEST (Oversampling, ConstantSettlesToItselfUpAndDown)
{
    Oversampler os;
    const double v[2] = { 0.3, -0.7 };
    double sub[2][4] {}, y[2] {};
    for (int i = 0; i < 2000; ++i)
    {
        os.up (v, sub);
        os.down (sub, y);
    }
    for (int c = 0; c < 2; ++c)
    {
        for (double s : sub[c])
            EXPECT_NEAR (s, v[c], 1e-12);
        EXPECT_NEAR (y[c], v[c], 1e-12);
    }
}

TEST (Oversampling, PassesTheBandAtUnityGainAndSmoothly)
{
    // A 1 kHz sine at 48 kHz comes back at unity gain and its sub-samples trace a smooth curve.
    Oversampler os;
    double peakIn = 0.0, peakOut = 0.0, peakSubDiff = 0.0;
    for (int i = 0; i < 48000; ++i)
    {
        const double x = std::sin (2.0 * M_PI * 1000.0 * i / 48000.0);
        const double v[2] = { x, x };
        double sub[2][4], y[2];
        os.up (v, sub);
        os.down (sub, y);
        if (i > 4800)
        {
            peakIn = std::max (peakIn, std::fabs (x));
            peakOut = std::max (peakOut, std::fabs (y[0]));
            peakSubDiff = std::max (peakSubDiff, std::fabs (sub[0][1] - sub[0][0]));
        }
    }
    EXPECT_NEAR (peakOut / peakIn, 1.0, 1e-3);
    EXPECT_LT (peakSubDiff, 0.1); // a strong image would make neighbouring sub-samples jump
}
