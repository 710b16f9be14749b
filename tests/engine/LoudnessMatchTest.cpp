// The makeup's promise, measured from outside: whatever the knob, the drums come out as loud as they went
// in. The meter is Debian's libebur128, so a fault shared by the engine's own K-weighting and any meter of
// ours cannot hide.
#include "VuskEngine.h"
#include "EngineRunner.h"
#include "ReferenceLoudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr double learnSeconds = 8.0, measureSeconds = 4.0;
// Across the knob and the input levels below the output stays 0.2 to 1 LU under the input; 1.5 LU
// leaves room for that and is still far tighter than a makeup that has lost its measurement.
constexpr double toleranceLu = 1.5;

double loudnessFrom (const bench::StereoSignal& s, size_t from)
{
    const std::vector<float> left (s.left.begin() + (long) from, s.left.end()),
        right (s.right.begin() + (long) from, s.right.end());
    return bench::referenceIntegratedLufs ({ &left, &right }, rate);
}
} // namespace

TEST (LoudnessMatch, OutputIsAsLoudAsTheInputOverTheKnobsTravel)
{
    // The engine learns the part for a while, as it would at the start of a song, then the last seconds
    // are measured.
    const auto take = bench::drumSignal (rate, learnSeconds + measureSeconds, 7);
    const double takeLufs = bench::referenceIntegratedLufs ({ &take.left, &take.right }, rate);
    const auto from = (size_t) (learnSeconds * rate);

    for (double inputLufs : { -24.0, -12.0 })
    {
        const auto input = bench::scaledBy (take, inputLufs - takeLufs);
        const double inputLoudness = loudnessFrom (input, from);
        for (double knob : { 0.0, 50.0, 100.0 })
        {
            SCOPED_TRACE (testing::Message() << "input " << inputLufs << " LUFS, knob " << knob);
            vusk::Engine e;
            bench::prepareEngine (e, rate, 2, knob);
            auto output = input;
            bench::processSignal (e, output, 2, knob);
            EXPECT_NEAR (loudnessFrom (output, from), inputLoudness, toleranceLu);
        }
    }
}
