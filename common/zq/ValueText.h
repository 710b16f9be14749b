#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zq
{
struct Skin;

// Draws a short value with the skin's glyph sheet, or with the body font when there is none.
// Returns the width used.
float drawValueText (juce::Graphics& g, const Skin& skin, const juce::String& text, juce::Rectangle<float> area,
                     juce::Justification justification, float pixelScale, juce::Colour colour);
} // namespace zq
