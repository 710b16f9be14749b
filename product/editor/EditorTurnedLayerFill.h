#pragma once

#include "EditorDevicePixels.h"

#include <vector>

// The turned-layer fill: a layer under a transform that neither blits plainly nor only scales and moves
// (a microphone's tilt, the kick leg, the dial) is resampled as JUCE's TransformedImageFill resamples it,
// sample for sample, from the image's visible part alone and skipping samples that certainly read only
// clear pixels. Drawn whole, it is made offscreen at its device origin and blitted, so its pixels are the
// same moving as held; cut by the clip, it is resampled into the frame in place. It also renders the
// held layers' pixels.
class TurnedLayerFill
{
public:
    // Draws source, placed by placed (image to design units) under toScreen (design to context units),
    // toDevice being the whole transform to device pixels, clip the device pixels this paint may touch.
    void draw (juce::Graphics& g, const juce::AffineTransform& device, const juce::Image& source,
               const juce::AffineTransform& placed, const juce::AffineTransform& toScreen,
               const juce::AffineTransform& toDevice, juce::Rectangle<int> clip, float opacity);

    // Renders source whole into pixels, which cover area of the device.
    void render (juce::Image& pixels, juce::Rectangle<int> area, const juce::Image& source,
                 const juce::AffineTransform& toDevice);

    // The image less its fully transparent edges, with a margin the resampler reads as the edge itself;
    // shares the image's pixels. Remembered for the last few images asked.
    const juce::Image& visiblePart (const juce::Image&, juce::Point<int>& origin);

    // What JUCE's drawImageTransformed at full opacity draws of source under transform into target,
    // clipped to clip, which must be transparent there; pixels whose samples are all transparent are
    // not touched. Returns the bounds of the pixels it made non-zero.
    static juce::Rectangle<int> drawInto (juce::Image& target, juce::Rectangle<int> clip, const juce::Image& source,
                                          const juce::AffineTransform& transform);

    // Lets go of the offscreen image of a layer drawn whole when it has not been used since a few seconds
    // before now (the editor's clock, seconds).
    void letGoUnused (double now);
    void clear();
    // The bytes of that image.
    size_t scratchBytes() const;

private:
    struct Cropped
    {
        juce::Image source, part;
        juce::Point<int> origin;
        std::vector<juce::uint8> live; // of the part, once it is drawn turned
    };
    std::vector<Cropped> cropped;
    Cropped& cropOf (const juce::Image&);
    // The crop's map of how far each block is from a visible pixel, made when first asked for.
    static const std::vector<juce::uint8>& liveBlocksOf (Cropped&);

    DevicePixels::ScratchImage turned; // a layer drawn whole, at its device origin
    juce::Rectangle<int> turnedDirty;  // the only pixels of turned that are not transparent
    double now = 0.0, turnedUsed = 0.0;
};
