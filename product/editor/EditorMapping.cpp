// Design space to editor pixels, the room state for a knob value and the dial angle.
#include "PluginEditor.h"
#include "PluginProcessor.h"

const float VuskEditor::stateValues[6] = { 0.0f, 20.0f, 35.0f, 50.0f, 75.0f, 100.0f };

juce::AffineTransform VuskEditor::designToScreen() const
{
    const auto area = getDesignArea();
    return juce::AffineTransform::scale (getUiScale()).translated ((float) area.getX(), (float) area.getY());
}

int VuskEditor::stateFor (float value, int current)
{
    if (std::isnan (value))
        return 0;

    const int s = value < 10.0f ? 0 : value < 27.5f ? 1 : value < 42.5f ? 2 : value < 62.5f ? 3 : value < 87.5f ? 4 : 5;

    // Within 1.5 of the last midpoint crossed the state holds back one step, so a knob resting on a
    // boundary does not flicker between two rooms.
    if (s > current)
    {
        const auto m = (stateValues[s - 1] + stateValues[s]) / 2.0f;
        return value < m + 1.5f ? juce::jmax (s - 1, current) : s;
    }
    if (s < current)
    {
        const auto m = (stateValues[s] + stateValues[s + 1]) / 2.0f;
        return value > m - 1.5f ? juce::jmin (current, s + 1) : s;
    }
    return s;
}

float VuskEditor::dialDegrees() const
{
    const auto v = processorRef.apvts.getRawParameterValue ("vusk")->load();
    return (v - 35.0f) * 2.2f + rect ("dialAngle").getX();
}
