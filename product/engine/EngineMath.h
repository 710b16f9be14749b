#pragma once

#include "CpuTargets.h"

#include <algorithm>
#include <cmath>

// On x86-64, hot loops are also compiled for AVX-512 and AVX2 and the best the CPU has is picked at load
// time; every lane does the same IEEE arithmetic, so the results do not depend on the pick. Sanitizers
// can't run that pick before they have started, so their builds keep the baseline code only.
#if VUSK_X86_64 && ! defined(__SANITIZE_THREAD__) && ! defined(__SANITIZE_ADDRESS__)
#define VUSK_VECTOR_CLONES __attribute__ ((target_clones ("arch=x86-64-v4", "avx2", "default")))
#else
#define VUSK_VECTOR_CLONES
#endif

namespace vusk
{

constexpr double defaultKnob = 35.0;
constexpr double minSampleRate = 8000.0;
constexpr double maxSampleRate = 768000.0;

constexpr double limiterThresholdFactor = 2.51188643150958; // 8 dB
constexpr double cap1Farads = 2.2e-6;
constexpr double cap2Farads = 4.7e-5;
constexpr double couplingConductance = 0.00014705882352941175; // 1 / 6800 ohm
constexpr double kneeFactor = 0.329;
constexpr double maxDriveVolts = 24.0;
constexpr double restGainFactor = 1.5848931924611136; // 1 + restRatio
constexpr double flushLimit = 1e-30;

// Recursive states below this magnitude are stored as exactly 0 so they never turn denormal.
inline double flushed (double v)
{
    return std::fabs (v) < flushLimit ? 0.0 : v;
}

// Soft knee with its half-width hw and scale 1/(4 hw) given.
inline double kneeBy (double d, double hw, double scale)
{
    if (d <= -hw)
        return 0.0;
    if (d >= hw)
        return d;
    return (d + hw) * (d + hw) * scale;
}

// 10^(dB/20) for the makeup alone, by exp (ln 10 / 20): cheaper than pow and within an ulp or two of it,
// which no float output of the accuracy bench has shown. The makeup scales the output only; gains
// inside the loop (drive, trim) keep pow.
inline double makeupGainOf (double db)
{
    return std::exp (db * 0.11512925464970229);
}

// A non-finite sample counts as 0 and a finite one is clipped to the engine's input clip.
inline double cleanInput (float x, double clip)
{
    return std::isfinite (x) ? std::clamp ((double) x, -clip, clip) : 0.0;
}

} // namespace vusk
