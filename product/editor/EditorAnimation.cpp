// Face animation: the per-tick state machine and its repaint regions. (Being built.)
#include "PluginEditor.h"

void VuskEditor::tickFace (float) {}

void VuskEditor::repaintDesign (juce::Rectangle<float>) {}

juce::Rectangle<int> VuskEditor::getClownArea() const { return {}; }

void VuskEditor::stressForTool()
{
    animTimer.stopTimer();
}

VuskEditor::BandHit VuskEditor::stepBand (Band&, float, float, bool, bool, float, double)
{
    return {};
}
