#pragma once

#include "EditorDevicePixels.h"

#include <vector>

class TurnedLayerFill;

// Held layers: a layer whose whole transform to device pixels (placement, scene transform, design mapping
// and display scale) is asked for in a third paint holds still. It is then rendered once into an image of
// its device pixels, by the turned-layer fill (JUCE's own resampling), and blitted at a whole device
// position from then on, for as long as nothing of that transform changes; unused for a few seconds
// (DevicePixels::unusedSeconds), it is let go. Together they are kept to a few frames' worth of pixels,
// those used least lately making room for a new one. A layer JUCE blits plainly anyway is never held (its
// copy would only cost memory).
class HeldLayers
{
public:
    HeldLayers();

    // A layer's device pixels and the device pixels they cover.
    struct Held
    {
        juce::Rectangle<int> area;
        juce::Image pixels; // invalid until the layer has held still
    };

    // The layer's held pixels, rendered now by fill if it has just come to hold still and most of it lies
    // in visible (the device pixels this paint covers); null while it is not held. Every call counts
    // towards the layer's paints.
    const Held* find (const juce::Image& source, const juce::AffineTransform& toDevice, juce::Rectangle<int> visible,
                      TurnedLayerFill& fill);

    // Once at the start of every paint, before letGoUnused: counts the paint.
    void nextPaint() noexcept { ++paintNumber; }
    // Lets go of the layers unused since a few seconds before now.
    void letGoUnused (double now);
    void clear();

    int heldLayers() const;
    size_t heldBytes() const;

private:
    struct Entry
    {
        juce::Image source;
        juce::AffineTransform toDevice; // source pixels to device pixels
        Held held;
        int lastPaint = 0;
        int paints = 0;        // how many paints asked for it
        double lastUsed = 0.0; // the editor's clock when it was last asked for
    };
    // Lets go of the pixels of layers not drawn in this paint, least lately used first, until bytes more
    // fit the budget; false if they can't.
    bool makeRoomFor (size_t bytes);

    std::vector<Entry> entries; // never grown past its capacity, so a Held found stays put until the next paint
    int paintNumber = 1;
    size_t largestVisible = 0; // the most device pixels a paint has covered
    double now = 0.0;
};
