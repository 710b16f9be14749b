#include "Lamp.h"

#include "ArtImage.h"
#include "Colours.h"
#include "Skin.h"
#include "ValueWindow.h"

namespace zq
{
Lamp::Lamp (const juce::String& title)
{
    setTitle (title);
    setDescription (title + ": off");
    setInterceptsMouseClicks (false, false);
}

void Lamp::setState (State newState, const juce::String& text)
{
    const auto description = getTitle() + ": " + (text.isNotEmpty() ? text : juce::String ("off"));
    if (newState == state && description == getDescription())
        return;

    state = newState;
    announceReading (*this, description);
}

juce::Colour Lamp::colourFor (State s)
{
    switch (s)
    {
        case off: return colours::outline;
        case warn: return colours::warn;
        case good: return colours::good;
        case accent:
        default: return colours::accent;
    }
}

int Lamp::frameFor (State s, int frames)
{
    const int k = (s == off || s == warn || s == good) ? (int) s : 3;
    return juce::jmax (0, juce::jmin (k, frames - 1));
}

juce::Rectangle<float> Lamp::bodyArea (juce::Rectangle<float> bounds)
{
    const auto dm = juce::jmin (bounds.getWidth(), bounds.getHeight());
    return bounds.withSizeKeepingCentre (dm, dm).reduced (0.12f * dm);
}

juce::Rectangle<float> Lamp::glowArea (juce::Rectangle<float> bounds)
{
    return bodyArea (bounds).expanded (0.14f * juce::jmin (bounds.getWidth(), bounds.getHeight()));
}

float Lamp::rimThickness (juce::Rectangle<float> bounds)
{
    return juce::jmax (0.06f * juce::jmin (bounds.getWidth(), bounds.getHeight()), 1.0f);
}

void Lamp::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();

    if (skin != nullptr && skin->lamp != nullptr)
    {
        const auto frames = skin->manifest.frames ("lamp", 3);
        if (skin->lamp->drawFrame (g, b, skin->pixelScale (g), frameFor (state, frames), frames))
            return;
    }

    const auto c = colourFor (state);
    const auto body = bodyArea (b);

    g.setColour (c);
    g.fillEllipse (body);

    if (state != off)
    {
        g.setColour (c.withAlpha (0.25f));
        g.fillEllipse (glowArea (b));
    }

    g.setColour (colours::background.withAlpha (0.6f));
    g.drawEllipse (body, rimThickness (b));
}

std::unique_ptr<juce::AccessibilityHandler> Lamp::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}
} // namespace zq
