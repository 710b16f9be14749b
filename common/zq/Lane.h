#pragma once

#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

#include "Colours.h"

namespace zq
{
struct Skin;

// A horizontal bar showing a value from 0 to 1, with up to four vertical marks.
class Lane : public juce::Component
{
public:
    struct Mark
    {
        float pos = 0.0f;
        juce::Colour colour { 0x00000000 };
        juce::String label;
        bool on = false;
    };

    static constexpr int numMarks = 4;

    explicit Lane (const juce::String& title);

    // Changes below 0.002 without a text are ignored; a text also becomes the spoken reading.
    void setValue (float newValue, const juce::String& text);
    void setMark (int index, float pos, juce::Colour colour, const juce::String& label);
    void clearMarks();

    float getValue() const noexcept { return value; }
    const Mark& getMark (int index) const { return marks[(size_t) index]; }

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // Geometry within given bounds: the inner area (empty when there is no room), the bar and a mark line.
    static juce::Rectangle<float> innerArea (juce::Rectangle<float> bounds);
    static juce::Rectangle<float> barArea (juce::Rectangle<float> bounds, float value, bool centred);
    static juce::Rectangle<float> markArea (juce::Rectangle<float> bounds, float pos);

    // Owners that change these repaint themselves.
    const Skin* skin = nullptr;
    bool centred = false;
    juce::Colour fill = colours::accent;

private:
    float value = 0.0f;
    std::array<Mark, numMarks> marks {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lane)
};
} // namespace zq
