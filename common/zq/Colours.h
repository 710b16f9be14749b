#pragma once

#include <juce_graphics/juce_graphics.h>

// The toolkit palette: one warm dark scheme shared by every widget and product editor.
namespace zq::colours
{
extern const juce::Colour background;
extern const juce::Colour panel;
extern const juce::Colour outline;
extern const juce::Colour text;
extern const juce::Colour textDim;
extern const juce::Colour accent;
extern const juce::Colour accentSoft;
extern const juce::Colour good;
extern const juce::Colour warn;
} // namespace zq::colours
