#include "EditorBase.h"

#include "ArtImage.h"
#include "ArtStore.h"
#include "Colours.h"

#include <cmath>

namespace zq
{
juce::Rectangle<float> EditorBase::LogoBadge::logoArea (juce::Rectangle<float> bounds, bool down)
{
    if (! down)
        return bounds;
    // The width's share on every side, so the press shrinks the badge evenly.
    return bounds.reduced (0.04f * bounds.getWidth());
}

void EditorBase::LogoBadge::drawLogo (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    // The badge is repainted with whatever moves behind it. At a whole pixel scale it sits on whole device
    // pixels, so the logo resampled once into an image of its own gives the pixels it would draw in place.
    auto& context = g.getInternalContext();
    const auto scale = context.getPhysicalPixelScaleFactor();
    if (! (scale >= 1.0f) || scale != std::floor (scale) || scale > 8.0f
        || dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context) == nullptr)
    {
        g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
        return;
    }

    if (! held.isValid() || heldFrom != image.getPixelData() || heldArea != area || heldScale != scale)
    {
        const auto size = getLocalBounds() * (int) scale;
        held = juce::Image (juce::Image::ARGB, juce::jmax (1, size.getWidth()), juce::jmax (1, size.getHeight()), true,
                            juce::SoftwareImageType());
        juce::Graphics hg (held);
        hg.addTransform (juce::AffineTransform::scale (scale));
        hg.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
        heldFrom = image.getPixelData();
        heldArea = area;
        heldScale = scale;
    }
    // A nudge past the whole device pixel, so the float product of the scales still reads as a plain blit.
    constexpr float nudge = 1.0f / 64.0f;
    g.drawImageTransformed (held, juce::AffineTransform::translation (nudge, nudge).scaled (1.0f / scale));
}

void EditorBase::LogoBadge::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                         bool shouldDrawButtonAsDown)
{
    if (skin == nullptr || skin->store == nullptr)
        return;
    const auto* art = skin->store->find ("logo");
    if (art == nullptr)
        return;

    const auto a = logoArea (getLocalBounds().toFloat(), shouldDrawButtonAsDown);
    const auto p = skin->pixelScale (g);

    if (! a.isEmpty())
        if (const auto& image = art->forScale (p); image.isValid())
            drawLogo (g, image, a);

    if (shouldDrawButtonAsHighlighted && ! shouldDrawButtonAsDown)
    {
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillEllipse (a);
    }

    if (hasKeyboardFocus (false))
    {
        g.setColour (colours::accent);
        g.drawEllipse (a.reduced (1.0f), 1.5f);
    }
}
} // namespace zq
