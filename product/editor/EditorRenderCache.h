#pragma once

#include "EditorAxisAlignedResampler.h"
#include "EditorDevicePixels.h"
#include "EditorHeldLayers.h"
#include "EditorMaskCompositor.h"
#include "EditorTurnedLayerFill.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <utility>
#include <vector>

// Scene layers resampled once to their exact device pixels and blitted from then on.
//
// Drawing a layer scaled (a UI scale of 1.5, or 2x art at 0.75) sends every pixel through JUCE's bilinear
// path, every time the region is repainted. Here a layer whose whole transform (placement, scene
// transform, design mapping and display scale) was also asked for in an earlier paint is rendered once
// into an image of its on-screen size, by the same JUCE call, and blitted at an integer device position
// while nothing of that transform changes. Layers in motion are drawn directly, as before.
//
// A layer moved only along the axes (the room's squash, the drummer's bounce, the tom's lift) is
// resampled in two passes: across, once for as long as its horizontal placement holds, into an image
// of its device columns by the layer's rows, kept unrounded; then down, on every paint, each device row
// a blend of two of those rows. JUCE's bilinear filter is separable in the same way, so the pixels are
// its own but for where a sample lands to 1/256 of a pixel.
//
// A masked layer (a crossfade) is composed offscreen, layer times mask, and blitted: clipping by an image
// makes JUCE build a per-pixel clip region and copy it for every drawing under it, which at a pixel scale
// of 2 costs hundreds of milliseconds a frame. The mask levels come from the same sampler JUCE's clip uses.
//
// Device pixels are only addressable through JUCE's software renderer, and are worked in here as the
// context's transform places them, each axis at its own scale (a window's size rounded to whole device
// pixels scales the two a little apart) and from an origin that may fall between device pixels (a child
// below a title bar at a display scale of 1.25). With any other renderer, or a turned or mirrored
// context, both calls draw as a plain Graphics would.
class LayerRenderCache
{
public:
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

    // Once at the start of every paint: the age by which unused layers are let go.
    void nextPaint();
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

    // Rendered layers and their bytes, for tests and benches.
    int renderedLayers() const;
    size_t renderedBytes() const;
    // The bytes held for layers moved along the axes.
    size_t columnBytes() const;

private:
    // Images asked about, kept so their pixel data, compared by address, stays alive.
    std::vector<std::pair<juce::Image, bool>> opaqueChecked;
    HeldLayers heldLayers;
    AxisAlignedResampler axisAligned;
    TurnedLayerFill turnedFill;
    MaskCompositor maskCompositor;
};
