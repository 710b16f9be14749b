// How well the makeup keeps loudness over the knob's travel: output against input integrated loudness
// for each knob position and input level, after the engine has learned the part for 20 s. Then how long
// a few extreme inputs inside the input clip move the learned level and the makeup.
#include "VuskEngine.h"
#include "EngineRunner.h"
#include "Loudness.h"
#include "ReferenceLoudness.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

double loudness (const bench::StereoSignal& s)
{
    return bench::LoudnessMeter::integratedLufs ({ &s.left, &s.right }, rate);
}

double referenceLoudness (const bench::StereoSignal& s)
{
    return bench::referenceIntegratedLufs ({ &s.left, &s.right }, rate);
}

void process (vusk::Engine& e, bench::StereoSignal& s, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min (to, s.left.size());
    for (size_t pos = from; pos < to; pos += 512)
    {
        float* ch[2] = { s.left.data() + pos, s.right.data() + pos };
        e.process (ch, 2, (int) std::min<size_t> (512, to - pos), nullptr);
    }
}

// Known behaviour, not a fault: an input that is legal but far from any room track moves the learned
// level and the makeup, which then take their time to come back. Each row learns drums at -24 LUFS for
// 20 s, replaces one stretch by the disturbance, and goes on with the drums; it prints the learned
// level and the makeup against a run without the disturbance, at times after the disturbance began.
void printDisturbances()
{
    const double learnSeconds = 20.0, afterSeconds = 60.0;
    const auto take = bench::drumSignal (rate, learnSeconds + afterSeconds, 13);
    const auto drums = bench::scaledBy (take, -24.0 - referenceLoudness (take));
    const auto start = (size_t) (learnSeconds * rate);
    const double marks[] = { 1.0, 2.0, 5.0, 10.0, 20.0, 40.0, 60.0 };

    struct Disturbance
    {
        const char* name;
        double seconds;
        double knob;
        float (*sample) (size_t i);
    };
    const Disturbance rows[] = {
        { "1 s full-scale Nyquist square", 1.0, 35.0, [] (size_t i) { return (i & 1) ? -1.0f : 1.0f; } },
        { "1 s of DC at full scale", 1.0, 35.0, [] (size_t) { return 1.0f; } },
        { "one +18 dBFS sample", 1.0 / rate, 35.0, [] (size_t) { return 8.0f; } },
        { "one +18 dBFS sample", 1.0 / rate, 100.0, [] (size_t) { return 8.0f; } },
    };

    std::printf ("\nlearned level and makeup after a disturbance, minus a clean run (dB); drums at -24 LUFS, 48 kHz\n");
    std::printf ("%-31s %-5s %-8s", "disturbance", "knob", "value");
    for (double t : marks)
        std::printf (" %6.0f s", t);
    std::printf ("\n");
    for (const auto& row : rows)
    {
        auto disturbed = drums, clean = drums;
        const auto length = std::max<size_t> (1, (size_t) (row.seconds * rate));
        for (size_t i = 0; i < length; ++i)
            disturbed.left[start + i] = disturbed.right[start + i] = row.sample (i);

        vusk::Engine a, b;
        bench::prepareEngine (a, rate, 2, row.knob);
        bench::prepareEngine (b, rate, 2, row.knob);
        double level[std::size (marks)], makeup[std::size (marks)];
        size_t pos = 0;
        for (size_t m = 0; m < std::size (marks); ++m)
        {
            const auto to = start + (size_t) (marks[m] * rate);
            process (a, disturbed, pos, to);
            process (b, clean, pos, to);
            pos = to;
            level[m] = a.learnedLevelDb - b.learnedLevelDb;
            makeup[m] = a.makeupDb - b.makeupDb;
        }
        std::printf ("%-31s %-5.0f %-8s", row.name, row.knob, "level");
        for (double v : level)
            std::printf (" %+8.2f", v);
        std::printf ("\n%-31s %-5s %-8s", "", "", "makeup");
        for (double v : makeup)
            std::printf (" %+8.2f", v);
        std::printf ("\n");
    }
}
} // namespace

int main()
{
    const auto learn = bench::drumSignal (rate, 20.0, 11);
    const auto measure = bench::drumSignal (rate, 10.0, 12);
    // Levels are set by the reference meter; every deviation is measured by both meters.
    const double learnLufs = referenceLoudness (learn), measureLufs = referenceLoudness (measure);

    std::printf ("output minus input integrated loudness (LU), drum-like stereo at 48 kHz\n");
    std::printf ("each cell: libebur128 (reference) / our meter\n");
    std::printf ("%-6s", "knob");
    const double levels[] = { -36.0, -24.0, -12.0 };
    for (double l : levels)
        std::printf ("  %10.0f LUFS", l);
    std::printf ("\n");

    struct Worst
    {
        double deviation = 0.0, knob = 0.0, level = 0.0;
        void take (double d, double k, double l)
        {
            if (std::fabs (d) > std::fabs (deviation))
                *this = { d, k, l };
        }
    } worstReference, worstOurs;
    double largestMeterGap = 0.0;
    for (int knob = 0; knob <= 100; knob += 10)
    {
        std::printf ("%-6d", knob);
        for (double level : levels)
        {
            vusk::Engine e;
            bench::prepareEngine (e, rate, 2, knob);

            auto warmUp = bench::scaledBy (learn, level - learnLufs);
            process (e, warmUp);
            const auto input = bench::scaledBy (measure, level - measureLufs);
            auto output = input;
            process (e, output);

            const double reference = referenceLoudness (output) - referenceLoudness (input);
            const double ours = loudness (output) - loudness (input);
            std::printf ("  %+7.2f / %+5.2f", reference, ours);
            worstReference.take (reference, knob, level);
            worstOurs.take (ours, knob, level);
            largestMeterGap = std::max (largestMeterGap, std::fabs (reference - ours));
        }
        std::printf ("\n");
    }
    std::printf (
        "largest deviation: libebur128 %+.2f LU (knob %.0f, %.0f LUFS), our meter %+.2f LU (knob %.0f, %.0f LUFS)\n",
        worstReference.deviation, worstReference.knob, worstReference.level, worstOurs.deviation, worstOurs.knob,
        worstOurs.level);
    std::printf ("largest gap between the meters: %.4f LU\n", largestMeterGap);

    printDisturbances();
    return 0;
}
