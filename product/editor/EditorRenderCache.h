#pragma once

#include "EditorAxisAlignedResampler.h"
#include "EditorDevicePixels.h"
#include "EditorHeldLayers.h"
#include "EditorMaskCompositor.h"
#include "EditorTurnedLayerFill.h"

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

// The render cache: the scene's layers drawn into JUCE's software renderer as JUCE draws them (to the
// byte where its arithmetic is copied, within a level or two where a sample lands a 256th of a pixel
// apart), at a fraction of the cost. Drawing a layer scaled (a UI scale of 1.5, 2x art at 0.75) sends
// every pixel of it through JUCE's bilinear filter on every repaint; the parts below do less work for
// the same pixels. The painting code calls draw and drawMasked, which pick the part:
//
//   held layers             a layer whose whole transform (placement, scene transform, design mapping,
//   (EditorHeldLayers)      display scale) is asked for in a third paint: rendered once at its device
//                           pixels, blitted from then on; let go after a few seconds unused.
//   axis-aligned resampler  a layer that only scales and moves (the room's squash, the drummer's bounce,
//   (EditorAxisAligned-     the tom's lift, the ripples): JUCE's filter in two passes, across into
//    Resampler)             columns kept while the placement across holds, down into the frame as it is
//                           blitted; what is clear is skipped by maps of clear blocks.
//   turned-layer fill       any other transform (the mics' tilt, the kick leg, the dial): JUCE's fill of
//   (EditorTurnedLayerFill) a transformed image, sample for sample, over the image's visible part,
//                           skipping samples that read only clear pixels; also renders the held layers.
//   mask compositor         drawMasked (the dissolves of the room, the head and the lip): the layer
//   (EditorMaskCompositor)  times JUCE's coverage of the mask, composed offscreen and blitted, instead of
//                           JUCE's clip by an image (a per-pixel region copied for every drawing under it).
//
// JUCE's own calls draw the rest: art that lands on whole device pixels (JUCE blits it, and a copy would
// only cost memory), and contexts the parts can't take. Under the parts, the frame fill (EditorFrameBlit)
// writes what JUCE blits plainly straight into its frame, whole runs at a time; EditorJuceRenderer holds
// every reach into JUCE's renderer and every copy of its arithmetic; EditorDevicePixels what the parts
// share, and makes every image and level buffer they hold, in pages of their own: what a part lets go of
// goes back to the system, and a part lets go of what it has not used for a few seconds of the editor's
// clock (DevicePixels::unusedSeconds), so that what only a turning knob needed is not kept.
//
// Device pixels are only addressable through JUCE's software renderer, and are worked in as the context's
// transform places them, each axis at its own scale (a window's size rounded to whole device pixels
// scales the two a little apart) and from an origin that may fall between device pixels (a child below
// a title bar at a display scale of 1.25). With any other renderer, or a turned or mirrored context,
// both calls draw as a plain Graphics would.
//
// What it buys (the paint bench's drum loop replayed tick by tick at 840x630, pixel scale 2, in % of one
// core; knob turned / knob still):
//   every layer through JUCE's own calls                        319 % / 82 %
//   the parts deciding what to draw, JUCE's fill writing it      98 % / 29 %
//   as shipped, with the frame fill and the SIMD kernels         62 % / 15 %
// The parts' algorithms are most of the win; writing the pixels ourselves buys the rest through the kernels.
class LayerRenderCache
{
public:
    LayerRenderCache() = default;
    ~LayerRenderCache();
    // Draws image stretched over rect (design pixels) under toScreen (design to editor pixels) at
    // opacity: what g.addTransform (toScreen), g.setOpacity (opacity) and g.drawImage (image, rect,
    // stretchToFit) draw.
    void draw (juce::Graphics&, const juce::Image& image, juce::Rectangle<float> rect,
               const juce::AffineTransform& toScreen, float opacity);

    // The same at full opacity through a single-channel mask placed by maskToScreen (mask pixels to
    // editor pixels): what a clip by g.reduceClipRegion (mask, maskToScreen) lets through.
    void drawMasked (juce::Graphics&, const juce::Image& image, juce::Rectangle<float> rect,
                     const juce::AffineTransform& toScreen, const juce::Image& mask,
                     const juce::AffineTransform& maskToScreen);

    // Once at the start of every paint, with the editor's clock (seconds): counts the paint and lets go of
    // what has gone unused.
    void nextPaint (double now);
    // The same between paints, so that a scene that stopped painting gives back what it stopped using.
    void letGoUnused (double now);
    void clear();

    // Whether every pixel of the image is fully opaque (an RGB image always is); remembered for the last
    // few images asked.
    bool isOpaque (const juce::Image&);

    // The image less its fully transparent edges, with a margin the resampler reads as the edge itself;
    // shares the image's pixels. Remembered for the last few images asked.
    const juce::Image& visiblePart (const juce::Image&, juce::Point<int>& origin);

    // Whether draws on this context go through the cache rather than straight to JUCE.
    static bool servesContext (juce::Graphics&);
    // Whether it does, and the area (context units) covers whole device pixels exactly.
    static bool coversWholePixels (juce::Graphics&, juce::Rectangle<float> area);

    // Held layers and their bytes, the bytes of kept columns, of the buffers that moving and masked layers
    // are drawn through, and of all of those together, for tests and benches.
    int renderedLayers() const;
    size_t renderedBytes() const;
    size_t columnBytes() const;
    size_t scratchBytes() const;
    size_t bytes() const;

private:
    // Images asked about, kept so their pixel data, compared by address, stays alive.
    std::vector<std::pair<juce::Image, bool>> opaqueChecked;
    HeldLayers heldLayers;
    AxisAlignedResampler axisAligned;
    TurnedLayerFill turnedFill;
    MaskCompositor maskCompositor;
};
