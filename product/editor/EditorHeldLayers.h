#pragma once

#include "EditorDevicePixels.h"

#include <vector>

class TurnedLayerFill;

// Held layers: a layer whose whole transform to device pixels (placement, scene transform, design mapping
// and display scale) is asked for in a third paint holds still. It is then rendered once into an image of
// its device pixels, by the turned-layer fill (JUCE's own resampling), and blitted at a whole device
// position from then on, for as long as nothing of that transform changes; ten seconds unused, it is let
// go. A layer JUCE blits plainly anyway is never held (its copy would only cost memory).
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

    // Once at the start of every paint: the age by which unused layers are let go.
    void nextPaint();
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
        int paints = 0; // how many paints asked for it
    };
    std::vector<Entry> entries; // never grown past its capacity, so a Held found stays put until the next paint
    int paintNumber = 1;
};
