#include "ValueText.h"

#include "ArtImage.h"
#include "LookAndFeel.h"
#include "Skin.h"

namespace zq
{
namespace
{
float drawWithFont (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                    juce::Justification justification, juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (LookAndFeel::bodyFont (area.getHeight()));
    g.drawText (text, area, justification, false);
    return area.getWidth();
}
} // namespace

float drawValueText (juce::Graphics& g, const Skin& skin, const juce::String& text, juce::Rectangle<float> area,
                     juce::Justification justification, float pixelScale, juce::Colour colour)
{
    if (skin.glyphs == nullptr || text.isEmpty())
        return drawWithFont (g, text, area, justification, colour);

    const auto order = skin.manifest.glyphOrder ("0123456789.-+ ");
    const auto& sheet = skin.glyphs->forScale (pixelScale);
    if (! sheet.isValid() || order.isEmpty())
        return drawWithFont (g, text, area, justification, colour);

    const int cellWidth = sheet.getWidth() / order.length();
    const int cellHeight = sheet.getHeight();
    if (cellWidth <= 0 || cellHeight <= 0)
        return drawWithFont (g, text, area, justification, colour);

    const float advance = area.getHeight() / (float) cellHeight * (float) cellWidth;
    const float total = advance * (float) text.length();

    float x = area.getX();
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = area.getX() + (area.getWidth() - total) * 0.5f;
    else if (justification.testFlags (juce::Justification::right))
        x = area.getRight() - total;

    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    for (auto t = text.getCharPointer(); ! t.isEmpty(); ++t)
    {
        const auto c = *t;
        auto i = order.indexOfChar (c);
        if (i < 0)
            i = order.indexOfChar (juce::CharacterFunctions::toUpperCase (c));

        if (i >= 0)
            g.drawImage (sheet.getClippedImage ({ i * cellWidth, 0, cellWidth, cellHeight }),
                         { x, area.getY(), advance, area.getHeight() }, juce::RectanglePlacement::stretchToFit);

        x += advance;
    }

    return total;
}
} // namespace zq
