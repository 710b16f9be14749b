#pragma once

#include "EditorDevicePixels.h"
#include "EditorHeldLayers.h"

#include <vector>

class AxisAlignedResampler;

// The mask compositor: a layer through a single-channel mask (the crossfades' dissolves) is composed
// offscreen, layer times mask, and blitted, rather than drawn through JUCE's clip by an image, which
// builds a per-pixel clip region and copies it for every drawing under it (at a pixel scale of 2,
// hundreds of milliseconds a frame). The mask's levels are JUCE's: its outline's coverage times the mask
// sampled by the same filler along the clip's whole rows; a mask that only scales and moves is sampled in
// the same two passes as the axis-aligned resampler's, a row of mask columns at a time.
class MaskCompositor
{
public:
    // Draws at full opacity, over area (device pixels within the layer, the mask and the clip), what a clip
    // by mask (placed by maskToDevice) lets through of the layer: its held pixels, or with none, source
    // drawn under toDevice (through axisAligned where it only scales and moves). clipRow: the clip's
    // columns, along whose whole rows JUCE steps the mask's samples.
    void draw (juce::Graphics& g, const juce::AffineTransform& device, const juce::Image& mask,
               const juce::AffineTransform& maskToDevice, juce::Rectangle<int> area, juce::Range<int> clipRow,
               const HeldLayers::Held* held, const juce::Image& source, const juce::AffineTransform& toDevice,
               AxisAlignedResampler& axisAligned);

    // Lets go of its buffers when they have not been used since a few seconds before now (the editor's
    // clock, seconds): a crossfade's, once it is over.
    void letGoUnused (double now);
    void clear();
    // The bytes of its buffers.
    size_t bytes() const;

private:
    // The mask's coverage over area, as JUCE's clip by the image computes it, into levels.
    void coverage (const juce::Image& mask, const juce::AffineTransform& maskToDevice, juce::Rectangle<int> area,
                   juce::Range<int> clipRow, const juce::Image& source, const juce::AffineTransform& toDevice);

    // A mask moved only along the axes, sampled in two passes as JUCE's filler samples it: the columns
    // of the clip's rows under the area, then each device row of it.
    void startMaskRows (const juce::Image::BitmapData& mask, const juce::AffineTransform& maskToDevice,
                        juce::Rectangle<int> area, juce::Range<int> clipRow);
    const juce::uint16* maskAcrossRow (const juce::Image::BitmapData& mask, int row);
    void maskRow (const juce::Image::BitmapData& mask, const juce::AffineTransform& maskToDevice, int y,
                  juce::uint8* out);

    DevicePixels::ScratchImage composed;           // the layer's pixels, then composed with the mask
    DevicePixels::Levels<juce::uint8> levels;      // the mask's coverage over the same pixels
    std::vector<juce::uint32> opaqueRow;           // one row of an opaque layer as ARGB
    std::vector<int> maskColumnLeft;               // per device column under the area: the mask column on its left
    std::vector<juce::uint32> maskColumnWeight;    // and the weight of the one to its right
    DevicePixels::Levels<juce::uint16> maskAcross; // per mask row, 256 times its level at those columns
    std::vector<juce::uint8> maskAcrossDone, maskRowLevels;
    int maskStart = 0, maskWidth = 0;
    double now = 0.0, lastUsed = 0.0;
};
