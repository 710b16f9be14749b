#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zq
{
struct Skin;

// A text button drawn from the "button" strip, its caption from the "words" strip or in value text.
class ArtButton : public juce::TextButton
{
public:
    explicit ArtButton (const juce::String& name);

    void setLetteringFrame (int frame, int frames);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // The area the text caption goes in.
    static juce::Rectangle<float> captionArea (juce::Rectangle<float> bounds);

    const Skin* skin = nullptr;

private:
    int letteringFrame = -1;
    int letteringFrames = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArtButton)
};
} // namespace zq
