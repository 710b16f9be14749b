#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <ZQArt.h>

const juce::Rectangle<float> VuskEditor::knobRect { 155.0f, 92.0f, 250.0f, 250.0f };

const juce::String VuskEditor::knobHelpText {
    "How hard the room is pushed. Low: held down, peaks caught. Middle: a heavy 20:1 with the fast attack. "
    "High: past the panel -- the room crushed on the hit and breathing back up after it. The loudness stays "
    "the same all the way round. Double-click to reset."
};

zq::ArtSource VuskEditor::artSource()
{
    return { ZQArt::namedResourceList, ZQArt::namedResourceListSize, &ZQArt::getNamedResource };
}

VuskEditor::VuskEditor (VuskProcessor& p)
    : zq::EditorBase (p, artSource(), 560, 420), processorRef (p), codeKnob (p.apvts, "vusk", "Vusk")
{
    codeKnob.slider.setHelpText (knobHelpText);

    // The help text promises a reset to the parameter's default.
    if (auto* parameter = processorRef.apvts.getParameter ("vusk"))
        codeKnob.slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));

    addAndMakeVisible (codeKnob);
    setDefaultSize();
}

VuskEditor::~VuskEditor() = default;

void VuskEditor::layoutContent (juce::Rectangle<int>)
{
    codeKnob.setBounds (place ("knob", knobRect));
}

// Defined on the editor's side so that the processor needs no editor header.
juce::AudioProcessorEditor* VuskProcessor::createEditor()
{
    return new VuskEditor (*this);
}
