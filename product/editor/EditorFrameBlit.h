#pragma once

#include <juce_graphics/juce_graphics.h>

// Device pixels blitted into the frame of JUCE's software renderer without going through its per-pixel
// image fill: the same clip, the same coverage and the same arithmetic, with whole runs of a row blended
// at once.
namespace FrameBlit
{
// Draws image under transform (context units) into g's frame exactly as g.drawImageTransformed does,
// where JUCE would take it as a plain blit: a software renderer, outside a transparency layer, a
// transform that lands the image on whole device pixels, ARGB or RGB pixels on both sides. Returns
// false, having drawn nothing, anywhere else; true also when JUCE would draw nothing.
bool draw (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform);
} // namespace FrameBlit
