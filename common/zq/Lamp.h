#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zq
{
struct Skin;

// A four-state status lamp, drawn from "lamp" frames or as a glowing dot.
class Lamp : public juce::Component
{
public:
    enum State : int
    {
        off = 0,
        warn = 1,
        good = 2,
        accent = 3
    };

    explicit Lamp (const juce::String& title);

    // An empty text is spoken as "off".
    void setState (State newState, const juce::String& text);
    State getState() const noexcept { return state; }

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // Vector colour of a state; values outside the enumeration draw like accent.
    static juce::Colour colourFor (State);
    // Art frame of a state for a strip of the given frame count.
    static int frameFor (State, int frames);
    // Where the vector lamp's body and glow go within given bounds.
    static juce::Rectangle<float> bodyArea (juce::Rectangle<float> bounds);
    static juce::Rectangle<float> glowArea (juce::Rectangle<float> bounds);
    static float rimThickness (juce::Rectangle<float> bounds);

    const Skin* skin = nullptr;

private:
    State state = off;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lamp)
};
} // namespace zq
