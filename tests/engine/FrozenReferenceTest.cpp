// The engine against its frozen copy under tests/support/reference, sample by sample on drums: speed work
// may change the last bits, never the sound. When the sound changes on purpose, refreeze the copy in the
// same commit and say why.
#include "VuskEngine.h"
#include "ReferenceEngine.h"
#include "EngineRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double rate = 48000.0;
// Rounding apart, today's engine stays below -145 dB; a change anyone can hear is above -80 dB.
constexpr double limitDb = -130.0;

// The largest output difference on either channel, in dB below the reference output's peak.
double differenceDb (const bench::StereoSignal& input, double knob)
{
    vusk::Engine engine;
    vusk_reference::Engine reference;
    const double firstKnob = knob < 0.0 ? bench::movingKnob (0) : knob;
    bench::prepareEngine (engine, rate, 2, firstKnob);
    bench::prepareEngine (reference, rate, 2, firstKnob);
    auto ours = input, theirs = input;
    bench::processSignal (engine, ours, 2, knob);
    bench::processSignal (reference, theirs, 2, knob);

    double peak = 0.0, largest = 0.0;
    for (auto [a, b] : { std::pair { &ours.left, &theirs.left }, std::pair { &ours.right, &theirs.right } })
        for (size_t i = 0; i < a->size(); ++i)
        {
            peak = std::max (peak, (double) std::fabs ((*b)[i]));
            largest = std::max (largest, std::fabs ((double) (*a)[i] - (double) (*b)[i]));
        }
    return largest > 0.0 ? 20.0 * std::log10 (largest / peak) : -HUGE_VAL;
}
} // namespace

TEST (FrozenReference, EngineSoundsLikeItsFrozenCopy)
{
    // Four seconds of drums a little hotter than the working level, so the learner, the trim, the
    // limiter branch and the makeup's measurement all take part.
    const auto drums = bench::scaledBy (bench::drumSignal (rate, 4.0, 21), -3.0);
    struct Case
    {
        const char* name;
        double knob;
    };
    for (auto c :
         { Case { "knob 0", 0.0 }, Case { "knob 35", 35.0 }, Case { "knob 100", 100.0 }, Case { "knob moving", -1.0 } })
        EXPECT_LT (differenceDb (drums, c.knob), limitDb) << c.name;
}
