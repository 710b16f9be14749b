// Where the editor's memory goes while the drum loop plays, offscreen at 840 x 630: the caches' own bytes
// (decoded art in the toolkit's store and in the editor's warming cache, layers held at device pixels,
// kept columns, the buffers moving and masked layers are drawn through, the dissolve masks), the frame
// painted into, what malloc holds and what it keeps freed, and the process's anonymous resident memory.
// The editor is warmed, plays 20 s of drums with the knob still at 35, 60 s with the knob swept
// 0 -> 100 -> 0 every 2 s (set each tick, as a drag sets it) and brought back to 35, then 60 s still
// again; every tick paints the regions it asks for, as a window would. Time is counted in ticks, so it
// runs as fast as painting allows. Each figure's sweep column is its own most during the sweep.
// At the end, malloc_trim (0) is called to show what the allocator held that had been freed: a diagnostic
// of this bench only, never something the editor does.
//
// Usage: vusk_editor_memory_bench [pixel scales, default "1 2"]
#include "PaintFrames.h"
#include "RecordedMeters.h"

#include "zq/ArtImage.h"
#include "zq/ArtStore.h"
#include "zq/PageMemory.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
using namespace bench;

long long statusKib (const char* field)
{
    std::ifstream status ("/proc/self/status");
    std::string key;
    while (status >> key)
    {
        long long kib = 0;
        if (key == field && status >> kib)
            return kib;
        status.ignore (1 << 12, '\n');
    }
    return 0;
}

double imageBytes (const juce::Image& image)
{
    return image.isValid() ? (double) juce::Image::BitmapData (image, juce::Image::BitmapData::readOnly).size : 0.0;
}

constexpr double mib = 1024.0 * 1024.0;

struct Row
{
    const char* name;
    std::function<double()> bytes;
};

std::vector<Row> rowsFor (VuskEditor& editor, const juce::Image& frame)
{
    auto* e = &editor;
    return {
        { "decoded art, toolkit store", [e] { return (double) e->getSkin().store->decodedBytes(); } },
        // The warming cache holds the store's own images where it can; only other copies are its own.
        { "decoded art, warming cache's own",
          [e]
          {
              VuskEditorProbe p (*e);
              double bytes = 0.0;
              for (const auto& [layer, image] : p.warmCache())
                  if (const auto* art = e->getSkin().art (layer);
                      art == nullptr || art->slot (p.warmLevel()).image.getPixelData() != image.getPixelData())
                      bytes += imageBytes (image);
              return bytes;
          } },
        { "held layers", [e] { return (double) VuskEditorProbe (*e).renderCache().renderedBytes(); } },
        { "kept columns", [e] { return (double) VuskEditorProbe (*e).renderCache().columnBytes(); } },
        { "moving and masked layers' buffers",
          [e] { return (double) VuskEditorProbe (*e).renderCache().scratchBytes(); } },
        { "dissolve noise and masks",
          [e]
          {
              VuskEditorProbe p (*e);
              return imageBytes (p.roomNoise()) + imageBytes (p.roomMaskTo()) + imageBytes (p.roomMaskFrom())
                     + imageBytes (p.headNoise()) + imageBytes (p.headMaskTo()) + imageBytes (p.headMaskFrom());
          } },
        { "frame painted into", [&frame] { return imageBytes (frame); } },
        { "in pages of their own", [] { return (double) zq::PageBlock::bytesMapped(); } },
        { "malloc, in use", [] { return (double) mallinfo2().uordblks + (double) mallinfo2().hblkhd; } },
        { "malloc, freed but kept", [] { return (double) mallinfo2().fordblks; } },
        { "process, anonymous resident", [] { return (double) statusKib ("RssAnon:") * 1024.0; } },
    };
}

void run (float scale, const std::vector<TickMeters>& meters)
{
    VuskProcessor processor;
    setKnob (processor, 35.0f);
    auto editor = openEditor (processor, 840, 630);
    if (! warm (*editor, scale))
        std::printf ("(warming did not finish)\n");
    auto frame = frameImage (*editor, scale);
    paintFrame (*editor, frame, scale);

    const auto rows = rowsFor (*editor, frame);
    enum Column
    {
        start,
        still,
        sweepPeak,
        after15,
        after60,
        columnCount
    };
    std::vector<std::array<double, columnCount>> figures (rows.size());
    const auto take = [&] (Column c)
    {
        for (size_t r = 0; r < rows.size(); ++r)
            figures[r][(size_t) c] =
                c == sweepPeak ? std::max (figures[r][(size_t) c], rows[r].bytes()) : rows[r].bytes();
    };
    take (start);

    size_t next = 0;
    const auto play = [&] (double seconds, const std::function<void (int)>& perTick)
    {
        const auto ticks = (int) (seconds / tickSeconds);
        for (int t = 0; t < ticks; ++t)
        {
            perTick (t);
            publish (processor, meters[next++ % meters.size()]);
            if (const auto regions = stepForRegions (*editor, tickSeconds); ! regions.isEmpty())
                paintRegions (*editor, frame, scale, regions);
        }
    };

    play (20.0, [] (int) {});
    take (still);
    for (auto& f : figures)
        f[sweepPeak] = 0.0;
    // 0 -> 100 -> 0 every 2 s: 120 ticks.
    play (60.0,
          [&] (int t)
          {
              const auto phase = (float) (t % 120) / 60.0f;
              setKnob (processor, 100.0f * (phase <= 1.0f ? phase : 2.0f - phase));
              if (t % 6 == 0)
                  take (sweepPeak);
          });
    // Back to where it was still over a third of a second, so that after and still are the same picture.
    play (0.36,
          [&] (int t)
          {
              setKnob (processor, juce::jmin (35.0f, 35.0f * (float) (t + 1) / 20.0f));
              take (sweepPeak);
          });
    play (15.0, [] (int) {});
    take (after15);
    play (45.0, [] (int) {});
    take (after60);

    std::printf ("\n840 x 630 at pixel scale %g, MiB   %10s %10s %10s %10s %10s\n", (double) scale, "start", "still",
                 "sweep", "15 s after", "60 s after");
    for (size_t r = 0; r < rows.size(); ++r)
    {
        std::printf ("%-36s", rows[r].name);
        for (const auto v : figures[r])
            std::printf (" %10.1f", v / mib);
        std::printf ("\n");
    }

    const auto before = statusKib ("RssAnon:");
    malloc_trim (0);
    std::printf ("malloc_trim (0) gives back %.1f MiB of anonymous resident memory\n",
                 (double) (before - statusKib ("RssAnon:")) / 1024.0);
}
} // namespace

int main (int argc, char** argv)
{
    std::vector<float> scales;
    for (int i = 1; i < argc; ++i)
        scales.push_back ((float) std::atof (argv[i]));
    if (scales.empty())
        scales = { 1.0f, 2.0f };

    // Offscreen only: no X server is needed, and none is to be shared with whatever else runs.
    setenv ("DISPLAY", "no-display", 1);
    std::printf ("The editor's memory, shipped art, the drum loop replayed tick by tick, software renderer\n");
    std::fflush (stdout);
    // Each scale in a process of its own, so that none starts on what another left in the allocator.
    int failed = 0;
    for (const auto scale : scales)
    {
        const auto child = fork();
        if (child == 0)
        {
            juce::ScopedJuceInitialiser_GUI gui;
            run (scale, recordMeters (8.0));
            std::fflush (stdout);
            std::_Exit (0);
        }
        int status = 0;
        if (child < 0 || waitpid (child, &status, 0) != child || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
            failed = 1;
    }
    return failed;
}
