// The scene's painting cost on the shipped art, offscreen into juce::Image contexts as JUCE's software
// renderer would paint a window: full frames in five scene states at two sizes and two pixel scales,
// the drum loop replayed tick by tick painting only the regions each tick asks for, the dial's own
// repaint region, the very first paint on cold art, and the background warming of each density with
// the memory its cache holds.
//
// Usage: vusk_editor_paint_bench [frames per case, default 200] [only the full-scene cases whose name has this;
//        "drum": only the drum loop; a text with "drum loop": only the drum loop cases whose name has it]
//        VUSK_BENCH_EVICT_MB=96 in the environment: each drum loop paint on caches as cold as a window's.
#include "PaintFrames.h"
#include "RecordedMeters.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <time.h>
#include <tuple>
#include <vector>

namespace
{
using namespace bench;
using Clock = std::chrono::steady_clock;

// A window's paints come a tick apart, with the audio, the X server and everything else on the machine
// running in between: the scene's pixels are mostly out of the caches by then. With VUSK_BENCH_EVICT_MB
// set, the drum loop's paints each follow a write of that many megabytes, which does the same here.
void evictCaches()
{
    static const auto bytes = []
    {
        const auto* mb = std::getenv ("VUSK_BENCH_EVICT_MB");
        return mb != nullptr ? (size_t) std::max (0, std::atoi (mb)) << 20 : (size_t) 0;
    }();
    static std::vector<unsigned char> junk (bytes);
    static unsigned char value = 0;
    if (! junk.empty())
        std::fill (junk.begin(), junk.end(), ++value);
}

double msSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// The CPU time of the calling thread alone: steady while other work loads the machine.
double threadMs()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

struct Figures
{
    double median = 0.0, p95 = 0.0;
};

Figures figuresOf (std::vector<double> ms)
{
    std::sort (ms.begin(), ms.end());
    const auto at = [&] (double q) { return ms[(size_t) std::min ((double) ms.size() - 1.0, q * (double) ms.size())]; };
    return { at (0.5), at (0.95) };
}

Figures timeRuns (int runs, const std::function<void()>& once)
{
    std::vector<double> ms;
    ms.reserve ((size_t) runs);
    for (int i = 0; i < runs; ++i)
    {
        const auto start = Clock::now();
        once();
        ms.push_back (msSince (start));
    }
    return figuresOf (std::move (ms));
}

void squashed (VuskEditor& editor, int state)
{
    settle (editor, state);
    VuskEditorProbe probe (editor);
    probe.squashPainted() = 0.6f;
    probe.legRaisePainted() = 1.0f;
    probe.pose() = 1;
}

void fullScenes (VuskProcessor& processor, int frames, const juce::String& only)
{
    std::printf ("%-44s %10s %10s\n", "full scene", "median ms", "p95 ms");
    const struct
    {
        const char* name;
        std::function<void (VuskEditor&)> set;
    } states[] = { { "state 2 (knob 35, at rest)", [] (VuskEditor& e) { settle (e, 2); } },
                   { "state 5 (knob 100, at rest)", [] (VuskEditor& e) { settle (e, 5); } },
                   // What a kick leaves for about 0.4 s: the room squashed, the drummer bounced down.
                   { "state 2 squashed (after a kick)", [] (VuskEditor& e) { squashed (e, 2); } },
                   { "state 5 squashed (after a kick)", [] (VuskEditor& e) { squashed (e, 5); } },
                   { "stressForTool", [] (VuskEditor& e) { e.stressForTool(); } } };

    for (const auto& [w, h] : { std::pair { 560, 420 }, { 840, 630 } })
        for (const auto scale : { 1.0f, 2.0f })
        {
            auto editor = openEditor (processor, w, h);
            if (! warm (*editor, scale))
                std::printf ("(warming did not finish)\n");
            auto image = frameImage (*editor, scale);
            for (const auto& state : states)
            {
                const auto name = juce::String (state.name) + ", " + juce::String (w) + "x" + juce::String (h) + " @"
                                  + juce::String (scale, 0);
                if (! name.contains (only))
                    continue;
                state.set (*editor);
                paintFrame (*editor, image, scale);
                const auto f = timeRuns (frames, [&] { paintFrame (*editor, image, scale); });
                std::printf ("%-44s %10.3f %10.3f\n", name.toRawUTF8(), f.median, f.p95);
            }
        }
}

// The drum loop replayed tick by tick, each tick painting just the regions it asked for, as a window
// would: the painting cost of the scene playing, without a display.
void drumLoopRepaints (VuskProcessor& processor, const std::vector<TickMeters>& meters, int width, int height,
                       float scale, bool turnKnob, const juce::String& only)
{
    const auto name = (turnKnob ? "drum loop, knob turned, " : "drum loop, ") + juce::String (width) + "x"
                      + juce::String (height) + " @" + juce::String (scale, 0);
    if (! name.contains (only))
        return;

    setKnob (processor, 35.0f);
    auto editor = openEditor (processor, width, height);
    warm (*editor, scale);
    auto image = frameImage (*editor, scale);
    paintFrame (*editor, image, scale);

    std::vector<double> ms;
    double total = 0.0, cpu = 0.0;
    const float knob[] = { 35.0f, 75.0f, 100.0f, 20.0f, 50.0f, 0.0f };
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < meters.size(); ++i)
        {
            if (turnKnob && i % 30 == 0)
                setKnob (processor, knob[(i / 30) % std::size (knob)]);
            publish (processor, meters[i]);
            const auto regions = stepForRegions (*editor, tickSeconds);
            if (regions.isEmpty())
                continue;
            evictCaches();
            const auto start = Clock::now();
            const auto startCpu = threadMs();
            paintRegions (*editor, image, scale, regions);
            cpu += threadMs() - startCpu;
            ms.push_back (msSince (start));
            total += ms.back();
        }
    const auto f = figuresOf (ms);
    const auto seconds = 2.0 * (double) meters.size() * tickSeconds;
    std::printf ("%-44s %10.3f %10.3f %9.1f %% %9.1f %%\n", name.toRawUTF8(), f.median, f.p95,
                 100.0 * total / 1000.0 / seconds, 100.0 * cpu / 1000.0 / seconds);
}

void drumLoops (VuskProcessor& processor, const juce::String& only = {})
{
    std::printf ("\n%-44s %10s %10s %10s %10s\n", "regions each tick asks for", "median ms", "p95 ms", "of a core",
                 "thread CPU");
    const auto meters = recordMeters (8.0);
    for (const bool turn : { false, true })
        for (const auto& [w, h, scale] : { std::tuple { 840, 630, 1.0f }, { 840, 630, 2.0f }, { 560, 420, 1.0f } })
            drumLoopRepaints (processor, meters, w, h, scale, turn, only);
}

void dialRepaint (VuskProcessor& processor, int frames)
{
    auto editor = openEditor (processor, 560, 420);
    warm (*editor, 1.0f);
    settle (*editor, 2);
    VuskEditorProbe probe (*editor);
    juce::Image image (juce::Image::ARGB, 560, 420, true);

    // The region the tick asks for when the dial turns: its rectangle grown by 2, mapped, grown by 2 pixels.
    const auto region = editor->rect ("dial")
                            .expanded (2.0f)
                            .transformedBy (editor->designToScreen())
                            .getSmallestIntegerContainer()
                            .expanded (2);
    float angle = -99.0f;
    const auto f = timeRuns (frames,
                             [&]
                             {
                                 angle = angle > 121.0f ? -99.0f : angle + 1.0f;
                                 probe.dialDegPainted() = angle;
                                 paintFrame (*editor, image, 1.0f, region);
                             });
    std::printf ("%-44s %10.3f %10.3f\n", "dial region, 560x420 @1", f.median, f.p95);
}

void firstPaint (VuskProcessor& processor)
{
    // Every run on cold art: the store is dropped with the last editor.
    std::vector<double> ms;
    for (int i = 0; i < 7; ++i)
    {
        auto editor = openEditor (processor, 560, 420);
        juce::Image image (juce::Image::ARGB, 560, 420, true);
        const auto start = Clock::now();
        paintFrame (*editor, image, 1.0f);
        ms.push_back (msSince (start));
        editor.reset();
        pump::during (20);
    }
    const auto f = figuresOf (ms);
    std::printf ("%-44s %10.3f %10.3f\n", "first paint, 560x420 @1", f.median, f.p95);
}

void warming (VuskProcessor& processor)
{
    std::printf ("\n%-44s %10s %10s %12s\n", "warming", "median ms", "p95 ms", "cache MB");
    for (int level = 1; level <= 3; ++level)
    {
        std::vector<double> ms;
        double bytes = 0.0;
        for (int i = 0; i < 5; ++i)
        {
            auto editor = openEditor (processor, 560, 420);
            VuskEditorProbe probe (*editor);
            const auto start = Clock::now();
            probe.warmArt (level);
            pump::until (
                [&] {
                    return probe.artPool().getNumJobs() == 0
                           && probe.warmCache().size() >= (size_t) VuskEditor::artLayers().size();
                },
                60000);
            ms.push_back (msSince (start));

            bytes = 0.0;
            for (const auto& entry : probe.warmCache())
                bytes += 4.0 * entry.second.getWidth() * entry.second.getHeight();
            editor.reset();
            pump::during (20);
        }
        const auto f = figuresOf (ms);
        std::printf (
            "%-44s %10.1f %10.1f %12.1f\n",
            ("density " + juce::String (level) + "x, " + juce::String (VuskEditor::artLayers().size()) + " layers")
                .toRawUTF8(),
            f.median, f.p95, bytes / 1.0e6);
    }
}
} // namespace

int main (int argc, char** argv)
{
    const auto frames = argc > 1 ? std::max (10, std::atoi (argv[1])) : 200;
    const juce::String only (argc > 2 ? argv[2] : "");
    // Offscreen only: no X server is needed, and none is to be shared with whatever else runs.
    setenv ("DISPLAY", "no-display", 1);
    juce::ScopedJuceInitialiser_GUI gui;
    VuskProcessor processor;

    std::printf ("Editor painting, shipped art, %d frames per case, software renderer\n\n", frames);
    if (only == "drum" || only.contains ("drum loop"))
    {
        drumLoops (processor, only == "drum" ? juce::String() : only);
        return 0;
    }
    fullScenes (processor, frames, only);
    if (only.isNotEmpty())
        return 0;
    drumLoops (processor);
    dialRepaint (processor, frames);
    firstPaint (processor);
    warming (processor);
    return 0;
}
