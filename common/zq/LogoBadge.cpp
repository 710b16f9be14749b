#include "EditorBase.h"

#include "ArtImage.h"
#include "ArtStore.h"
#include "Colours.h"

namespace zq
{
juce::Rectangle<float> EditorBase::LogoBadge::logoArea (juce::Rectangle<float> bounds, bool down)
{
    if (! down)
        return bounds;
    // The width's share on every side, so the press shrinks the badge evenly.
    return bounds.reduced (0.04f * bounds.getWidth());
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
            g.drawImage (image, a, juce::RectanglePlacement::stretchToFit);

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
