#include "VuskEngine.h"

#include <gtest/gtest.h>

using vusk::Engine;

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
    // After a clear, each allpass section passes c x v for the first value, so an impulse comes out
    // on all four sub-samples of the same input sample as the products of each branch's coefficients.
    Engine::ChannelFilters f;
    f.clear();
    double a, b, s[4];
    f.upStage1.interpolate (1.0, a, b);
    f.upStage2A.interpolate (a, s[0], s[1]);
    f.upStage2B.interpolate (b, s[2], s[3]);

    const double evenStage1 = product (Engine::stage1Coefs, 0, 4), oddStage1 = product (Engine::stage1Coefs, 1, 4);
    const double evenStage2 = product (Engine::stage2Coefs, 0, 2), oddStage2 = product (Engine::stage2Coefs, 1, 2);
    EXPECT_DOUBLE_EQ (a, evenStage1);
    EXPECT_DOUBLE_EQ (b, oddStage1);
    EXPECT_DOUBLE_EQ (s[0], evenStage1 * evenStage2);
    EXPECT_DOUBLE_EQ (s[1], evenStage1 * oddStage2);
    EXPECT_DOUBLE_EQ (s[2], oddStage1 * evenStage2);
    EXPECT_DOUBLE_EQ (s[3], oddStage1 * oddStage2);
    for (double v : s)
        EXPECT_NE (v, 0.0);

    // On the way down the second value of a pair reaches branch B one call later.
    Engine::HalfBand down;
    down.clear (Engine::stage2Coefs, 4);
    EXPECT_DOUBLE_EQ (down.decimate (0.0, 1.0), 0.0);
    EXPECT_DOUBLE_EQ (down.decimate (0.0, 0.0), 0.5 * product (Engine::stage2Coefs, 1, 2));
}

TEST (Oversampling, ConstantSettlesToItselfUpAndDown)
{
    Engine::ChannelFilters f;
    f.clear();
    const double v = 0.3;
    double s[4] {}, y = 0.0;
    for (int i = 0; i < 2000; ++i)
    {
        double a, b;
        f.upStage1.interpolate (v, a, b);
        f.upStage2A.interpolate (a, s[0], s[1]);
        f.upStage2B.interpolate (b, s[2], s[3]);
        const double p = f.downStage2A.decimate (s[0], s[1]);
        const double q = f.downStage2B.decimate (s[2], s[3]);
        y = f.downStage1.decimate (p, q);
    }
    for (double sub : s)
        EXPECT_NEAR (sub, v, 1e-12);
    EXPECT_NEAR (y, v, 1e-12);
}

TEST (Oversampling, SecondStagesAreSeparateRecords)
{
    // Feeding both phases through one shared second stage must give other sub-samples than the two
    // separate ones: the records may not be merged.
    Engine::ChannelFilters separate, shared;
    separate.clear();
    shared.clear();
    bool differs = false;
    for (int i = 0; i < 16; ++i)
    {
        const double v = (i % 3) - 1.0;
        double a, b, s[4], t[4];
        separate.upStage1.interpolate (v, a, b);
        separate.upStage2A.interpolate (a, s[0], s[1]);
        separate.upStage2B.interpolate (b, s[2], s[3]);
        shared.upStage1.interpolate (v, a, b);
        shared.upStage2A.interpolate (a, t[0], t[1]);
        shared.upStage2A.interpolate (b, t[2], t[3]);
        for (int k = 0; k < 4; ++k)
            differs |= s[k] != t[k];
    }
    EXPECT_TRUE (differs);
}
