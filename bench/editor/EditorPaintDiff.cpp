// Pictures of the scene on the shipped art, to tell whether a change to painting changed what is seen:
// `write DIR` paints a fixed set of frames and keeps them as PNG files; `compare DIR` paints the same set
// and prints, per window size and case, how far each pixel channel lies from the kept frames.
//
// The set: each room state at rest and the stress frame, painted three times in a row (the first paint
// and the third are compared, as caches behave differently on them), and the drum loop replayed tick by
// tick with the knob turned every 1.5 s, every tick painted and every sixth kept. Sizes cover whole and
// fractional UI scales, a letterboxed window and a pixel scale of 2.
//
// Usage: vusk_editor_paint_diff write|compare DIR
#include "PaintFrames.h"
#include "PictureDifference.h"
#include "RecordedMeters.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
using namespace bench;

struct Size
{
    int width, height;
    float scale;
};

const Size sizes[] = { { 560, 420, 1.0f }, { 840, 630, 1.0f },  { 840, 630, 2.0f },
                       { 700, 525, 1.0f }, { 1000, 630, 1.0f }, { 560, 420, 1.25f } };

// The differences of a case's frames added up, with the frame that lay furthest off.
struct Difference
{
    int frames = 0;
    PictureDifference total;
    juce::String worstFrame;
    juce::String worstPixel;

    void add (const PictureDifference& d, const juce::String& frame, const juce::Image& kept, const juce::Image& now)
    {
        ++frames;
        if (d.largest > total.largest)
        {
            worstFrame = frame;
            worstPixel = pixelOf (kept, now, d.largest);
        }
        total.largest = juce::jmax (total.largest, d.largest);
        total.pixels += d.pixels;
        total.differing += d.differing;
        total.overTwo += d.overTwo;
        total.sum += d.sum;
    }

    // Where the largest difference of a frame lies, and the two colours there.
    static juce::String pixelOf (const juce::Image& kept, const juce::Image& now, int largest)
    {
        for (int y = 0; y < kept.getHeight(); ++y)
            for (int x = 0; x < kept.getWidth(); ++x)
            {
                const auto p = kept.getPixelAt (x, y).getARGB();
                const auto q = now.getPixelAt (x, y).getARGB();
                for (int shift = 0; shift < 32; shift += 8)
                    if (std::abs ((int) ((p >> shift) & 0xff) - (int) ((q >> shift) & 0xff)) == largest)
                        return juce::String (x) + "," + juce::String (y) + " " + juce::String::toHexString ((int) p)
                               + " -> " + juce::String::toHexString ((int) q);
            }
        return {};
    }
};

class Run
{
public:
    Run (bool writing, juce::File folder) : write (writing), dir (std::move (folder)) {}

    // Keeps the frame (write) or measures it against the kept one (compare) under a group's name.
    void frame (const juce::String& group, const juce::String& name, const juce::Image& image)
    {
        const auto file = dir.getChildFile (name + ".png");
        if (write)
        {
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (image, out);
            return;
        }
        const auto kept = juce::ImageFileFormat::loadFrom (file);
        if (! kept.isValid())
        {
            std::printf ("missing: %s\n", file.getFullPathName().toRawUTF8());
            return;
        }
        const auto argb = kept.convertedToFormat (juce::Image::ARGB);
        groups[group].add (PictureDifference::of (argb, image), name, argb, image);
    }

    void report() const
    {
        if (write)
            return;
        std::printf ("%-34s %7s %8s %10s %10s %10s  %s\n", "case", "frames", "largest", "differing", "over 2", "mean",
                     "worst frame (pixel: kept -> now)");
        for (const auto& [group, d] : groups)
        {
            const auto& t = d.total;
            const auto pixels = juce::jmax (1.0, t.pixels);
            std::printf ("%-34s %7d %8d %9.4f%% %9.4f%% %10.5f  %s %s\n", group.toRawUTF8(), d.frames, t.largest,
                         100.0 * t.differing / pixels, 100.0 * t.overTwo / pixels, t.sum / (4.0 * pixels),
                         d.worstFrame.toRawUTF8(), d.worstPixel.toRawUTF8());
        }
    }

private:
    const bool write;
    const juce::File dir;
    std::map<juce::String, Difference> groups;
};

void stills (Run& run, VuskProcessor& processor, const Size& size, const juce::String& tag)
{
    auto editor = openEditor (processor, size.width, size.height);
    warm (*editor, size.scale);
    auto image = frameImage (*editor, size.scale);

    const std::pair<juce::String, std::function<void()>> cases[] = {
        { "state 0", [&] { settle (*editor, 0); } },    { "state 1", [&] { settle (*editor, 1); } },
        { "state 2", [&] { settle (*editor, 2); } },    { "state 3", [&] { settle (*editor, 3); } },
        { "state 4", [&] { settle (*editor, 4); } },    { "state 5", [&] { settle (*editor, 5); } },
        { "stress", [&] { editor->stressForTool(); } },
    };
    for (const auto& [name, set] : cases)
    {
        set();
        for (int paint = 1; paint <= 3; ++paint)
        {
            image.clear (image.getBounds());
            paintFrame (*editor, image, size.scale);
            if (paint != 2)
                run.frame (tag + " " + name + (paint == 1 ? " first" : " third"),
                           tag + "_" + name.replace (" ", "") + "_" + juce::String (paint), image);
        }
    }
}

void drumLoop (Run& run, VuskProcessor& processor, const std::vector<TickMeters>& meters, const Size& size,
               const juce::String& tag)
{
    setKnob (processor, 35.0f);
    auto editor = openEditor (processor, size.width, size.height);
    warm (*editor, size.scale);
    auto image = frameImage (*editor, size.scale);
    const float knob[] = { 35.0f, 75.0f, 100.0f, 20.0f, 50.0f, 0.0f };
    for (size_t i = 0; i < meters.size(); ++i)
    {
        if (i % 90 == 0)
            setKnob (processor, knob[(i / 90) % std::size (knob)]);
        publish (processor, meters[i]);
        editor->stepForTool (tickSeconds);
        image.clear (image.getBounds());
        paintFrame (*editor, image, size.scale);
        if (i % 6 == 0)
            run.frame (tag + " drum loop", tag + "_drum_" + juce::String ((int) i).paddedLeft ('0', 3), image);
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3 || (juce::String (argv[1]) != "write" && juce::String (argv[1]) != "compare"))
    {
        std::printf ("Usage: vusk_editor_paint_diff write|compare DIR\n");
        return 2;
    }
    setenv ("DISPLAY", "no-display", 1);
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    dir.createDirectory();
    Run run (juce::String (argv[1]) == "write", dir);

    VuskProcessor processor;
    prepare (processor);
    const auto meters = recordMeters (6.0);
    for (const auto& size : sizes)
    {
        const auto tag = juce::String (size.width) + "x" + juce::String (size.height) + "@"
                         + juce::String (size.scale).trimCharactersAtEnd (".0");
        stills (run, processor, size, tag);
        drumLoop (run, processor, meters, size, tag);
        std::fflush (stdout);
    }
    run.report();
    return 0;
}
