#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ValueWindow.h"

namespace zq
{
struct Skin;

// A rotary control bound to one parameter, with its name above and a value window shown on hover
// when drawn from art. Without art it is a vector knob with an editable text box below.
class Knob : public juce::Component
{
public:
    Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& title);
    ~Knob() override;

    void setSkin (const Skin* newSkin, const juce::String& artName);
    bool artMode() const;
    void setNameVisible (bool shouldBeVisible);
    void setValueWindowEnabled (bool shouldBeEnabled);
    void updateValueText();

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void resized() override;

    // Moves a start angle below zero up by whole turns, the end with it; ranges that are not finite
    // give the fallback.
    static juce::Range<float> wrapAngles (juce::Range<float> angles, juce::Range<float> fallback);
    // Where the value window sits within the slider's area.
    static juce::Rectangle<int> valueWindowArea (juce::Rectangle<int> sliderArea);

    juce::Slider slider;
    juce::Label nameLabel;
    ValueWindow valueWindow { "Value" };

    bool isValueWindowActive() const noexcept { return valueWindowActive; }

private:
    void showTextBox (bool shouldShow);

    const Skin* skin = nullptr;
    bool valueWindowActive = false;
    bool valueWindowEnabled = true;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace zq
