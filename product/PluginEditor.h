#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class VuskProcessor;

// A plain knob on "vusk" until the scene editor stands on the toolkit.
class VuskEditor : public juce::AudioProcessorEditor
{
public:
    explicit VuskEditor (VuskProcessor&);
    ~VuskEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    VuskProcessor& processor;
    juce::Slider knob { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow };
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuskEditor)
};
