#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace zq
{

// One art layer: its encoded PNG bytes at up to three pixel densities (1x, 2x, 3x) and a
// decoded image per density, decoded the first time that density is drawn.
//
// pixelScale is always physical pixels per design pixel (Skin::pixelScale, times any extra
// scale of the caller). Draw calls return false when they drew nothing, so that the caller
// can draw its fallback.
class ArtImage
{
public:
    struct Slot
    {
        const void* data = nullptr; // inside the bundle, not owned
        int size = 0;
        mutable juce::Image image; // null until decoded
    };

    // Registers the bytes of one density (1..3); anything else is ignored.
    void addResource (int scale, const void* data, int size);

    // The image of one density (1..3), decoded on first use; invalid when it cannot be.
    const juce::Image& decode (int scale) const;

    // The image of one density as decode would give it, decoded elsewhere (on another thread) from this
    // density's bytes: kept unless the density is decoded already, and the one kept returned, so that a
    // layer's pixels are held once however many hands decoded them. Invalid images are not kept.
    const juce::Image& adopt (int scale, const juce::Image& decoded) const;

    // Encoded art bytes decoded as the layers' images are: into pages of their own (PageMemory.h), which
    // go back to the system as soon as the last image holding them is dropped.
    static juce::Image decodeBytes (const void* data, size_t size);

    // The image to draw at a pixel scale: the smallest density that covers it, else the
    // nearest one, larger first. Invalid when the layer has no art or it does not decode.
    const juce::Image& forScale (float pixelScale) const;

    // The density forScale would use, or 0 when the layer has no art.
    int densityFor (float pixelScale) const;

    // Width (x) and height (y) in 1x pixels; 0 x 0 without art.
    juce::Point<int> designSize() const;

    bool draw (juce::Graphics& g, juce::Rectangle<float> area, float pixelScale,
               juce::RectanglePlacement placement) const;

    // Draws one frame of a horizontal film strip of `frames` equal frames, stretched over area.
    bool drawFrame (juce::Graphics& g, juce::Rectangle<float> area, float pixelScale, int frame, int frames) const;

    // Draws the image scaled to the area's width and rotated by angle (radians) about its centre.
    bool drawRotated (juce::Graphics& g, juce::Rectangle<float> area, float pixelScale, float angle) const;

    // Drops every decoded image, keeping the encoded bytes; returns the bytes freed.
    std::int64_t releaseDecoded() const;
    // The bytes of the decoded images' pixels.
    std::int64_t decodedBytes() const;

    // The largest density registered; 0 means no art.
    int getMaxScale() const noexcept { return maxScale; }
    bool hasArt() const noexcept { return maxScale > 0; }

    const Slot& slot (int scale) const { return slots[(size_t) juce::jlimit (0, 3, scale)]; }

private:
    std::array<Slot, 4> slots; // indexed by density; 0 unused
    int maxScale = 0;
};

} // namespace zq
