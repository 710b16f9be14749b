// Design mapping, the room state for a knob value with its hysteresis, and the dial angle.
#include "EditorOnArt.h"
#include "SetKnob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (Mapping, RoomStateWithHysteresis)
{
    struct Case
    {
        float value;
        int current, state;
    };
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        // Each boundary: up at its midpoint + 1.5, down at its midpoint - 1.5.
        { 10.9f, 0, 0 },
        { 11.5f, 0, 1 },
        { 9.0f, 1, 1 },
        { 8.5f, 1, 0 },
        { 28.9f, 1, 1 },
        { 29.0f, 1, 2 },
        { 26.1f, 2, 2 },
        { 26.0f, 2, 1 },
        { 43.9f, 2, 2 },
        { 44.0f, 2, 3 },
        { 41.1f, 3, 3 },
        { 41.0f, 3, 2 },
        { 63.9f, 3, 3 },
        { 64.0f, 3, 4 },
        { 61.1f, 4, 4 },
        { 61.0f, 4, 3 },
        { 88.9f, 4, 4 },
        { 89.0f, 4, 5 },
        { 86.1f, 5, 5 },
        { 86.0f, 5, 4 },
        // Inside a state's own range nothing holds back.
        { 35.0f, 2, 2 },
        { 27.5f, 2, 2 },
        { 100.0f, 5, 5 },
        { 0.0f, 0, 0 },
        // Jumps over several states stop one short while near the last midpoint crossed.
        { 28.0f, 0, 1 },
        { 29.0f, 0, 2 },
        { 88.0f, 0, 4 },
        { 100.0f, 0, 5 },
        { 42.0f, 5, 3 },
        { 41.0f, 5, 2 },
        { 9.0f, 4, 1 },
        { 0.0f, 5, 0 },
        // Outside the knob's range and not a number.
        { -5.0f, 3, 0 },
        { 250.0f, 1, 5 },
        { nan, 3, 0 },
        { nan, 0, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (VuskEditor::stateFor (c.value, c.current), c.state) << c.value << " from state " << c.current;

    EXPECT_EQ (std::vector<float> (std::begin (VuskEditor::stateValues), std::end (VuskEditor::stateValues)),
               (std::vector<float> { 0.0f, 20.0f, 35.0f, 50.0f, 75.0f, 100.0f }));
}

TEST (Mapping, DesignToScreenLetterboxed)
{
    EditorOnArt e;
    e.editor.setSize (1000, 600);
    ASSERT_EQ (e.editor.getDesignArea(), juce::Rectangle<int> (100, 0, 800, 600));

    const auto t = e.editor.designToScreen();
    const auto map = [&] (float x, float y)
    {
        t.transformPoint (x, y);
        return juce::Point<float> (x, y);
    };
    EXPECT_NEAR (map (0.0f, 0.0f).x, 100.0f, 1e-3f);
    EXPECT_NEAR (map (0.0f, 0.0f).y, 0.0f, 1e-3f);
    EXPECT_NEAR (map (560.0f, 420.0f).x, 900.0f, 1e-3f);
    EXPECT_NEAR (map (560.0f, 420.0f).y, 600.0f, 1e-3f);
    EXPECT_NEAR (map (280.0f, 210.0f).x, 500.0f, 1e-3f);

    e.editor.setSize (840, 630);
    const auto t2 = e.editor.designToScreen(); // scale 1.5, no margins
    float x = 10.0f, y = 20.0f;
    t2.transformPoint (x, y);
    EXPECT_NEAR (x, 15.0f, 1e-4f);
    EXPECT_NEAR (y, 30.0f, 1e-4f);
}

TEST (Mapping, DialAngleFollowsTheKnob)
{
    EditorOnArt e;
    const auto angleAt = [&] (float value)
    {
        setKnob (e.processor, value);
        return e.editor.dialDegrees();
    };

    // The shipped manifest's "dialAngle" x is -21.98: the angle at the default value.
    EXPECT_EQ (angleAt (35.0f), -21.98f);
    EXPECT_NEAR (angleAt (0.0f), -21.98f - 77.0f, 1e-4f);
    EXPECT_NEAR (angleAt (100.0f), -21.98f + 143.0f, 1e-4f);
    EXPECT_NEAR (angleAt (50.0f), -21.98f + 33.0f, 1e-4f);
}
