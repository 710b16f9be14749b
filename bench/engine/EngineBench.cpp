// Cost of the complete engine: ns per input sample and % of one core, median of five runs.
#include "VuskEngine.h"
#include "../common/DrumSignal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <xmmintrin.h>
#include <pmmintrin.h>

namespace
{
    constexpr int blockSize = 512;

    struct Scenario
    {
        double rate;
        int channels;
        bool knobMoves;
        bool silence;
    };

    double runOnce (const Scenario& s, const bench::StereoSignal& audio)
    {
        vusk::Engine engine;
        engine.prepare (s.rate, s.channels);
        engine.delayRing.assign (14, 0.0f);
        engine.reset();
        engine.setKnob (35.0);

        std::vector<float> left (blockSize), right (blockSize);
        float* channels[2] = { left.data(), right.data() };
        const size_t total = audio.left.size();

        const auto start = std::chrono::steady_clock::now();
        size_t block = 0;
        for (size_t pos = 0; pos + blockSize <= total; pos += blockSize, ++block)
        {
            std::copy_n (audio.left.data() + pos, blockSize, left.data());
            std::copy_n (audio.right.data() + pos, blockSize, right.data());
            if (s.knobMoves)
                engine.setKnob ((double) ((block * 7) % 101));
            engine.process (channels, s.channels, blockSize, nullptr);
        }
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        return seconds * 1e9 / (double) (total / blockSize * blockSize);
    }
}

int main (int argc, char** argv)
{
    // An optional argument picks one sample rate, for quick runs.
    const double onlyRate = argc > 1 ? std::atof (argv[1]) : 0.0;

    // As the processor does: flush denormals for the whole run.
    _MM_SET_FLUSH_ZERO_MODE (_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE (_MM_DENORMALS_ZERO_ON);

    std::printf ("%-8s %-7s %-6s %-8s %14s %12s\n", "rate", "layout", "knob", "audio", "ns/sample", "% of core");
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        if (onlyRate > 0.0 && rate != onlyRate)
            continue;
        const auto drums = bench::drumSignal (rate, 20.0);
        const bench::StereoSignal silence { std::vector<float> ((size_t) (rate * 60.0)),
                                            std::vector<float> ((size_t) (rate * 60.0)) };
        for (bool quiet : { false, true })
            for (int channels : { 1, 2 })
                for (bool moves : { false, true })
                {
                    const Scenario s { rate, channels, moves, quiet };
                    std::vector<double> runs;
                    for (int r = 0; r < 5; ++r)
                        runs.push_back (runOnce (s, quiet ? silence : drums));
                    std::sort (runs.begin(), runs.end());
                    const double ns = runs[2];
                    std::printf ("%-8.0f %-7s %-6s %-8s %14.1f %11.2f%%\n", rate, channels == 1 ? "mono" : "stereo",
                                 moves ? "moved" : "held", quiet ? "silence" : "drums", ns, ns * rate * 1e-9 * 100.0);
                }
    }
    return 0;
}
