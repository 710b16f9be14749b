#pragma once

// Offscreen painting of the editor for the paint benches and the painting tests: an editor with its timer
// stopped, warmed for a pixel scale, settled in a room state, and one frame painted into an image as JUCE's
// software renderer would paint a window.
#include "EditorProbe.h"
#include "MessagePump.h"
#include "PluginProcessor.h"

#include <memory>

namespace bench
{
// One frame of the editor into an image at a pixel scale, clipped to a region (empty: the whole editor).
inline void paintFrame (VuskEditor& editor, juce::Image& target, float pixelScale, juce::Rectangle<int> region = {})
{
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (pixelScale));
    if (! region.isEmpty())
        g.reduceClipRegion (region);
    editor.paintEntireComponent (g, true);
}

// One tick of the editor as a tool steps it, and the regions the tick asked to repaint (none: empty).
inline juce::RectangleList<int> stepForRegions (VuskEditor& editor, float seconds)
{
    VuskEditorProbe probe (editor);
    probe.repaintLog().clear();
    editor.stepForTool (seconds);
    juce::RectangleList<int> regions;
    for (const auto& r : probe.repaintLog())
        regions.add (r);
    return regions;
}

// Those regions painted into a frame at a pixel scale, as a window repaints what was asked for.
inline void paintRegions (VuskEditor& editor, juce::Image& target, float pixelScale,
                          const juce::RectangleList<int>& regions)
{
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (pixelScale));
    g.reduceClipRegion (regions);
    editor.paintEntireComponent (g, true);
}

inline juce::Image frameImage (const VuskEditor& editor, float pixelScale)
{
    return { juce::Image::ARGB, juce::roundToInt ((float) editor.getWidth() * pixelScale),
             juce::roundToInt ((float) editor.getHeight() * pixelScale), true };
}

inline std::unique_ptr<VuskEditor> openEditor (VuskProcessor& processor, int width, int height)
{
    auto editor = std::make_unique<VuskEditor> (processor);
    VuskEditorProbe (*editor).animTimer().stopTimer();
    editor->setSize (width, height);
    return editor;
}

// Paints once at the pixel scale and waits until every layer of that density is warm.
inline bool warm (VuskEditor& editor, float pixelScale)
{
    auto image = frameImage (editor, pixelScale);
    paintFrame (editor, image, pixelScale);
    VuskEditorProbe probe (editor);
    return pump::until (
        [&] {
            return probe.artPool().getNumJobs() == 0
                   && probe.warmCache().size() >= (size_t) VuskEditor::artLayers().size();
        },
        60000);
}

inline void settle (VuskEditor& editor, int state)
{
    VuskEditorProbe probe (editor);
    probe.roomTo() = probe.roomFrom() = probe.roomTarget() = state;
    probe.roomBlend() = 1.0f;
}
} // namespace bench
