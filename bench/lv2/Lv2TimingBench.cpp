// Times the run() calls of Vusk.lv2 beside Debian's LSP Limiter and Calf Limiter, both at 4x oversampling,
// on the same synthetic stereo drum-room take, 48 kHz in blocks of 512. Runs are interleaved (one of each
// plug-in in turn, a fresh instance each time) so that all of them see the same machine load; the time is
// the thread's own CPU time inside run(). Prints the median cost per stereo sample, the share of one core
// and Vusk's ratio to each of the others.
//
// Usage: vusk_lv2_timing [seconds of audio = 60] [runs = 7]

#include "Lv2Host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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

double threadSeconds()
{
    timespec t;
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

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

    double busy = 0.0;
    double sumSquares = 0.0;
    bool finite = true;
    const size_t frames = in.left.size();
    for (size_t pos = 0; pos < frames; pos += blockLength)
    {
        const auto n = std::min<size_t> (blockLength, frames - pos);
        std::copy_n (in.left.data() + pos, n, inst.input (0));
        std::copy_n (in.right.data() + pos, n, inst.input (1));
        const double start = threadSeconds();
        inst.run ((uint32_t) n);
        busy += threadSeconds() - start;
        for (size_t i = 0; i < n; ++i)
        {
            const double l = inst.output (0)[i], r = inst.output (1)[i];
            finite = finite && std::isfinite (l) && std::isfinite (r);
            sumSquares += l * l + r * r;
        }
    }
    result.nsPerSample = busy * 1e9 / (double) frames;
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
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::max (1.0, std::atof (argv[1])) : 60.0;
    const int runs = argc > 2 ? std::max (1, std::atoi (argv[2])) : 7;

    // LSP's "ovs" 15 is "Full x4(2L)": the whole signal path at four times the rate, as in Vusk.
    const std::vector<Candidate> candidates {
        { "Vusk", "https://tavisk.audio/lv2/vusk", {} },
        { "LSP Limiter x4", "http://lsp-plug.in/plugins/lv2/limiter_stereo", { { "ovs", 15.0f } } },
        { "Calf Limiter x4", "http://calf.sourceforge.net/plugins/Limiter", { { "oversampling", 4.0f } } },
    };

    lv2host::World world (VUSK_LV2_BUNDLE_DIR);
    lv2host::UridMap urids;
    lv2host::HostFeatures features (urids, sampleRate, blockLength);
    const auto drums = lv2host::makeDrumRoom (seconds, sampleRate, 20240611);

    std::vector<const LilvPlugin*> plugins;
    for (const auto& c : candidates)
    {
        plugins.push_back (world.plugin (c.uri));
        if (plugins.back() == nullptr)
        {
            std::fprintf (stderr, "error: %s (%s) not found on the LV2 path\n", c.label, c.uri.c_str());
            return 1;
        }
    }

    std::printf ("%.0f s of stereo drum room at %.0f Hz, blocks of %d, median of %d interleaved runs\n", seconds,
                 sampleRate, blockLength, runs);
    std::vector<std::vector<double>> perRun (candidates.size());
    std::vector<Timing> last (candidates.size());
    for (int r = 0; r < runs; ++r)
        for (size_t i = 0; i < candidates.size(); ++i)
        {
            if (! timeOnce (world, plugins[i], urids, features, candidates[i], drums, last[i]))
            {
                std::fprintf (stderr, "error: %s did not start or lacks stereo ports\n", candidates[i].label);
                return 1;
            }
            perRun[i].push_back (last[i].nsPerSample);
        }

    std::vector<double> medians;
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        const double ns = median (perRun[i]);
        medians.push_back (ns);
        std::printf ("%-16s %8.1f ns per stereo sample  %6.2f %% of one core  (runs: ", candidates[i].label, ns,
                     ns * sampleRate / 1e9 * 100.0);
        for (size_t k = 0; k < perRun[i].size(); ++k)
            std::printf ("%s%.1f", k ? ", " : "", perRun[i][k]);
        std::printf (" ns)  output rms %.4f%s\n", last[i].outputRms, last[i].finite ? "" : "  NON-FINITE OUTPUT");
    }
    for (size_t i = 1; i < candidates.size(); ++i)
        std::printf ("ratio Vusk / %s: %.2f\n", candidates[i].label, medians[0] / medians[i]);
    return 0;
}
