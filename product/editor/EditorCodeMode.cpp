// Code mode: the slate knob, the gain-reduction lamp and the brick wall. (Being built.)
#include "PluginEditor.h"
#include "PluginProcessor.h"

const juce::Rectangle<float> VuskEditor::knobRect { 155.0f, 92.0f, 250.0f, 250.0f };
const juce::Rectangle<float> VuskEditor::lampRect { 268.0f, 50.0f, 24.0f, 24.0f };
const juce::Rectangle<float> VuskEditor::wallRect { 0.0f, 372.0f, 504.0f, 48.0f };

const juce::Colour VuskEditor::slate { 0xff6f8595 };
const juce::Colour VuskEditor::slateSoft { 0xff3a454e };
const juce::Colour VuskEditor::slateLit { 0xffb8d2e4 };
const juce::Colour VuskEditor::brick { 0xff4d4f55 };
const juce::Colour VuskEditor::mortar { 0xff24221f };

const juce::String VuskEditor::lampHelpText {
    "Glows brighter the harder Vusk is pressing the room down. Dark means no gain reduction."
};

void VuskEditor::SlateLook::drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&)
{
}

VuskEditor::GrLamp::GrLamp()
{
    setTitle ("Gain reduction");
    setDescription ("Gain reduction: none");
    setHelpText (lampHelpText);
    setInterceptsMouseClicks (false, false);
}

void VuskEditor::GrLamp::setLevel (float, float) {}

void VuskEditor::GrLamp::paint (juce::Graphics&) {}

std::unique_ptr<juce::AccessibilityHandler> VuskEditor::GrLamp::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}

void VuskEditor::tickCode (float) {}

void VuskEditor::paintBricks (juce::Graphics&, juce::Rectangle<float>) const {}
