#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ArtButton.h"

namespace zq
{
struct Skin;

// One radio art button per value of a choice parameter, kept in step with it.
class ButtonGroup : public juce::Component
{
public:
    ButtonGroup (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& title);
    ~ButtonGroup() override;

    void showParameterValue (float value);
    void setVertical (bool shouldBeVertical);
    void setSkin (const Skin* newSkin);
    void setHelpText (const juce::String& text);

    void resized() override;

    int getNumButtons() const noexcept { return buttons.size(); }
    ArtButton* getButton (int index) const noexcept { return buttons[index]; }

private:
    juce::RangedAudioParameter* param = nullptr;
    juce::OwnedArray<ArtButton> buttons;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool vertical = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonGroup)
};
} // namespace zq
