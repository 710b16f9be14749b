// The face animation's cost: one tick alone (median and p95, with allocations counted), and the editor's
// share of one core while a drum loop plays through the processor and the editor runs in a window at
// 840 x 630, timer and painting included, then with the input silent.
//
// Usage: vusk_editor_tick_bench [seconds per window phase, default 10] [window: the window phases only]
// The window phases need an X display (run under tests/support/xvfb-session.sh); without one only the tick
// is measured.
#include "AllocationCounter.h"
#include "DrumFeed.h"
#include "EditorProbe.h"
#include "MessagePump.h"
#include "OpenInWindow.h"
#include "PluginProcessor.h"
#include "RecordedMeters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

namespace
{
using namespace bench;

struct Figures
{
    double median, p95, max;
    long count;
};

Figures summarise (std::vector<double> us)
{
    if (us.empty())
        return { 0, 0, 0, 0 };
    std::sort (us.begin(), us.end());
    return { us[us.size() / 2], us[(size_t) ((double) us.size() * 0.95)], us.back(), (long) us.size() };
}

// Replays the recorded meters into a fresh editor and times each tick alone.
void benchTick (const std::vector<TickMeters>& meters, bool turnKnob, bool silent)
{
    VuskProcessor processor;
    VuskEditor editor (processor);
    VuskEditorProbe probe (editor);
    editor.setSize (840, 630);
    editor.stepForTool (tickSeconds); // stops the timer

    std::vector<double> steady, crossfading;
    long allocatingTicks = 0, totalAllocations = 0;
    const int rounds = 40;
    for (int round = 0; round < rounds; ++round)
        for (size_t i = 0; i < meters.size(); ++i)
        {
            if (turnKnob && i % 30 == 0)
                setKnob (processor, (i / 30) % 2 == 0 ? 75.0f : 20.0f);
            publish (processor, meters[i], silent);
            long allocations = 0;
            const auto start = std::chrono::steady_clock::now();
            {
                const AllocationCounter counter;
                probe.tickFace (tickSeconds);
                allocations = counter.count();
            }
            const auto end = std::chrono::steady_clock::now();
            const auto us = std::chrono::duration<double, std::micro> (end - start).count();
            (probe.roomBlend() < 1.0f ? crossfading : steady).push_back (us);
            if (round > 0 && allocations > 0)
            {
                ++allocatingTicks;
                totalAllocations += allocations;
            }
        }

    const auto show = [] (const char* what, const Figures& f)
    {
        if (f.count > 0)
            std::printf ("  %-28s median %6.2f us  p95 %6.2f us  max %7.2f us  (%ld ticks)\n", what, f.median, f.p95,
                         f.max, f.count);
    };
    std::printf ("tickFace, %s%s:\n", silent ? "silent input" : "drum loop",
                 turnKnob ? ", knob turned every 0.5 s" : "");
    show ("ticks", summarise (steady));
    show ("crossfade ticks", summarise (crossfading));
    std::printf ("  hits low/mid/high per second %.1f/%.1f/%.1f; ticks that allocated after the first pass: %ld "
                 "(%ld allocations)\n",
                 probe.lowHits() / probe.clock(), probe.midHits() / probe.clock(), probe.highHits() / probe.clock(),
                 allocatingTicks, totalAllocations);
}

double processCpuSeconds()
{
    rusage u {};
    getrusage (RUSAGE_SELF, &u);
    return (double) u.ru_utime.tv_sec + (double) u.ru_stime.tv_sec
           + ((double) u.ru_utime.tv_usec + (double) u.ru_stime.tv_usec) * 1e-6;
}

// The editor in a real window with its own timer while the processor plays on an audio thread.
void benchWindow (double seconds)
{
    VuskProcessor processor;
    prepare (processor);
    VuskEditor editor (processor);
    VuskEditorProbe probe (editor);
    editor.setSize (840, 630);
    openInWindow (editor, { 20, 20 });

    DrumFeed feed (processor, bench::drumSignal (sampleRate, 8.0));
    feed.start();
    pumpMessages (1500.0); // first paint, background decoding

    // The repaint log keeps only its first entries, so the bench empties it as it goes to see which regions
    // the ticks ask for: the whole room (a crossfade step or a squash change) or smaller ones.
    struct Harvest : juce::Timer
    {
        explicit Harvest (VuskEditorProbe& p) : probe (p) {}
        void timerCallback() override
        {
            const auto room = probe.e.getDesignArea();
            for (const auto& r : probe.repaintLog())
            {
                const auto area = (double) r.getWidth() * r.getHeight();
                (r == room ? roomArea : otherArea) += area;
                (r == room ? rooms : others) += 1;
            }
            probe.repaintLog().clear();
        }
        VuskEditorProbe& probe;
        long rooms = 0, others = 0;
        double roomArea = 0, otherArea = 0;
    };

    const auto measure = [&] (const char* what, double forSeconds)
    {
        Harvest harvest (probe);
        probe.repaintLog().clear();
        harvest.startTimer (5);
        const auto wall0 = juce::Time::getMillisecondCounterHiRes();
        const auto message0 = threadCpuSeconds();
        const auto process0 = processCpuSeconds();
        const auto audio0 = feed.cpuSeconds.load();
        const auto repaints0 = probe.repaintCount();
        const auto clock0 = probe.clock();
        pumpMessages (forSeconds * 1000.0);
        const auto wall = (juce::Time::getMillisecondCounterHiRes() - wall0) * 0.001;
        const auto message = threadCpuSeconds() - message0;
        const auto audio = feed.cpuSeconds.load() - audio0;
        const auto others = processCpuSeconds() - process0 - message - audio;
        std::printf ("%s, %.1f s at 840 x 630:\n", what, wall);
        std::printf ("  message thread (timer, ticks, painting): %5.2f %% of one core\n", 100.0 * message / wall);
        std::printf ("  audio thread (processBlock):              %5.2f %% of one core\n", 100.0 * audio / wall);
        std::printf ("  other threads of the process:             %5.2f %% of one core\n", 100.0 * others / wall);
        harvest.timerCallback();
        std::printf ("  repaint requests %.1f per second, ticks %.1f per second of scene time\n",
                     (probe.repaintCount() - repaints0) / wall, (probe.clock() - clock0) / wall * 60.0);
        const auto totalArea = juce::jmax (1.0, harvest.roomArea + harvest.otherArea);
        std::printf ("  whole-room repaints %.1f per second (%.0f %% of the repainted area), others %.1f per second\n",
                     harvest.rooms / wall, 100.0 * harvest.roomArea / totalArea, harvest.others / wall);
    };

    measure ("Drum loop", seconds);
    feed.silent = true;
    pumpMessages (4000.0); // the leg sinks 2.5 s after the last kick
    measure ("Silent input (blocks keep coming)", seconds * 0.5);
    feed.stop();
    measure ("No audio", seconds * 0.5);
    editor.removeFromDesktop();
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 10.0;
    juce::ScopedJuceInitialiser_GUI gui;

    // "window" as a second argument skips the tick-alone phases, for profiling the window by itself.
    if (argc <= 2 || juce::String (argv[2]) != "window")
    {
        const auto meters = recordMeters (8.0);
        benchTick (meters, false, false);
        benchTick (meters, true, false);
        benchTick (meters, false, true);
    }

    const auto* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == '\0')
    {
        std::printf ("No DISPLAY: the window phases need one (tests/support/xvfb-session.sh ...).\n");
        return 0;
    }
    benchWindow (seconds);
    return 0;
}
