#include "VuskEngine.h"

#include <gtest/gtest.h>

#include <cmath>

using vusk::Engine;
using vusk::KnobLaw;

namespace
{
    double dB (double gain) { return 20.0 * std::log10 (gain); }
}

TEST (KnobLaw, ReferenceValues)
{
    struct Case { double knob, ratio, threshold, driveDb; };
    const Case cases[] = {
        { 0.0, 6.6, 2.192453, 3.068606 },
        { 35.0, 238.302081, 9.747319, 19.077704 },
        { 100.0, 4546.454545, 33.234711, 41.431838 },
        { -5.0, 6.6, 2.192453, 3.068606 },     // clamped to 0
        { 120.0, 4546.454545, 33.234711, 41.431838 }, // clamped to 100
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
    EXPECT_NEAR (KnobLaw::at (35.0).attackResistor, 220.0, 1e-9);
    EXPECT_NEAR (KnobLaw::at (35.0).releaseResistor, 26218.035, 1e-3);
    EXPECT_NEAR (KnobLaw::at (100.0).releaseResistor, 8333.333, 1e-3);
    EXPECT_NEAR (KnobLaw::at (0.0).attackResistor, 1000.0, 1e-9);
}
