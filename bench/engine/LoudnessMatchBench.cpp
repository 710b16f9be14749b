// How well the makeup keeps loudness over the knob's travel: output against input integrated loudness
// for each knob position and input level, after the engine has learned the part for 20 s.
#include "VuskEngine.h"
#include "../common/DrumSignal.h"
#include "../common/Loudness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;

    double loudness (const bench::StereoSignal& s)
    {
        return bench::LoudnessMeter::integratedLufs ({ &s.left, &s.right }, rate);
    }

    bench::StereoSignal scaled (const bench::StereoSignal& s, double gainDb)
    {
        const auto g = (float) std::pow (10.0, gainDb / 20.0);
        auto out = s;
        for (auto* ch : { &out.left, &out.right })
            for (auto& x : *ch)
                x *= g;
        return out;
    }

    void process (vusk::Engine& e, bench::StereoSignal& s)
    {
        for (size_t pos = 0; pos < s.left.size(); pos += 512)
        {
            float* ch[2] = { s.left.data() + pos, s.right.data() + pos };
            e.process (ch, 2, (int) std::min<size_t> (512, s.left.size() - pos), nullptr);
        }
    }
}

int main()
{
    const auto learn = bench::drumSignal (rate, 20.0, 11);
    const auto measure = bench::drumSignal (rate, 10.0, 12);
    const double learnLufs = loudness (learn), measureLufs = loudness (measure);

    std::printf ("output minus input integrated loudness (LU), drum-like stereo at 48 kHz\n");
    std::printf ("%-6s", "knob");
    const double levels[] = { -36.0, -24.0, -12.0 };
    for (double l : levels)
        std::printf ("  %8.0f LUFS", l);
    std::printf ("\n");

    double worst = 0.0, worstKnob = 0.0, worstLevel = 0.0;
    for (int knob = 0; knob <= 100; knob += 10)
    {
        std::printf ("%-6d", knob);
        for (double level : levels)
        {
            vusk::Engine e;
            e.prepare (rate, 2);
            e.delayRing.assign (14, 0.0f);
            e.reset();
            e.setKnob (knob);

            auto warmUp = scaled (learn, level - learnLufs);
            process (e, warmUp);
            const auto input = scaled (measure, level - measureLufs);
            auto output = input;
            process (e, output);

            const double deviation = loudness (output) - loudness (input);
            std::printf ("  %13.2f", deviation);
            if (std::fabs (deviation) > std::fabs (worst))
            {
                worst = deviation;
                worstKnob = knob;
                worstLevel = level;
            }
        }
        std::printf ("\n");
    }
    std::printf ("largest deviation: %+.2f LU (knob %.0f, %.0f LUFS)\n", worst, worstKnob, worstLevel);
    return 0;
}
