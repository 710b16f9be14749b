// Times the run() calls of Vusk.lv2 and of Debian's Calf Limiter (4x oversampling) on the same synthetic
// stereo drum-room take, 48 kHz in blocks of 512, and prints the cost per stereo sample, the share of one
// core and their ratio (median of several runs, a fresh instance per run).
//
// Usage: vusk_lv2_timing [seconds of audio = 60] [runs = 5]

#include "Lv2Host.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockLength = 512;

struct Candidate
{
    const char* label;
    std::string uri;
    std::vector<std::pair<std::string, float>> controls;
};

struct Timing
{
    double nsPerSample = 0.0;
    double outputRms = 0.0;
    bool finite = true;
};

bool timeOnce (const lv2host::World& world, const LilvPlugin* plugin, lv2host::UridMap& urids,
               const lv2host::HostFeatures& features, const Candidate& c, const lv2host::StereoSignal& in,
               Timing& result)
{
    lv2host::Instance inst (world, plugin, urids, sampleRate, blockLength, features.all());
    if (! inst.ok() || inst.numAudioInputs() < 2 || inst.numAudioOutputs() < 2)
        return false;
    for (const auto& [symbol, value] : c.controls)
        if (! inst.setControl (symbol, value))
            std::fprintf (stderr, "warning: %s has no control port '%s'\n", c.label, symbol.c_str());

    using clock = std::chrono::steady_clock;
    clock::duration busy {};
    double sumSquares = 0.0;
    bool finite = true;
    const size_t frames = in.left.size();
    for (size_t pos = 0; pos < frames; pos += blockLength)
    {
        const auto n = std::min<size_t> (blockLength, frames - pos);
        std::copy_n (in.left.data() + pos, n, inst.input (0));
        std::copy_n (in.right.data() + pos, n, inst.input (1));
        const auto start = clock::now();
        inst.run ((uint32_t) n);
        busy += clock::now() - start;
        for (size_t i = 0; i < n; ++i)
        {
            const double l = inst.output (0)[i], r = inst.output (1)[i];
            finite = finite && std::isfinite (l) && std::isfinite (r);
            sumSquares += l * l + r * r;
        }
    }
    result.nsPerSample = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (busy).count() / (double) frames;
    result.outputRms = std::sqrt (sumSquares / (2.0 * (double) frames));
    result.finite = finite;
    return true;
}

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 != 0 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}
}

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::max (1.0, std::atof (argv[1])) : 60.0;
    const int runs = argc > 2 ? std::max (1, std::atoi (argv[2])) : 5;

    const std::vector<Candidate> candidates {
        { "Vusk", "https://tavisk.audio/lv2/vusk", {} },
        { "Calf Limiter", "http://calf.sourceforge.net/plugins/Limiter", { { "oversampling", 4.0f } } },
    };

    lv2host::World world (VUSK_LV2_BUNDLE_DIR);
    lv2host::UridMap urids;
    lv2host::HostFeatures features (urids, sampleRate, blockLength);
    const auto drums = lv2host::makeDrumRoom (seconds, sampleRate, 20240611);

    std::printf ("%.0f s of stereo drum room at %.0f Hz, blocks of %d, median of %d runs\n", seconds, sampleRate,
                 blockLength, runs);
    std::vector<double> medians;
    for (const auto& c : candidates)
    {
        const LilvPlugin* plugin = world.plugin (c.uri);
        if (plugin == nullptr)
        {
            std::fprintf (stderr, "error: %s (%s) not found on the LV2 path\n", c.label, c.uri.c_str());
            return 1;
        }
        std::vector<double> perRun;
        Timing last;
        for (int r = 0; r < runs; ++r)
        {
            if (! timeOnce (world, plugin, urids, features, c, drums, last))
            {
                std::fprintf (stderr, "error: %s did not start or lacks stereo ports\n", c.label);
                return 1;
            }
            perRun.push_back (last.nsPerSample);
        }
        const double ns = median (perRun);
        medians.push_back (ns);
        const double coreShare = ns * sampleRate / 1e9 * 100.0;
        std::printf ("%-13s %8.1f ns per stereo sample  %6.2f %% of one core  (runs: ", c.label, ns, coreShare);
        for (size_t i = 0; i < perRun.size(); ++i)
            std::printf ("%s%.1f", i ? ", " : "", perRun[i]);
        std::printf (" ns)  output rms %.4f%s\n", last.outputRms, last.finite ? "" : "  NON-FINITE OUTPUT");
    }
    std::printf ("ratio Vusk / Calf Limiter: %.2f\n", medians[0] / medians[1]);
    return 0;
}
