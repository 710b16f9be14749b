#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// The frame fill: what JUCE's software renderer blits plainly (an image landing on whole device pixels),
// written into its frame without going through its per-pixel image fill: the same clip, the same
// coverage and the same arithmetic, with whole runs of a row blended at once (AVX2 where the CPU has it).
namespace FrameBlit
{
// Draws image under transform (context units) into g's frame exactly as g.drawImageTransformed does,
// where JUCE would take it as a plain blit: a software renderer, outside a transparency layer, a
// transform that lands the image on whole device pixels, ARGB or RGB pixels on both sides. Returns
// false, having drawn nothing, anywhere else; true also when JUCE would draw nothing.
bool draw (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform);

// Rows of pixels made as they are drawn rather than read from an image: line (y) gives row y, three bytes
// a pixel for RGB and four for ARGB, of which the pixels the clip lets through must be made; a row may
// be asked for more than once.
struct Rows
{
    int width = 0, height = 0;
    juce::Image::PixelFormat format = juce::Image::ARGB;
    std::function<const juce::uint8*(int y)> line;
};

// The same with the image's rows made by rows.line.
bool draw (juce::Graphics& g, const Rows& rows, const juce::AffineTransform& transform);

} // namespace FrameBlit
