#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zq
{
struct Skin;

// A small readout box showing one value, framed by bezel art or drawn; screen readers hear its
// description, which carries the reading.
class ValueWindow : public juce::Component
{
public:
    explicit ValueWindow (const juce::String& title);

    // An empty spoken text speaks the shown one.
    void setText (const juce::String& shown, const juce::String& spoken = {});
    void setDimmed (bool shouldBeDimmed);

    const juce::String& getText() const noexcept { return text; }
    bool isDimmed() const noexcept { return dimmed; }

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    const Skin* skin = nullptr;

private:
    juce::String text;
    float textHeightFraction = 0.62f;
    bool dimmed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueWindow)
};

// The frame of a readout (value window, lane well): bezel art when the skin has it, nothing over
// panel art, else a dark rounded box with an outline.
void drawReadoutFrame (juce::Graphics&, const Skin* skin, juce::Rectangle<float> bounds, float pixelScale,
                       float cornerSize);

// Gives a read-out its new spoken reading: the description, a value-changed event for screen
// readers that are listening, and a repaint.
void announceReading (juce::Component&, const juce::String& description);
} // namespace zq
