#include "ArtImage.h"

#include <cmath>

namespace zq
{

namespace
{
const juce::Image& nothing()
{
    static const juce::Image none;
    return none;
}

// The smallest density that covers the pixel scale, within 1..3. The small margin keeps
// scales that are 1x or 2x give or take float noise on the lower density.
int wantedDensity (float pixelScale) noexcept
{
    const float wanted = std::ceil (pixelScale - 0.001f);

    if (! (wanted > 1.0f)) // NaN too
        return 1;

    return wanted >= 3.0f ? 3 : (int) wanted;
}
} // namespace

void ArtImage::addResource (int scale, const void* data, int size)
{
    if (scale < 1 || scale > 3 || data == nullptr || size <= 0)
        return;

    auto& s = slots[(size_t) scale];
    s.data = data;
    s.size = size;
    s.image = {};
    maxScale = juce::jmax (maxScale, scale);
}

const juce::Image& ArtImage::decode (int scale) const
{
    if (scale < 1 || scale > 3)
        return nothing();

    auto& s = slots[(size_t) scale];

    // A failed decode stays invalid and is simply tried again next time.
    if (! s.image.isValid() && s.data != nullptr && s.size > 0)
        s.image = juce::ImageFileFormat::loadFrom (s.data, (size_t) s.size);

    return s.image;
}

int ArtImage::densityFor (float pixelScale) const
{
    if (maxScale == 0)
        return 0;

    static constexpr int order[4][3] = { { 0, 0, 0 }, { 1, 2, 3 }, { 2, 3, 1 }, { 3, 2, 1 } };

    for (int density : order[wantedDensity (pixelScale)])
        if (slots[(size_t) density].data != nullptr)
            return density;

    return 0;
}

const juce::Image& ArtImage::forScale (float pixelScale) const
{
    const int density = densityFor (pixelScale);
    return density == 0 ? nothing() : decode (density);
}

juce::Point<int> ArtImage::designSize() const
{
    if (maxScale == 0)
        return {};

    const auto& image = decode (maxScale);

    if (! image.isValid())
        return {};

    return { image.getWidth() / maxScale, image.getHeight() / maxScale };
}

bool ArtImage::draw (juce::Graphics& g, juce::Rectangle<float> area, float pixelScale,
                     juce::RectanglePlacement placement) const
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return false;

    const auto& image = forScale (pixelScale);

    if (! image.isValid())
        return false;

    g.drawImage (image, area, placement);
    return true;
}

bool ArtImage::drawFrame (juce::Graphics& g, juce::Rectangle<float> area, float pixelScale, int frame, int frames) const
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f || frames <= 0)
        return false;

    const auto& image = forScale (pixelScale);

    if (! image.isValid())
        return false;

    const int w = image.getWidth() / frames;

    if (w <= 0)
        return false;

    const int x = frame < 0 ? 0 : w * juce::jmin (frame, frames - 1);
    g.drawImage (image.getClippedImage ({ x, 0, w, image.getHeight() }), area, juce::RectanglePlacement::stretchToFit);
    return true;
}

bool ArtImage::drawRotated (juce::Graphics& g, juce::Rectangle<float> area, float pixelScale, float angle) const
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return false;

    const auto& image = forScale (pixelScale);

    if (! image.isValid() || image.getWidth() <= 0)
        return false;

    const auto w = (float) image.getWidth();
    const auto h = (float) image.getHeight();
    const float k = area.getWidth() / w;
    const auto centre = area.getCentre();

    const auto transform = juce::AffineTransform::translation (-w * 0.5f, -h * 0.5f)
                               .scaled (k)
                               .rotated (angle)
                               .translated (centre.x, centre.y);

    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (image, transform);
    return true;
}

std::int64_t ArtImage::releaseDecoded() const
{
    std::int64_t freed = 0;

    for (auto& s : slots)
    {
        if (s.image.isValid())
            freed += (std::int64_t) s.image.getWidth() * s.image.getHeight() * 4;

        s.image = {};
    }

    return freed;
}

} // namespace zq
