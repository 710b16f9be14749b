// Design space to editor pixels, the room state for a knob value and the dial angle, and the scene's
// geometry that the tick, painting and the frame share: manifest places, state names and the transforms.
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <cstring>

namespace
{
constexpr float degToRad = 0.017453292f;
} // namespace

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

int VuskEditor::clampState (int state)
{
    return juce::jlimit (0, 5, state);
}

// The number in a state's layer and key names: "20" for state 1.
juce::String VuskEditor::stateNumber (int state)
{
    return juce::String ((int) stateValues[clampState (state)]);
}

juce::Rectangle<float> VuskEditor::rect (const juce::String& key) const
{
    return skin.manifest.rect (key, {});
}

juce::Point<float> VuskEditor::point (const juce::String& key) const
{
    return rect (key).getPosition();
}

juce::String VuskEditor::roomName (int state)
{
    state = clampState (state);
    // The middle room is the panel itself.
    return state == 2 ? juce::String ("panel") : "room" + stateNumber (state);
}

juce::String VuskEditor::poseName (int pose)
{
    static const char* const names[6] = { "armsHit",       "armsTomUp",     "armsTomMid",
                                          "armsCymbalHit", "armsCymbalMid", "armsSilence" };
    return names[clampState (pose)];
}

float VuskEditor::micState (const char* prefix) const
{
    // The two keys the scene reads were found at construction; any other is looked up.
    if (std::strcmp (prefix, "micLean") == 0)
        return blendedState (places.micLean);
    if (std::strcmp (prefix, "micSink") == 0)
        return blendedState (places.micSink);

    float perState[6];
    for (int i = 0; i < 6; ++i)
        perState[i] = rect (prefix + stateNumber (i)).getX();
    return blendedState (perState);
}

float VuskEditor::blendedState (const float (&perState)[6]) const
{
    const auto value = [&perState] (int state) { return perState[clampState (state)]; };
    if (roomBlend < 1.0f && roomFrom != roomTo)
        return value (roomFrom) + (value (roomTo) - value (roomFrom)) * roomBlend;
    return value (roomTo);
}

juce::AffineTransform VuskEditor::dialTransform (float degrees) const
{
    const auto c = places.dialCentre;
    return juce::AffineTransform::rotation ((degrees - places.dialAngle) * degToRad, c.x, c.y);
}

juce::AffineTransform VuskEditor::squashTransform (float squash) const
{
    if (! (squash > 0.0f))
        return {};
    return juce::AffineTransform::scale (1.0f, 1.0f - 0.012f * squash, 0.0f, places.floorY.y);
}

juce::AffineTransform VuskEditor::bounceTransform (float squash) const
{
    if (! (squash > 0.0f))
        return {};
    return juce::AffineTransform::translation (0.0f, 1.6f * squash);
}

juce::AffineTransform VuskEditor::legTransform (float lift) const
{
    const auto hip = places.hip;
    const auto full = places.legLift;
    return juce::AffineTransform::rotation (full.x * lift * degToRad, hip.x, hip.y).translated (0.0f, -lift * full.y);
}

juce::AffineTransform VuskEditor::sweatTransform (float age) const
{
    const auto a = juce::jlimit (0.0f, 1.0f, age);
    const auto k = 0.9f + 0.3f * a;
    const auto c = places.headCentre;
    return juce::AffineTransform::scale (k, k, c.x, c.y).translated (0.0f, -5.0f * (1.0f - (1.0f - a) * (1.0f - a)));
}

juce::AffineTransform VuskEditor::rippleTransform (float age) const
{
    const auto a = juce::jlimit (0.0f, 1.0f, age);
    const auto sx = 0.75f + 0.45f * a;
    const auto sy = 0.4f * sx + 0.6f;
    const auto c = places.kitCentre;
    return juce::AffineTransform::scale (sx, sy, c.x, c.y);
}

juce::AffineTransform VuskEditor::micTransform (int side, float spring) const
{
    const auto sign = side == 0 ? -1.0f : 1.0f;
    const auto foot = side == 0 ? places.micFootL : places.micFootR;
    return juce::AffineTransform::rotation ((spring * 0.9f + blendedState (places.micLean)) * sign * degToRad, foot.x,
                                            foot.y)
        .translated (0.0f, blendedState (places.micSink))
        .followedBy (bounceTransform (squashPainted));
}
