// The scene's painting cost on the shipped art, offscreen into juce::Image contexts as JUCE's software
// renderer would paint a window: full frames in three scene states at two sizes and two pixel scales,
// the dial's own repaint region, the very first paint on cold art, and the background warming of each
// density with the memory its cache holds.
//
// Usage: vusk_editor_paint_bench [frames per case, default 200]
#include "EditorProbe.h"
#include "MessagePump.h"
#include "PluginProcessor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double msSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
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

// One frame of the editor into an image at a pixel scale, clipped to a region (empty: the whole editor).
void paintFrame (VuskEditor& editor, juce::Image& target, float pixelScale, juce::Rectangle<int> region = {})
{
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (pixelScale));
    if (! region.isEmpty())
        g.reduceClipRegion (region);
    editor.paintEntireComponent (g, true);
}

std::unique_ptr<VuskEditor> openEditor (VuskProcessor& processor, int width, int height)
{
    auto editor = std::make_unique<VuskEditor> (processor);
    VuskEditorProbe (*editor).animTimer().stopTimer();
    editor->setSize (width, height);
    return editor;
}

// Paints once at the pixel scale and waits until every layer of that density is warm.
bool warm (VuskEditor& editor, float pixelScale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) editor.getWidth() * pixelScale),
                       juce::roundToInt ((float) editor.getHeight() * pixelScale), true);
    paintFrame (editor, image, pixelScale);
    VuskEditorProbe probe (editor);
    return pump::until ([&] { return probe.artPool().getNumJobs() == 0 && probe.warmCache().size() >= 44; }, 60000);
}

void settle (VuskEditor& editor, int state)
{
    VuskEditorProbe probe (editor);
    probe.roomTo() = probe.roomFrom() = probe.roomTarget() = state;
    probe.roomBlend() = 1.0f;
}

void fullScenes (VuskProcessor& processor, int frames)
{
    std::printf ("%-34s %10s %10s\n", "full scene", "median ms", "p95 ms");
    const struct
    {
        const char* name;
        std::function<void (VuskEditor&)> set;
    } states[] = { { "state 2 (knob 35, at rest)", [] (VuskEditor& e) { settle (e, 2); } },
                   { "state 5 (knob 100, at rest)", [] (VuskEditor& e) { settle (e, 5); } },
                   { "stressForTool", [] (VuskEditor& e) { e.stressForTool(); } } };

    for (const auto [w, h] : { std::pair { 560, 420 }, { 840, 630 } })
        for (const auto scale : { 1.0f, 2.0f })
        {
            auto editor = openEditor (processor, w, h);
            if (! warm (*editor, scale))
                std::printf ("(warming did not finish)\n");
            juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) w * scale),
                               juce::roundToInt ((float) h * scale), true);
            for (const auto& state : states)
            {
                state.set (*editor);
                paintFrame (*editor, image, scale);
                const auto f = timeRuns (frames, [&] { paintFrame (*editor, image, scale); });
                std::printf ("%-34s %10.3f %10.3f\n",
                             (juce::String (state.name) + ", " + juce::String (w) + "x" + juce::String (h) + " @"
                              + juce::String (scale, 0))
                                 .toRawUTF8(),
                             f.median, f.p95);
            }
        }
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
    const auto f = timeRuns (frames, [&] {
        angle = angle > 121.0f ? -99.0f : angle + 1.0f;
        probe.dialDegPainted() = angle;
        paintFrame (*editor, image, 1.0f, region);
    });
    std::printf ("%-34s %10.3f %10.3f\n", "dial region, 560x420 @1", f.median, f.p95);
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
    std::printf ("%-34s %10.3f %10.3f\n", "first paint, 560x420 @1", f.median, f.p95);
}

void warming (VuskProcessor& processor)
{
    std::printf ("\n%-34s %10s %10s %12s\n", "warming", "median ms", "p95 ms", "cache MB");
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
            pump::until ([&] { return probe.artPool().getNumJobs() == 0 && probe.warmCache().size() >= 44; }, 60000);
            ms.push_back (msSince (start));

            bytes = 0.0;
            for (const auto& entry : probe.warmCache())
                bytes += 4.0 * entry.second.getWidth() * entry.second.getHeight();
            editor.reset();
            pump::during (20);
        }
        const auto f = figuresOf (ms);
        std::printf ("%-34s %10.1f %10.1f %12.1f\n", ("density " + juce::String (level) + "x, 44 layers").toRawUTF8(),
                     f.median, f.p95, bytes / 1.0e6);
    }
}
} // namespace

int main (int argc, char** argv)
{
    const auto frames = argc > 1 ? std::max (10, std::atoi (argv[1])) : 200;
    // Offscreen only: no X server is needed, and none is to be shared with whatever else runs.
    setenv ("DISPLAY", "no-display", 1);
    juce::ScopedJuceInitialiser_GUI gui;
    VuskProcessor processor;

    std::printf ("Editor painting, shipped art, %d frames per case, software renderer\n\n", frames);
    fullScenes (processor, frames);
    dialRepaint (processor, frames);
    firstPaint (processor);
    warming (processor);
    return 0;
}
