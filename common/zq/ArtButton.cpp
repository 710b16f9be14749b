#include "ArtButton.h"

#include "ArtImage.h"
#include "ArtManifest.h"
#include "ArtStore.h"
#include "Colours.h"
#include "LookAndFeel.h"
#include "Skin.h"
#include "ValueText.h"

namespace zq
{
ArtButton::ArtButton (const juce::String& name) : juce::TextButton (name)
{
    setTitle (name);
    setDescription (name);
}

void ArtButton::setLetteringFrame (int frame, int frames)
{
    letteringFrame = frame;
    letteringFrames = frames;
    repaint();
}

juce::Rectangle<float> ArtButton::captionArea (juce::Rectangle<float> b)
{
    const auto u = 0.1f * b.getWidth();
    const auto v = 0.3f * b.getHeight();
    return { b.getX() + u, b.getY() + v, juce::jmax (0.0f, b.getWidth() - 2.0f * u),
             juce::jmax (0.0f, b.getHeight() - 2.0f * v) };
}

void ArtButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (skin == nullptr || skin->button == nullptr)
    {
        juce::TextButton::paintButton (g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    const auto bounds = getLocalBounds().toFloat();
    const auto p = skin->pixelScale (g);
    const auto frames = juce::jmax (1, skin->manifest.frames ("button", 2));
    const bool on = getToggleState();
    skin->button->drawFrame (
        g, bounds, p, LookAndFeel::buttonFrame (frames, shouldDrawButtonAsDown, on, shouldDrawButtonAsHighlighted),
        frames);

    if (skin->store != nullptr && letteringFrame >= 0 && letteringFrames > 0)
    {
        if (const auto* words = skin->art ("words"))
        {
            words->drawFrame (g, bounds, p, letteringFrame, letteringFrames);
            return;
        }
    }

    drawValueText (g, *skin, getButtonText(), captionArea (bounds), juce::Justification::centred, p,
                   on ? colours::background : colours::text);
}
} // namespace zq
