// Our blit into the software renderer's frame against JUCE's own drawImageTransformed into an identical
// frame, byte for byte: ARGB and RGB pixels on either side, faded, under a clip that is a rectangle, a
// rectangle list with holes or an edge table with fractional edges, partly outside the clip and the
// frame, at pixel scales of 1, 1.25 and 2; and it takes exactly the placements JUCE blits plainly.
#include "EditorFrameBlit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

namespace
{
constexpr float nudge = 1.0f / 64.0f;

// Pixels of every kind: clear, partly clear, opaque, and a few whose channels exceed their alpha, which
// JUCE's blend holds at 255.
juce::Image randomPixels (juce::Image::PixelFormat format, int width, int height, int seed)
{
    juce::Image image (format, width, height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    juce::Random random (seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            auto* p = data.getPixelPointer (x, y);
            if (format == juce::Image::RGB)
            {
                for (int c = 0; c < 3; ++c)
                    p[c] = (juce::uint8) random.nextInt (256);
                continue;
            }
            const auto kind = random.nextInt (8);
            const auto alpha = kind < 2 ? 0 : kind == 2 ? 255 : random.nextInt (256);
            for (int c = 0; c < 3; ++c)
                p[c] = (juce::uint8) (kind == 7 ? random.nextInt (256) : random.nextInt (alpha + 1));
            p[juce::PixelARGB::indexA] = (juce::uint8) alpha;
        }
    return image;
}

enum class Clip
{
    rectangle,
    holes,
    fractional
};

const char* nameOf (Clip clip)
{
    return clip == Clip::rectangle ? "rectangle" : clip == Clip::holes ? "holes" : "fractional";
}

void reduceClip (juce::Graphics& g, Clip clip)
{
    if (clip == Clip::rectangle)
    {
        g.reduceClipRegion (juce::Rectangle<int> (13, 9, 110, 81));
    }
    else if (clip == Clip::holes)
    {
        juce::RectangleList<int> list (juce::Rectangle<int> (5, 4, 150, 110));
        list.subtract ({ 40, 30, 20, 50 });
        list.subtract ({ 90, 0, 7, 200 });
        g.reduceClipRegion (list);
    }
    else
    {
        // Bands of a layer's shown runs, as the cache clips a blit, with edges between device pixels.
        juce::Path bands;
        bands.addRectangle (10.25f, 6.5f, 60.5f, 40.75f);
        bands.addRectangle (70.75f, 6.5f, 60.0f, 40.75f);
        bands.addRectangle (20.5f, 47.25f, 100.3f, 60.6f);
        g.reduceClipRegion (bands);
    }
}

// A frame of random pixels with the source drawn into it at a device position plus an offset, by
// JUCE or by our blit; handled says whether ours took it.
juce::Image drawnInto (juce::Image::PixelFormat frameFormat, float pixelScale,
                       const std::function<void (juce::Graphics&)>& clip, const juce::Image& source,
                       juce::Point<float> at, float opacity, bool ours, bool& handled,
                       juce::Graphics::ResamplingQuality quality = juce::Graphics::mediumResamplingQuality)
{
    auto frame = randomPixels (frameFormat, 200, 150, 3);
    juce::Graphics g (frame);
    g.addTransform (juce::AffineTransform::scale (pixelScale));
    clip (g);
    g.setOpacity (opacity);
    g.setImageResamplingQuality (quality);
    const auto placed = juce::AffineTransform::translation (at).scaled (1.0f / pixelScale);
    handled = false;
    if (ours)
        handled = FrameBlit::draw (g, source, placed);
    else
        g.drawImageTransformed (source, placed);
    return frame;
}

// The first pixel whose bytes differ, or none.
std::optional<juce::Point<int>> firstDifference (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < da.height; ++y)
        for (int x = 0; x < da.width; ++x)
            if (std::memcmp (da.getPixelPointer (x, y), db.getPixelPointer (x, y), (size_t) da.pixelStride) != 0)
                return juce::Point<int> { x, y };
    return std::nullopt;
}

juce::String pixelText (const juce::Image& image, juce::Point<int> p)
{
    return juce::String::toHexString (image.getPixelAt (p.x, p.y).getARGB());
}
} // namespace

TEST (FrameBlit, DrawsTheSameBytesAsJuceOverEveryFormatOpacityClipAndPixelScale)
{
    using Format = juce::Image::PixelFormat;
    // Held layers are parts of larger images, so rows are read at a stride of their own.
    const juce::Image sources[] = {
        randomPixels (juce::Image::ARGB, 150, 110, 5).getClippedImage ({ 7, 5, 120, 90 }),
        randomPixels (juce::Image::RGB, 150, 110, 6).getClippedImage ({ 9, 3, 121, 91 }),
    };
    // An opacity of 0.996 comes to a level of 254, at which a run is drawn whole but a pixel alone is not.
    // Inside, across the frame's left and lower edges, across its upper and right ones.
    const juce::Point<int> positions[] = { { 20, 15 }, { -30, 80 }, { 100, -20 } };

    for (const auto frameFormat : { Format::ARGB, Format::RGB })
        for (const auto& source : sources)
            for (const auto opacity : { 1.0f, 0.999f, 0.996f, 0.55f, 0.01f })
                for (const auto clip : { Clip::rectangle, Clip::holes, Clip::fractional })
                    for (const auto pixelScale : { 1.0f, 1.25f, 2.0f })
                        for (const auto at : positions)
                        {
                            SCOPED_TRACE (juce::String ("frame ") + (frameFormat == Format::RGB ? "RGB" : "ARGB")
                                          + ", source " + (source.getFormat() == Format::RGB ? "RGB" : "ARGB")
                                          + ", opacity " + juce::String (opacity) + ", clip " + nameOf (clip)
                                          + ", pixel scale " + juce::String (pixelScale) + ", at " + at.toString());
                            const auto clipping = [clip] (juce::Graphics& g) { reduceClip (g, clip); };
                            const auto where = at.toFloat() + juce::Point<float> (nudge, nudge);
                            bool handled = false;
                            const auto theirs =
                                drawnInto (frameFormat, pixelScale, clipping, source, where, opacity, false, handled);
                            const auto ours =
                                drawnInto (frameFormat, pixelScale, clipping, source, where, opacity, true, handled);
                            EXPECT_TRUE (handled);
                            EXPECT_TRUE (firstDifference (theirs, randomPixels (frameFormat, 200, 150, 3)))
                                << "JUCE drew nothing: the case shows nothing";
                            if (const auto p = firstDifference (theirs, ours))
                                ADD_FAILURE() << "pixel " << p->toString() << ": JUCE " << pixelText (theirs, *p)
                                              << ", ours " << pixelText (ours, *p);
                        }
}

TEST (FrameBlit, TakesExactlyThePlacementsJuceBlitsPlainlyAndDrawsNothingElse)
{
    // A device position's fraction decides between JUCE's plain blit and its resampler: below an eighth
    // of a pixel, and only that way, it is a blit; at low quality any fraction is, rounded.
    struct Placement
    {
        float fraction;
        float pixelScale;
        juce::Graphics::ResamplingQuality quality;
        bool blitted;
    };
    constexpr auto medium = juce::Graphics::mediumResamplingQuality;
    constexpr auto low = juce::Graphics::lowResamplingQuality;
    const Placement placements[] = {
        { nudge, 1.0f, medium, true },   { 0.1f, 1.0f, medium, true },   { 0.124f, 2.0f, medium, true },
        { 0.125f, 1.0f, medium, false }, { 0.5f, 2.0f, medium, false },  { 0.9f, 1.0f, medium, false },
        { -nudge, 1.0f, medium, false }, { -0.1f, 2.0f, medium, false }, { 0.6f, 1.0f, low, true },
        { -0.6f, 2.0f, low, true },      { 0.45f, 1.0f, low, true },
    };
    const auto source = randomPixels (juce::Image::ARGB, 90, 70, 8);
    const auto clipping = [] (juce::Graphics& g) { reduceClip (g, Clip::fractional); };
    for (const auto& p : placements)
    {
        SCOPED_TRACE (juce::String ("fraction ") + juce::String (p.fraction) + ", pixel scale "
                      + juce::String (p.pixelScale) + (p.quality == low ? ", low quality" : ""));
        const juce::Point<float> at (40.0f + p.fraction, 30.0f + p.fraction);
        bool handled = false;
        const auto theirs =
            drawnInto (juce::Image::ARGB, p.pixelScale, clipping, source, at, 0.55f, false, handled, p.quality);
        const auto ours =
            drawnInto (juce::Image::ARGB, p.pixelScale, clipping, source, at, 0.55f, true, handled, p.quality);
        EXPECT_EQ (handled, p.blitted);
        // Declined, it has drawn nothing; taken, it has drawn what JUCE does.
        const auto expected = handled ? theirs : randomPixels (juce::Image::ARGB, 200, 150, 3);
        if (const auto d = firstDifference (expected, ours))
            ADD_FAILURE() << "pixel " << d->toString() << ": expected " << pixelText (expected, *d) << ", ours "
                          << pixelText (ours, *d);
    }

    // A stretch, and anything drawn inside a transparency layer, stay JUCE's.
    const auto untouched = [&] (const std::function<void (juce::Graphics&)>& prepare, const juce::AffineTransform& t)
    {
        auto frame = randomPixels (juce::Image::ARGB, 200, 150, 3);
        juce::Graphics g (frame);
        prepare (g);
        EXPECT_FALSE (FrameBlit::draw (g, source, t));
        EXPECT_FALSE (firstDifference (frame, randomPixels (juce::Image::ARGB, 200, 150, 3)));
    };
    untouched ([] (juce::Graphics&) {}, juce::AffineTransform::scale (1.5f).translated (10.0f, 10.0f));
    untouched ([] (juce::Graphics& g) { g.beginTransparencyLayer (0.8f); },
               juce::AffineTransform::translation (10.0f + nudge, 10.0f + nudge));

    // Where JUCE draws nothing, neither does it, and it says the blit is done.
    auto frame = randomPixels (juce::Image::ARGB, 200, 150, 3);
    {
        juce::Graphics g (frame);
        g.reduceClipRegion (juce::Rectangle<int> (0, 0, 10, 10));
        EXPECT_TRUE (FrameBlit::draw (g, source, juce::AffineTransform::translation (50.0f + nudge, 50.0f)));
        g.setOpacity (0.0f);
        EXPECT_TRUE (FrameBlit::draw (g, source, juce::AffineTransform::translation (nudge, nudge)));
    }
    EXPECT_FALSE (firstDifference (frame, randomPixels (juce::Image::ARGB, 200, 150, 3)));
}
