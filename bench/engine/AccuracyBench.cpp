// The product's engine against the frozen reference engine, sample by sample: 60 s of drum-like stereo
// at three loudness levels, the knob held at 0, 35 and 100 and moving. Prints the largest output
// difference in dB below the reference's peak, and the learned level and makeup each engine ends with.
#include "VuskEngine.h"
#include "ReferenceEngine.h"
#include "EngineRunner.h"
#include "ReferenceLoudness.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr double rate = 48000.0;

struct Comparison
{
    double differenceDb;   // largest |new - old| relative to the old peak, dB
    double peak;           // the old output's peak
    long differingSamples; // output values (both channels) that are not identical
    double learnedOld, learnedNew, makeupOld, makeupNew;
};

Comparison compare (const bench::StereoSignal& input, double knob)
{
    vusk_reference::Engine oldEngine;
    vusk::Engine newEngine;
    bench::prepareEngine (oldEngine, rate, 2, knob < 0.0 ? bench::movingKnob (0) : knob);
    bench::prepareEngine (newEngine, rate, 2, knob < 0.0 ? bench::movingKnob (0) : knob);
    auto oldOut = input, newOut = input;
    bench::processSignal (oldEngine, oldOut, 2, knob);
    bench::processSignal (newEngine, newOut, 2, knob);

    double peak = 0.0, largest = 0.0;
    long differing = 0;
    for (auto [o, n] : { std::pair { &oldOut.left, &newOut.left }, std::pair { &oldOut.right, &newOut.right } })
        for (size_t i = 0; i < o->size(); ++i)
        {
            peak = std::max (peak, (double) std::fabs ((*o)[i]));
            largest = std::max (largest, std::fabs ((double) (*n)[i] - (double) (*o)[i]));
            differing += (*n)[i] != (*o)[i];
        }
    const double db = largest > 0.0 ? 20.0 * std::log10 (largest / peak) : -HUGE_VAL;
    return {
        db, peak, differing, oldEngine.learnedLevelDb, newEngine.learnedLevelDb, oldEngine.makeupDb, newEngine.makeupDb
    };
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::max (1.0, std::atof (argv[1])) : 60.0;
    const auto take = bench::drumSignal (rate, seconds, 21);
    const double takeLufs = bench::referenceIntegratedLufs ({ &take.left, &take.right }, rate);

    std::printf ("new engine against the frozen reference: %.0f s of drum-like stereo at 48 kHz, blocks of %d\n",
                 seconds, bench::engineBlockSize);
    std::printf ("%-6s %-7s %14s %8s %10s %14s %10s %12s %10s\n", "LUFS", "knob", "largest diff", "peak", "differing",
                 "learned (old)", "new - old", "makeup (old)", "new - old");
    double worst = -HUGE_VAL;
    for (double lufs : { -36.0, -24.0, -12.0 })
    {
        const auto input = bench::scaledBy (take, lufs - takeLufs);
        for (double knob : { 0.0, 35.0, 100.0, -1.0 })
        {
            const auto c = compare (input, knob);
            char knobName[16];
            std::snprintf (knobName, sizeof knobName, knob < 0.0 ? "moving" : "%.0f", knob);
            std::printf ("%-6.0f %-7s %11.1f dB %8.4f %10ld %11.4f dB %+10.1e %9.4f dB %+10.1e\n", lufs, knobName,
                         c.differenceDb, c.peak, c.differingSamples, c.learnedOld, c.learnedNew - c.learnedOld,
                         c.makeupOld, c.makeupNew - c.makeupOld);
            worst = std::max (worst, c.differenceDb);
        }
    }
    std::printf ("largest difference anywhere: %.1f dB below the peak (goal: below -140 dB)\n", worst);
    return 0;
}
