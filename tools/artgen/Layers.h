#pragma once

#include <juce_graphics/juce_graphics.h>
#include <functional>
#include <vector>

namespace artgen
{
// One art layer: its name, the layout key of its rectangle, whether it is a
// full-frame opaque picture (RGB) or a cut-out (RGBA), and how to draw it.
struct Layer
{
    juce::String name;
    juce::String rectKey;
    bool opaque = false;
    std::function<void (juce::Graphics&)> draw;
};

// The 43 layers of the product's scene ("panel" among them).
std::vector<Layer> productLayers();

// The maker's logo, shared by every product.
Layer logoLayer();

const Layer* findLayer (const std::vector<Layer>& layers, const juce::String& name);

// Draws a layer at a pixel density (1, 2 or 3) into an image of exactly
// density times its rectangle's size.
juce::Image renderLayer (const Layer& layer, int density);

// JUCE's PNG encoding: 8 bits, not interlaced; RGB for opaque images, RGBA otherwise.
juce::MemoryBlock encodePng (const juce::Image& image);
} // namespace artgen
