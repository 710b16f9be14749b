// The scene on the shipped art at the scales and origins a real window gives it, against JUCE's own drawing
// of the same state. At a display scale of 1.25 a window's size is rounded to whole device pixels, so JUCE
// paints the editor at a slightly different scale on each axis; a window's own title bar puts the editor
// where its origin falls between device pixels. Every layer must land where JUCE puts it, held, resampled
// along the axes, turned or composed through a mask, and a window's frame built from the regions the ticks
// repaint must be the frame painted whole.
#include "JuceOwnDrawing.h"
#include "PaintFrames.h"
#include "PictureDifference.h"
#include "RecordedMeters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace
{
// A window of width x height editor pixels at a display scale: its device size is rounded to whole pixels,
// and JUCE scales the editor by each axis's own ratio of the two.
struct Window
{
    int width, height;
    float displayScale;

    juce::Point<int> deviceSize() const
    {
        return { juce::roundToInt ((float) width * displayScale), juce::roundToInt ((float) height * displayScale) };
    }
    juce::AffineTransform scales() const
    {
        const auto size = deviceSize();
        return juce::AffineTransform::scale ((float) size.x / (float) width, (float) size.y / (float) height);
    }
    juce::String name() const
    {
        return juce::String (width) + "x" + juce::String (height) + " @" + juce::String (displayScale);
    }
};

const Window windows[] = { { 840, 630, 1.25f }, { 561, 421, 1.25f }, { 1000, 630, 1.25f }, { 561, 421, 1.5f } };

// A component painted whole into an image of a device size under a context transform: by the editor's own
// paths, or by JUCE's calls alone.
juce::Image paintedWhole (juce::Component& c, juce::Point<int> size, const juce::AffineTransform& toDevice, bool byJuce)
{
    juce::Image image (juce::Image::ARGB, size.x, size.y, true);
    const auto paint = [&] (juce::Graphics& g)
    {
        g.addTransform (toDevice);
        c.paintEntireComponent (g, true);
    };
    if (byJuce)
    {
        drawnByJuce (image, paint);
    }
    else
    {
        juce::Graphics g (image);
        paint (g);
    }
    return image;
}

// How far a case's frames lay off: the largest level over all of them, and the most pixels over two levels
// apart in any one.
struct Figures
{
    explicit Figures (juce::String name) : what (std::move (name)) {}

    juce::String what;
    int frames = 0, largest = 0;
    double overTwo = 0.0;
    juce::String worst;

    void add (const PictureDifference& d, const juce::String& frame)
    {
        ++frames;
        if (d.largest > largest)
            worst = frame;
        largest = juce::jmax (largest, d.largest);
        overTwo = juce::jmax (overTwo, d.overTwo);
    }

    void check (int most = 3) const
    {
        std::printf ("  %-52s %4d frames  largest %3d  most over 2 %8.0f\n", what.toRawUTF8(), frames, largest,
                     overTwo);
        EXPECT_LE (largest, most) << what << ", worst at " << worst;
    }
};

void crossfadeAt (VuskEditorProbe& probe, int from, int to, float blend)
{
    probe.roomFrom() = from;
    probe.roomTo() = probe.roomTarget() = to;
    probe.roomBlend() = blend;
    VuskEditor::updateMask (probe.roomNoise(), probe.roomMaskTo(), &probe.roomMaskFrom(), blend);
    VuskEditor::updateMask (probe.headNoise(), probe.headMaskTo(), &probe.headMaskFrom(), blend);
}

// The scene's stills: rooms at rest, a crossfade at three points and the costliest state (squash, leg,
// ripples, sweat, everything faded in), each painted three times in a row (layers are held from the third).
const std::pair<const char*, std::function<void (VuskEditor&)>> stills[] = {
    { "state 0", [] (VuskEditor& e) { bench::settle (e, 0); } },
    { "state 2", [] (VuskEditor& e) { bench::settle (e, 2); } },
    { "state 5", [] (VuskEditor& e) { bench::settle (e, 5); } },
    { "crossfade 1 to 4 at 0.2",
      [] (VuskEditor& e)
      {
          VuskEditorProbe probe (e);
          crossfadeAt (probe, 1, 4, 0.2f);
      } },
    { "crossfade 1 to 4 at 0.5",
      [] (VuskEditor& e)
      {
          VuskEditorProbe probe (e);
          crossfadeAt (probe, 1, 4, 0.5f);
      } },
    { "crossfade 5 to 2 at 0.8",
      [] (VuskEditor& e)
      {
          VuskEditorProbe probe (e);
          crossfadeAt (probe, 5, 2, 0.8f);
      } },
    { "stress", [] (VuskEditor& e) { e.stressForTool(); } },
};
} // namespace

TEST (DisplayScale, StillsAtEachAxissOwnScaleAreJucesOwnPicture)
{
    for (const auto& window : windows)
    {
        VuskProcessor processor;
        auto editor = bench::openEditor (processor, window.width, window.height);
        ASSERT_TRUE (bench::warm (*editor, window.displayScale));
        Figures figures { "stills, " + window.name() };
        for (const auto& [name, set] : stills)
        {
            set (*editor);
            const auto juce = paintedWhole (*editor, window.deviceSize(), window.scales(), true);
            for (int paint = 1; paint <= 3; ++paint)
                figures.add (
                    PictureDifference::of (juce, paintedWhole (*editor, window.deviceSize(), window.scales(), false)),
                    juce::String (name) + ", paint " + juce::String (paint));
        }
        figures.check();
    }
}

TEST (DisplayScale, ADrumLoopAtEachAxissOwnScaleIsJucesOwnPictureWholeAndFromItsRepaints)
{
    // The drum loop replayed tick by tick with the knob turned every half second, so rooms crossfade while
    // the drummer plays. Each tick repaints what it asked for into the window's frame, as a window does:
    // the regions mapped to device pixels and cleared, then painted.
    const auto meters = bench::recordMeters (4.0);
    const float knob[] = { 75.0f, 100.0f, 20.0f, 50.0f, 0.0f, 35.0f };
    for (const auto& window : windows)
    {
        VuskProcessor processor;
        setKnob (processor, 35.0f);
        auto editor = bench::openEditor (processor, window.width, window.height);
        ASSERT_TRUE (bench::warm (*editor, window.displayScale));
        VuskEditorProbe probe (*editor);
        const auto size = window.deviceSize();
        const auto scales = window.scales();
        auto frame = paintedWhole (*editor, size, scales, false);

        Figures whole { "drum loop whole against JUCE, " + window.name() };
        Figures repaints { "drum loop repaints against whole, " + window.name() };
        for (size_t i = 0; i < meters.size(); ++i)
        {
            if (i % 30 == 0)
                setKnob (processor, knob[(i / 30) % std::size (knob)]);
            bench::publish (processor, meters[i]);
            probe.repaintLog().clear();
            editor->stepForTool (bench::tickSeconds);

            juce::RectangleList<int> regions;
            for (const auto& r : probe.repaintLog())
                regions.add (r.toFloat().transformedBy (scales).getSmallestIntegerContainer());
            if (! regions.isEmpty())
            {
                for (const auto& r : regions)
                    frame.clear (r);
                juce::Graphics g (frame);
                g.reduceClipRegion (regions);
                g.addTransform (scales);
                editor->paintEntireComponent (g, true);
            }

            if (i % 8 == 7)
            {
                const auto tick = "tick " + juce::String ((int) i);
                const auto ours = paintedWhole (*editor, size, scales, false);
                whole.add (PictureDifference::of (paintedWhole (*editor, size, scales, true), ours), tick);
                repaints.add (PictureDifference::of (ours, frame), tick);
            }
        }
        whole.check();
        repaints.check();
    }
}

TEST (DisplayScale, EditorWhoseOriginFallsBetweenDevicePixelsIsJucesOwnPicture)
{
    // The editor as a window's child, below a title bar and inside a border, at display scales whose device
    // origin for it is whole, half or a fifth of a pixel off.
    const juce::Point<int> origins[] = { { 0, 0 }, { 1, 1 }, { 7, 13 }, { 4, 30 } };
    for (const auto scale : { 1.25f, 1.5f })
    {
        VuskProcessor processor;
        auto editor = bench::openEditor (processor, 840, 630);
        ASSERT_TRUE (bench::warm (*editor, scale));
        juce::Component parent;
        parent.addAndMakeVisible (*editor);
        for (const auto origin : origins)
        {
            parent.setSize (editor->getWidth() + origin.x + 4, editor->getHeight() + origin.y + 4);
            editor->setTopLeftPosition (origin);
            const juce::Point<int> size (juce::roundToInt ((float) parent.getWidth() * scale),
                                         juce::roundToInt ((float) parent.getHeight() * scale));
            const auto toDevice = juce::AffineTransform::scale (scale);
            Figures figures { "origin " + origin.toString() + " @" + juce::String (scale) };
            for (const auto& [name, set] : stills)
            {
                set (*editor);
                const auto juce = paintedWhole (parent, size, toDevice, true);
                for (int paint = 1; paint <= 3; ++paint)
                    figures.add (PictureDifference::of (juce, paintedWhole (parent, size, toDevice, false)),
                                 juce::String (name) + ", paint " + juce::String (paint));
            }
            figures.check();
        }
        parent.removeChildComponent (editor.get());
    }
}

TEST (DisplayScale, TurnedContextIsDrawnByJucesOwnCalls)
{
    // A context the fast paths can't take (here a turned one) gets exactly JUCE's picture.
    VuskProcessor processor;
    auto editor = bench::openEditor (processor, 561, 421);
    ASSERT_TRUE (bench::warm (*editor, 1.25f));
    const auto toDevice = juce::AffineTransform::rotation (0.2f).scaled (1.25f).translated (120.0f, 10.0f);
    Figures figures { "turned context" };
    for (const auto& [name, set] : stills)
    {
        set (*editor);
        const auto juce = paintedWhole (*editor, { 900, 800 }, toDevice, true);
        for (int paint = 1; paint <= 3; ++paint)
            figures.add (PictureDifference::of (juce, paintedWhole (*editor, { 900, 800 }, toDevice, false)),
                         juce::String (name) + ", paint " + juce::String (paint));
    }
    figures.check (0);
}
