// Device pixels as the render cache's parts work in them, and the images they hold them in.
#include "EditorDevicePixels.h"
#include "EditorFrameBlit.h"
#include "EditorJuceRenderer.h"

#include <cmath>

namespace DevicePixels
{
std::optional<juce::AffineTransform> deviceOf (juce::Graphics& g)
{
    const auto t = JuceRenderer::deviceTransform (g);
    if (! t || ! onlyScalesAndMoves (*t))
        return std::nullopt;
    return t->translated (-std::floor (t->mat02), -std::floor (t->mat12));
}

juce::Rectangle<int> clipOf (juce::Graphics& g, const juce::AffineTransform& device)
{
    return g.getClipBounds().toFloat().transformedBy (device).getSmallestIntegerContainer();
}

juce::Rectangle<int> areaOf (const juce::Image& image, const juce::AffineTransform& toDevice)
{
    return image.getBounds().toFloat().transformedBy (toDevice).getSmallestIntegerContainer();
}

bool onlyScalesAndMoves (const juce::AffineTransform& t)
{
    return t.mat01 == 0.0f && t.mat10 == 0.0f && t.mat00 > 0.0f && t.mat11 > 0.0f;
}

juce::AffineTransform placementOf (const juce::Image& image, juce::Rectangle<float> rect)
{
    return juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
        .getTransformToFit (image.getBounds().toFloat(), rect);
}

juce::AffineTransform placedAt (const juce::AffineTransform& device, juce::Point<int> at)
{
    // The small nudge keeps float noise in the round trip through the context's transform on the side of
    // JUCE's test for a plain blit.
    constexpr float nudge = 1.0f / 64.0f;
    return juce::AffineTransform::translation ((float) at.x + nudge, (float) at.y + nudge)
        .followedBy (device.inverted());
}

void blit (juce::Graphics& g, const juce::AffineTransform& device, const juce::Image& pixels, juce::Point<int> at,
           float opacity)
{
    juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (opacity);
    const auto placed = placedAt (device, at);
    if (! FrameBlit::draw (g, pixels, placed))
        g.drawImageTransformed (pixels, placed);
}

juce::Image newImage (juce::Image::PixelFormat format, int width, int height)
{
    // New pages are clear already.
    return { format, width, height, false, zq::PagedImageType (true) };
}

size_t bytesOf (const juce::Image& image)
{
    if (! image.isValid())
        return 0;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    return (size_t) data.lineStride * (size_t) data.height;
}

bool ScratchImage::makeRoom (juce::Image::PixelFormat format, int width, int height)
{
    if (pixels.getWidth() >= width && pixels.getHeight() >= height)
        return false;
    pixels = newImage (format, juce::jmax (width, pixels.getWidth()), juce::jmax (height, pixels.getHeight()));
    return true;
}
} // namespace DevicePixels
