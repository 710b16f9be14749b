// The engine's output on drums, every bit of it folded into one digest per case, and the build of its hot
// loops the CPU picks as the program loads. The same digests from CPUs that pick different builds show
// that those builds compute the same samples; tests/engine/clones-agree.sh compares a native run with runs
// under qemu-x86_64's older CPU models.
//
// Usage: vusk_engine_digest [seconds]   (4 unless given)
#include "VuskEngine.h"
#include "EngineRunner.h"
#include "CpuTargets.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// The build the loader takes for the engine's cloned loops: the first of its clone list the CPU runs.
const char* pickedBuild()
{
#if VUSK_X86_64
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("x86-64-v4"))
        return "x86-64-v4";
    if (__builtin_cpu_supports ("avx2"))
        return "avx2";
#endif
    return "default";
}

// FNV-1a over the bit patterns of both channels' samples.
std::uint64_t digestOf (const bench::StereoSignal& s)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const auto* channel : { &s.left, &s.right })
        for (const float x : *channel)
        {
            std::uint32_t bits;
            std::memcpy (&bits, &x, sizeof bits);
            for (int byte = 0; byte < 4; ++byte)
            {
                h ^= (bits >> (8 * byte)) & 0xffu;
                h *= 1099511628211ull;
            }
        }
    return h;
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 4.0;
    std::printf ("build: %s\n", pickedBuild());
    // Drums a little hotter than the working level, so the learner, the trim, the limiter branch and the
    // makeup's measurement all take part; knob held and moving, both channel layouts, two rates.
    for (const double rate : { 48000.0, 96000.0 })
    {
        const auto drums = bench::scaledBy (bench::drumSignal (rate, seconds, 21), -3.0);
        for (const int channels : { 2, 1 })
            for (const double knob : { 0.0, 35.0, 100.0, -1.0 })
            {
                vusk::Engine engine;
                bench::prepareEngine (engine, rate, channels, knob < 0.0 ? bench::movingKnob (0) : knob);
                auto out = drums;
                bench::processSignal (engine, out, channels, knob);
                std::printf ("%.0f Hz, %d ch, knob %-6s %016llx\n", rate, channels,
                             knob < 0.0 ? "moving" : std::to_string ((int) knob).c_str(),
                             (unsigned long long) digestOf (out));
            }
    }
    return 0;
}
