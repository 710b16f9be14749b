#include "PluginEditor.h"
#include "PluginProcessor.h"

VuskEditor::VuskEditor (VuskProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    knob.setTitle ("Vusk");
    knob.setDoubleClickReturnValue (true, 35.0);
    addAndMakeVisible (knob);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts, "vusk", knob);
    setResizable (true, true);
    setResizeLimits (560, 420, 6000, 6000);
    setSize (560, 420);
}

VuskEditor::~VuskEditor() = default;

void VuskEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1f1d1b));
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (24.0f, juce::Font::bold));
    g.drawText ("Vusk", getLocalBounds().removeFromTop (60), juce::Justification::centred);
}

void VuskEditor::resized()
{
    knob.setBounds (getLocalBounds().withSizeKeepingCentre (200, 230));
}
