#pragma once

#include "zq/PageMemory.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

// What the render cache's parts share: device pixels (where the context's transform puts them, how a
// layer lands on them, how pixels made for them are blitted) and the big buffers they hold them in,
// which are all made here.
namespace DevicePixels
{
// Room for every layer of the scene in a few transforms, and the candidates of one paint's moving ones.
constexpr size_t entryCapacity = 256;
// A candidate not asked for again within this many paints was moving.
constexpr int candidatePaints = 8;
// What a part holds and has not used for this long (seconds of the editor's clock) is let go: a still
// knob keeps using what it shows, while what only a turning knob or a passing bounce used (a room at
// each value, its squashes, their columns, a crossfade's buffers) is given back within seconds rather
// than piling up over a sweep.
constexpr double unusedSeconds = 3.0;
// Larger layers are drawn directly rather than held or kept in columns.
constexpr int maxPixels = 4096 * 4096;

// The context's transform to the device pixels the cache works in, where its parts can take the context:
// the software renderer's, with each axis's own scale and the origin as the renderer holds them, less the
// origin's whole device pixels. The cache's pixels lie relative to those, so a window that paints each
// repaint into an image placed where the repaint lies finds its layers again. Nothing for another
// renderer, or a context turned or mirrored: that is drawn by JUCE's own calls.
std::optional<juce::AffineTransform> deviceOf (juce::Graphics& g);

// The device pixels a paint may touch: the clip's bounds.
juce::Rectangle<int> clipOf (juce::Graphics& g, const juce::AffineTransform& device);

// The device pixels an image covers under a transform to them.
juce::Rectangle<int> areaOf (const juce::Image& image, const juce::AffineTransform& toDevice);

// Whether a transform only scales (by positive factors) and moves.
bool onlyScalesAndMoves (const juce::AffineTransform& t);

// The transform that stretches an image over rect, as g.drawImage (image, rect, stretchToFit) places it.
juce::AffineTransform placementOf (const juce::Image& image, juce::Rectangle<float> rect);

// Where device pixels drawn at an integer device position go, in context units.
juce::AffineTransform placedAt (const juce::AffineTransform& device, juce::Point<int> at);

// Draws device pixels at an integer device position, as JUCE blits them.
void blit (juce::Graphics& g, const juce::AffineTransform& device, const juce::Image& pixels, juce::Point<int> at,
           float opacity);

// ---- The big buffers ----

// An image of device pixels: every held layer's and every scratch image's memory is made here, in pages
// of its own.
juce::Image newImage (juce::Image::PixelFormat format, int width, int height);

// The bytes of an image's pixels.
size_t bytesOf (const juce::Image&);

// An offscreen image that grows to the largest area asked of it and keeps its memory until released.
class ScratchImage
{
public:
    // Makes room for width by height pixels of format; true when the image was made anew (cleared).
    bool makeRoom (juce::Image::PixelFormat format, int width, int height);
    const juce::Image& image() const noexcept { return pixels; }
    juce::Image& image() noexcept { return pixels; }
    void release() { pixels = {}; }
    size_t bytes() const { return bytesOf (pixels); }

private:
    juce::Image pixels;
};

// Levels a part keeps per device pixel (kept columns, a mask's coverage): every such buffer is one of these,
// in recycled pages of its own, so that letting it go gives the memory back to the system.
template <typename T>
using Levels = zq::PageArray<T, true>;
} // namespace DevicePixels
