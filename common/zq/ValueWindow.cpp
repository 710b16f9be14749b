#include "ValueWindow.h"

#include "ArtImage.h"
#include "Colours.h"
#include "Skin.h"
#include "ValueText.h"

namespace zq
{
ValueWindow::ValueWindow (const juce::String& title)
{
    setTitle (title);
    setInterceptsMouseClicks (true, false);
}

void ValueWindow::setText (const juce::String& shown, const juce::String& spoken)
{
    const auto description = getTitle() + ": " + (spoken.isNotEmpty() ? spoken : shown);
    if (shown == text && description == getDescription())
        return;

    text = shown;
    announceReading (*this, description);
}

void ValueWindow::setDimmed (bool shouldBeDimmed)
{
    if (dimmed == shouldBeDimmed)
        return;
    dimmed = shouldBeDimmed;
    repaint();
}

void ValueWindow::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const float pixelScale =
        g.getInternalContext().getPhysicalPixelScaleFactor() * (skin != nullptr ? skin->scale : 1.0f);

    drawReadoutFrame (g, skin, b, pixelScale, 4.0f);

    if (text.isEmpty())
        return;

    const auto v = (1.0f - textHeightFraction) * b.getHeight() * 0.5f;
    const auto u = 0.06f * b.getWidth();
    const juce::Rectangle<float> area (b.getX() + u, b.getY() + v, juce::jmax (0.0f, b.getWidth() - 2.0f * u),
                                       juce::jmax (0.0f, b.getHeight() - 2.0f * v));
    static const Skin noSkin {};
    drawValueText (g, skin != nullptr ? *skin : noSkin, text, area, juce::Justification::centred, pixelScale,
                   dimmed ? colours::textDim : colours::text);
}

void drawReadoutFrame (juce::Graphics& g, const Skin* skin, juce::Rectangle<float> b, float pixelScale,
                       float cornerSize)
{
    if (skin != nullptr && skin->bezel != nullptr && ! b.isEmpty())
    {
        if (const auto& bezel = skin->bezel->forScale (pixelScale); bezel.isValid())
        {
            g.drawImage (bezel, b, juce::RectanglePlacement::stretchToFit);
            return;
        }
    }

    if (skin != nullptr && skin->panel != nullptr)
        return;

    g.setColour (colours::background.darker (0.4f));
    g.fillRoundedRectangle (b, cornerSize);
    g.setColour (colours::outline);
    g.drawRoundedRectangle ({ b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f),
                              juce::jmax (0.0f, b.getHeight() - 1.0f) },
                            cornerSize, 1.0f);
}

void announceReading (juce::Component& c, const juce::String& description)
{
    c.setDescription (description);
    if (auto* handler = c.getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
    c.repaint();
}

std::unique_ptr<juce::AccessibilityHandler> ValueWindow::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}
} // namespace zq
