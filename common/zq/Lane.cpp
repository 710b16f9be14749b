#include "Lane.h"

#include "ArtImage.h"
#include "Skin.h"
#include "ValueWindow.h"

namespace zq
{
Lane::Lane (const juce::String& title)
{
    setTitle (title);
    setInterceptsMouseClicks (true, false);
}

void Lane::setValue (float newValue, const juce::String& text)
{
    const auto c = juce::jlimit (0.0f, 1.0f, newValue);
    if (std::abs (c - value) < 0.002f && text.isEmpty())
        return;

    value = c;
    if (text.isNotEmpty())
        setDescription (getTitle() + ": " + text);
    repaint();
}

void Lane::setMark (int index, float pos, juce::Colour colour, const juce::String& label)
{
    if (index < 0 || index >= numMarks)
        return;
    marks[(size_t) index] = { juce::jlimit (0.0f, 1.0f, pos), colour, label, true };
    repaint();
}

void Lane::clearMarks()
{
    marks.fill (Mark {});
    repaint();
}

juce::Rectangle<float> Lane::innerArea (juce::Rectangle<float> b)
{
    const auto i = 0.22f * b.getHeight();
    const auto iw = b.getWidth() - 2.0f * i;
    const auto ih = b.getHeight() - 2.0f * i;
    if (iw <= 0.0f || ih <= 0.0f)
        return {};
    return { b.getX() + i, b.getY() + i, iw, ih };
}

juce::Rectangle<float> Lane::barArea (juce::Rectangle<float> b, float v, bool isCentred)
{
    const auto inner = innerArea (b);
    if (inner.isEmpty())
        return {};

    if (! isCentred)
        return inner.withWidth (juce::jmax (0.0f, v * inner.getWidth()));

    const auto cx = inner.getX() + inner.getWidth() * 0.5f;
    const auto e = (v - 0.5f) * inner.getWidth();
    return { juce::jmin (cx, cx + e), inner.getY(), std::abs (e), inner.getHeight() };
}

juce::Rectangle<float> Lane::markArea (juce::Rectangle<float> b, float pos)
{
    const auto inner = innerArea (b);
    if (inner.isEmpty())
        return {};
    return { inner.getX() + inner.getWidth() * pos - 1.0f, b.getY(), 2.0f, b.getHeight() };
}

void Lane::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();

    drawReadoutFrame (g, skin, b, skin != nullptr ? skin->pixelScale (g) : 1.0f, 3.0f);

    if (innerArea (b).isEmpty())
        return;

    g.setColour (fill);
    g.fillRect (barArea (b, value, centred));

    for (const auto& mark : marks)
    {
        if (! mark.on)
            continue;
        g.setColour (mark.colour);
        g.fillRect (markArea (b, mark.pos));
    }
}

std::unique_ptr<juce::AccessibilityHandler> Lane::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}
} // namespace zq
