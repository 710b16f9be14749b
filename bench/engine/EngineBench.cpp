// Cost of the complete engine, the frozen reference ("before") and the product's engine ("after") timed
// in one run: runs alternate between the two so that both see the same machine load; ns of the thread's
// own CPU time per input sample (time spent preempted by other work does not count) and % of one core,
// medians of seven runs each.
#include "VuskEngine.h"
#include "ReferenceEngine.h"
#include "EngineRunner.h"
#include "CpuTargets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>
#if VUSK_X86_64
#include <xmmintrin.h>
#include <pmmintrin.h>
#endif

namespace
{
constexpr int runs = 7;

struct Scenario
{
    double rate;
    int channels;
    bool knobMoves;
    bool silence;
};

double threadSeconds()
{
    timespec t;
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

template <class Engine>
double runOnce (const Scenario& s, const bench::StereoSignal& audio)
{
    Engine engine;
    bench::prepareEngine (engine, s.rate, s.channels, 35.0);

    std::vector<float> left (bench::engineBlockSize), right (bench::engineBlockSize);
    float* channels[2] = { left.data(), right.data() };
    const size_t blocks = audio.left.size() / bench::engineBlockSize;

    const double start = threadSeconds();
    for (size_t block = 0; block < blocks; ++block)
    {
        const size_t pos = block * bench::engineBlockSize;
        std::copy_n (audio.left.data() + pos, bench::engineBlockSize, left.data());
        std::copy_n (audio.right.data() + pos, bench::engineBlockSize, right.data());
        if (s.knobMoves)
            engine.setKnob (bench::movingKnob (block));
        engine.process (channels, s.channels, bench::engineBlockSize, nullptr);
    }
    return (threadSeconds() - start) * 1e9 / (double) (blocks * bench::engineBlockSize);
}

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main (int argc, char** argv)
{
    // An optional argument picks one sample rate, for quick runs.
    const double onlyRate = argc > 1 ? std::atof (argv[1]) : 0.0;

    // As the processor does: flush denormals for the whole run (elsewhere the run keeps the CPU's default).
#if VUSK_X86_64
    _mm_setcsr (_mm_getcsr() | _MM_FLUSH_ZERO_ON | _MM_DENORMALS_ZERO_ON);
#endif

    std::printf ("%-7s %-7s %-6s %-8s %22s %22s %8s\n", "rate", "layout", "knob", "audio", "before: ns  % of core",
                 "after: ns  % of core", "change");
    for (double rate : { 48000.0, 96000.0 })
    {
        if (onlyRate > 0.0 && rate != onlyRate)
            continue;
        const auto drums = bench::drumSignal (rate, 10.0);
        const bench::StereoSignal silence { std::vector<float> ((size_t) (rate * 10.0)),
                                            std::vector<float> ((size_t) (rate * 10.0)) };
        for (bool quiet : { false, true })
            for (int channels : { 2, 1 })
                for (bool moves : { false, true })
                {
                    const Scenario s { rate, channels, moves, quiet };
                    const auto& audio = quiet ? silence : drums;
                    std::vector<double> before, after;
                    for (int r = 0; r < runs; ++r)
                    {
                        before.push_back (runOnce<vusk_reference::Engine> (s, audio));
                        after.push_back (runOnce<vusk::Engine> (s, audio));
                    }
                    const double b = median (before), a = median (after);
                    auto share = [rate] (double ns) { return ns * rate * 1e-9 * 100.0; };
                    std::printf ("%-7.0f %-7s %-6s %-8s %12.1f %8.2f%% %12.1f %8.2f%% %+7.1f%%\n", rate,
                                 channels == 1 ? "mono" : "stereo", moves ? "moving" : "held",
                                 quiet ? "silence" : "drums", b, share (b), a, share (a), (a / b - 1.0) * 100.0);
                }
    }
    return 0;
}
