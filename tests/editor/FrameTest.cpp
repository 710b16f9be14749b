// The editor's frame on flat-colour scene art: face or code mode from the art, the timer rate and its
// step, both layouts at three sizes, the face dial's round hit area and reset, and the texts.
#include "EditorOnArt.h"
#include "MouseEvents.h"
#include "SetKnob.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Rect = juce::Rectangle<int>;

const juce::String knobHelp {
    "How hard the room is pushed. Low: held down, peaks caught. Middle: a heavy 20:1 with the fast attack. "
    "High: past the panel -- the room crushed on the hit and breathing back up after it. The loudness stays "
    "the same all the way round. Double-click to reset."
};

float vuskValue (VuskProcessor& processor)
{
    return processor.apvts.getRawParameterValue ("vusk")->load();
}
} // namespace

TEST (EditorFrame, ModeFollowsTheSceneArt)
{
    // Every layer the mode test reads, one at a time; "logo" is not among them.
    auto missing = SceneArt::layers();
    missing.insert (0, {});

    for (const auto& layer : missing)
    {
        SCOPED_TRACE ("without \"" + layer + "\"");
        EditorOnArt e (layer.isEmpty() ? juce::StringArray() : juce::StringArray (layer));
        const bool face = layer.isEmpty() || layer == "logo";

        EXPECT_EQ (e.editor.hasFace(), face);
        EXPECT_TRUE (e.probe.animTimer().isTimerRunning());
        EXPECT_EQ (e.probe.animTimer().getTimerInterval(), face ? 1000 / 60 : 1000 / 30);
        EXPECT_EQ (e.editor.getDial().isVisible() && e.editor.getDial().getParentComponent() == &e.editor, face);
        EXPECT_EQ (e.probe.dialAttachment() != nullptr, face);
        EXPECT_EQ (e.editor.getKnob().isVisible() && e.editor.getKnob().getParentComponent() == &e.editor, ! face);
        EXPECT_EQ (e.editor.getLamp().sceneDrawn, face);
        if (! face)
        {
            EXPECT_EQ (&e.editor.getKnob().slider.getLookAndFeel(), &e.probe.slateLook());
        }

        // The lamp first, so the dial or the knob lies above it.
        EXPECT_EQ (e.editor.getIndexOfChildComponent (&e.editor.getLamp()) + 1,
                   e.editor.getIndexOfChildComponent (face ? (juce::Component*) &e.editor.getDial()
                                                           : (juce::Component*) &e.editor.getKnob()));
    }
}

TEST (EditorFrame, FaceSetupFromTheKnobValue)
{
    SceneArt art;
    VuskProcessor processor;
    setKnob (processor, 80.0f);
    VuskEditor editor (processor, art.source());
    VuskEditorProbe probe (editor);
    ASSERT_TRUE (editor.hasFace());

    EXPECT_EQ (probe.roomTarget(), 4);
    EXPECT_EQ (probe.roomTo(), 4);
    EXPECT_EQ (probe.roomFrom(), 4);
    EXPECT_EQ (probe.dialDegPainted(), editor.dialDegrees());
    EXPECT_NEAR (editor.getDial().getValue(), 80.0, 1e-4);

    // Half the design size of "room" [0 0 560 420] and "head" [245 101 95 80]: 47.5 rounds to 48.
    for (auto* image : { &probe.roomNoise(), &probe.roomMaskTo(), &probe.roomMaskFrom() })
        EXPECT_EQ (image->getBounds(), Rect (0, 0, 280, 210));
    for (auto* image : { &probe.headNoise(), &probe.headMaskTo(), &probe.headMaskFrom() })
        EXPECT_EQ (image->getBounds(), Rect (0, 0, 48, 40));
    for (auto* mask : { &probe.roomMaskTo(), &probe.headMaskFrom() })
    {
        EXPECT_EQ (mask->getFormat(), juce::Image::SingleChannel);
        EXPECT_EQ (mask->getPixelAt (mask->getWidth() / 2, mask->getHeight() / 2).getAlpha(), 0);
    }
}

TEST (EditorFrame, TimeStepIsMeasuredAndBounded)
{
    struct Case
    {
        double lastMs, nowMs;
        bool face;
        float seconds;
    };
    const Case cases[] = {
        { 0.0, 123456.0, true, 1.0f / 60.0f }, // first tick, however long after opening
        { 0.0, 123456.0, false, 1.0f / 30.0f }, { 1000.0, 3000.0, true, 0.1f }, // a two-second stall
        { 1000.0, 1000.2, false, 0.001f },                                      // a burst
        { 1000.0, 1020.0, true, 0.02f },        { 1000.0, 1050.0, false, 0.05f },
        { 5000.0, 4000.0, true, 0.001f }, // a clock that went back
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (VuskEditor::timeStep (c.lastMs, c.nowMs, c.face), c.seconds)
            << c.lastMs << " -> " << c.nowMs << (c.face ? " face" : " code");
}

TEST (EditorFrame, TimerCallbackStepsTheCodeLamp)
{
    EditorOnArt e (EditorOnArt::codeMode());
    ASSERT_FALSE (e.editor.hasFace());

    // The first callback steps 1/30 s: 20 dB from dark lands at 1 - exp(-1/0.9).
    e.block (20.0f);
    e.probe.animate();
    EXPECT_NEAR (e.probe.codeLampLevel(), 1.0f - std::exp (-1.0f / 0.9f), 1e-5f);
    EXPECT_GT (e.probe.lastTickMs(), 0.0);

    // After a long pause the step is held to 0.1 s.
    e.probe.codeLampLevel() = 0.0f;
    e.probe.lastTickMs() = juce::Time::getMillisecondCounterHiRes() - 2000.0;
    e.block (20.0f);
    e.probe.animate();
    EXPECT_NEAR (e.probe.codeLampLevel(), 1.0f - std::exp (-0.1f / 0.03f), 1e-5f);

    // A tool's step stops the timer for good.
    e.editor.stepForTool (0.02f);
    EXPECT_FALSE (e.probe.animTimer().isTimerRunning());
}

TEST (EditorFrame, FaceLayoutAtThreeSizes)
{
    EditorOnArt e;
    ASSERT_TRUE (e.editor.hasFace());

    struct Case
    {
        int width, height;
        Rect dial, lamp;
    };
    // "dialHit" [7.077 323.044 57.392 57.392] and "lampLit" [0 276 78 81], each the smallest integer
    // rectangle around the mapped one.
    const Case cases[] = {
        { 560, 420, { 7, 323, 58, 58 }, { 0, 276, 78, 81 } },
        { 840, 630, { 10, 484, 87, 87 }, { 0, 414, 117, 122 } },
        { 1000, 600, { 110, 461, 83, 83 }, { 100, 394, 112, 116 } }, // design area (100, 0, 800, 600)
    };
    for (const auto& c : cases)
    {
        e.editor.setSize (c.width, c.height);
        EXPECT_EQ (e.editor.getDial().getBounds(), c.dial) << c.width << " x " << c.height;
        EXPECT_EQ (e.editor.getLamp().getBounds(), c.lamp) << c.width << " x " << c.height;
        EXPECT_TRUE (e.editor.getKnob().getBounds().isEmpty());
        EXPECT_TRUE (e.probe.wallsArea().isEmpty());
    }
}

TEST (EditorFrame, CodeLayoutAtThreeSizes)
{
    EditorOnArt e (EditorOnArt::codeMode());
    ASSERT_FALSE (e.editor.hasFace());

    struct Case
    {
        int width, height;
        Rect knob, lamp;
        juce::Rectangle<float> wall;
    };
    const Case cases[] = {
        { 560, 420, { 155, 92, 250, 250 }, { 268, 50, 24, 24 }, { 0, 372, 504, 48 } },
        { 840, 630, { 232, 138, 375, 375 }, { 402, 75, 36, 36 }, { 0, 558, 756, 72 } }, // 232.5 rounds to even
        { 1000, 600, { 321, 131, 357, 357 }, { 483, 71, 34, 34 }, { 100, 531, 720, 69 } },
    };
    for (const auto& c : cases)
    {
        e.editor.setSize (c.width, c.height);
        EXPECT_EQ (e.editor.getKnob().getBounds(), c.knob) << c.width << " x " << c.height;
        EXPECT_EQ (e.editor.getLamp().getBounds(), c.lamp) << c.width << " x " << c.height;
        EXPECT_EQ (e.probe.wallsArea(), c.wall) << c.width << " x " << c.height;
        EXPECT_TRUE (e.editor.getDial().getBounds().isEmpty());
    }
}

TEST (EditorFrame, DialTakesTheMouseInsideItsCircleOnly)
{
    EditorOnArt e;
    e.editor.setSize (560, 420);
    e.editor.setVisible (true); // only a visible component is looked through
    auto& dial = e.editor.getDial();
    ASSERT_EQ (dial.getBounds(), Rect (7, 323, 58, 58));

    // The corner belongs to what lies below (the lamp ignores the mouse, so the editor).
    EXPECT_NE (e.editor.getComponentAt (7, 323), &dial);
    EXPECT_NE (e.editor.getComponentAt (64, 380), &dial);
    EXPECT_EQ (e.editor.getComponentAt (36, 352), &dial);
    EXPECT_EQ (e.editor.getComponentAt (36, 323), &dial) << "top of the circle";
    EXPECT_EQ (e.editor.getComponentAt (7, 352), &dial) << "left of the circle";

    VuskEditor::RoundDial empty;
    EXPECT_FALSE (empty.hitTest (0, 0));
}

TEST (EditorFrame, DoubleClickAndAltClickResetTheDial)
{
    EditorOnArt e;
    e.editor.setSize (560, 420);
    auto& dial = e.editor.getDial();

    setKnob (e.processor, 80.0f);
    EXPECT_NEAR (dial.getValue(), 80.0, 1e-4);
    dial.mouseDoubleClick (mouseEventFor (dial));
    EXPECT_NEAR (vuskValue (e.processor), 35.0f, 1e-4f);

    setKnob (e.processor, 5.0f);
    const auto altClick = mouseEventFor (
        dial, juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier));
    dial.mouseDown (altClick);
    dial.mouseUp (altClick);
    EXPECT_NEAR (vuskValue (e.processor), 35.0f, 1e-4f);

    // Turning the dial moves the parameter.
    dial.setValue (70.0, juce::sendNotificationSync);
    EXPECT_NEAR (vuskValue (e.processor), 70.0f, 1e-4f);
    EXPECT_EQ (dial.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (dial.getTextBoxPosition(), juce::Slider::NoTextBox);
}

TEST (EditorFrame, Texts)
{
    const juce::String lampHelp {
        "Glows brighter the harder Vusk is pressing the room down. Dark means no gain reduction."
    };

    for (const bool face : { true, false })
    {
        SCOPED_TRACE (face ? "face" : "code");
        EditorOnArt e (face ? juce::StringArray() : EditorOnArt::codeMode());
        ASSERT_EQ (e.editor.hasFace(), face);

        const auto& knob = e.editor.getKnob().slider;
        EXPECT_EQ (knob.getTitle(), "Vusk");
        EXPECT_EQ (knob.getDescription(), "Vusk");
        EXPECT_EQ (knob.getHelpText(), knobHelp);

        const auto& lamp = e.editor.getLamp();
        EXPECT_EQ (lamp.getTitle(), "Gain reduction");
        EXPECT_EQ (lamp.getDescription(), "Gain reduction: none");
        EXPECT_EQ (lamp.getHelpText(), lampHelp);

        if (face)
        {
            auto& dial = e.editor.getDial();
            EXPECT_EQ (dial.getTitle(), "Vusk");
            EXPECT_EQ (dial.getDescription(), "Vusk");
            EXPECT_EQ (dial.getHelpText(),
                       knobHelp
                           + " On the face it is the dial on the blower: drag up or down. The bouncy castle goes "
                             "down as it goes up.");
            EXPECT_EQ (dial.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
        }
    }
}
