// Scene painting: the layer stack, its primitives and the transforms. (Being built.)
#include "PluginEditor.h"

juce::Rectangle<float> VuskEditor::rect (const juce::String& key) const
{
    return skin.manifest.rect (key, {});
}

juce::Point<float> VuskEditor::point (const juce::String& key) const
{
    return rect (key).getPosition();
}

void VuskEditor::paint (juce::Graphics& g)
{
    zq::EditorBase::paint (g);
    if (! hasFace())
        paintBricks (g, wallsArea);
}

int VuskEditor::densityLevel (float) { return 1; }
juce::String VuskEditor::roomName (int) { return {}; }
juce::String VuskEditor::poseName (int) { return {}; }
juce::AffineTransform VuskEditor::dialTransform (float) const { return {}; }
juce::AffineTransform VuskEditor::squashTransform (float) const { return {}; }
juce::AffineTransform VuskEditor::bounceTransform (float) const { return {}; }
juce::AffineTransform VuskEditor::legTransform (float) const { return {}; }
juce::AffineTransform VuskEditor::sweatTransform (float) const { return {}; }
juce::AffineTransform VuskEditor::rippleTransform (float) const { return {}; }
juce::AffineTransform VuskEditor::micTransform (int, float) const { return {}; }
float VuskEditor::micState (const char*) const { return 0.0f; }

void VuskEditor::drawLayer (juce::Graphics&, const juce::String&, juce::Rectangle<float>, juce::AffineTransform,
                            float) const
{
}

void VuskEditor::drawLayer (juce::Graphics&, const juce::String&, juce::AffineTransform, float) const {}

void VuskEditor::drawMasked (juce::Graphics&, const juce::String&, juce::Rectangle<float>, juce::Rectangle<float>,
                             const juce::Image&, juce::AffineTransform) const
{
}

void VuskEditor::drawState (juce::Graphics&, const std::function<juce::String (int)>&, juce::Rectangle<float>,
                            juce::Rectangle<float>, const juce::Image&, const juce::Image&, juce::AffineTransform) const
{
}
