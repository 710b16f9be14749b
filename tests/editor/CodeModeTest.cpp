// Code mode: the lamp's easing and its spoken reading, the meter intake, the slate knob, the lamp and
// the brick wall drawn into images.
#include "EditorOnArt.h"
#include "Snapshot.h"

#include "zq/Colours.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Counts the invalidations a component asks for, which is what its repaint() comes down to.
struct RepaintCounter : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return ++count, true; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++count, true; }
    void releaseResources() override {}

    int count = 0;
};

// A lamp with a repaint counter; visible, since hidden components never repaint.
struct CountedLamp
{
    CountedLamp()
    {
        lamp.setBounds (0, 0, 24, 24);
        lamp.setVisible (true);
        lamp.setCachedComponentImage (counter);
        counter->count = 0;
    }
    ~CountedLamp() { lamp.setCachedComponentImage (nullptr); }

    VuskEditor::GrLamp lamp;
    RepaintCounter* counter = new RepaintCounter; // owned by the lamp
};

// A colour's brightness for comparing pixels under the wall's fade.
float brightnessAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getPerceivedBrightness();
}

bool near (juce::Colour a, juce::Colour b, int tolerance = 1)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

juce::Colour brickColour (float shade)
{
    const auto base =
        shade >= 0.0f ? VuskEditor::brick.brighter (2.0f * shade) : VuskEditor::brick.darker (-2.0f * shade);
    return base.interpolatedWith (VuskEditor::slateSoft, 0.25f);
}
} // namespace

TEST (CodeMode, LampEasesUpAndDown)
{
    EditorOnArt e (EditorOnArt::codeMode());
    ASSERT_FALSE (e.editor.hasFace());
    auto& level = e.probe.codeLampLevel();
    const float tick = 1.0f / 30.0f;

    // 20 dB or more on every tick: up with 0.03 s, snapped to 1 once within 0.001.
    for (int n = 1; n <= 10; ++n)
    {
        e.block (n % 2 == 0 ? 20.0f : 26.0f);
        e.probe.tickCode (tick);
        if (n == 1)
        {
            EXPECT_NEAR (level, 1.0f - std::exp (-1.0f / 0.9f), 1e-5f) << "about 0.671";
        }
        if (n < 7)
            EXPECT_LT (level, 1.0f) << "tick " << n;
        else
            EXPECT_EQ (level, 1.0f) << "tick " << n;
        EXPECT_LT (std::abs (e.editor.getLamp().level - level), 0.004f);
    }
    EXPECT_EQ (e.editor.getLamp().level, 1.0f) << "fully lit, though the last step was below 0.004";
    EXPECT_EQ (e.editor.getLamp().getDescription(), "Gain reduction: 20 decibels");

    // Blocks go on without gain reduction: down with 0.18 s, exactly 0 from the 38th tick (1.27 s).
    for (int n = 1; n <= 40; ++n)
    {
        e.block (0.0f);
        e.probe.tickCode (tick);
        if (n < 38)
            EXPECT_GT (level, 0.0f) << "tick " << n;
        else
            EXPECT_EQ (level, 0.0f) << "tick " << n;
    }
    EXPECT_EQ (e.editor.getLamp().level, 0.0f) << "fully dark, though the last step was below 0.004";
    EXPECT_EQ (e.editor.getLamp().getDescription(), "Gain reduction: none");

    // A steady 10 dB aims at 0.5^0.6.
    for (int n = 0; n < 30; ++n)
    {
        e.block (10.0f);
        e.probe.tickCode (tick);
    }
    EXPECT_NEAR (level, std::pow (0.5f, 0.6f), 1e-3f);
    EXPECT_EQ (e.editor.getLamp().getDescription(), "Gain reduction: 10 decibels");
}

TEST (CodeMode, MeterIntake)
{
    EditorOnArt e (EditorOnArt::codeMode());
    auto& p = e.processor;

    // The audio side has raised the peak but not yet counted its block: the peak waits for the tick
    // that sees the counter move, and is reported then.
    p.grPeakDb.store (20.0f);
    p.bandLowPeak.store (-3.0f);
    p.bandMidPeak.store (-4.0f);
    p.bandHighPeak.store (-5.0f);
    e.probe.tickCode (1.0f / 30.0f);
    EXPECT_EQ (e.probe.codeLampLevel(), 0.0f) << "no new block means 0 dB";
    EXPECT_EQ (p.grPeakDb.load(), 20.0f) << "the raised peak is kept";
    EXPECT_EQ (p.bandLowPeak.load(), 0.0f) << "band peaks are cleared on every tick";
    EXPECT_EQ (p.bandMidPeak.load(), 0.0f);
    EXPECT_EQ (p.bandHighPeak.load(), 0.0f);

    p.blockCounter.fetch_add (1);
    e.probe.tickCode (1.0f / 30.0f);
    EXPECT_NEAR (e.probe.codeLampLevel(), 1.0f - std::exp (-1.0f / 0.9f), 1e-5f);
    EXPECT_EQ (p.grPeakDb.load(), 0.0f) << "taken";
    EXPECT_EQ (e.probe.lastBlockCount(), p.blockCounter.load());
    EXPECT_EQ (e.editor.getLamp().getDescription(), "Gain reduction: 20 decibels");

    // Two ticks on one block: the second shows no gain reduction, whatever the peak holds.
    const auto lit = e.probe.codeLampLevel();
    p.grPeakDb.store (20.0f);
    e.probe.tickCode (1.0f / 30.0f);
    EXPECT_LT (e.probe.codeLampLevel(), lit);
    EXPECT_EQ (e.editor.getLamp().getDescription(), "Gain reduction: none");

    p.bandHighPeak.store (-1.0f);
    e.block (6.0f);
    e.probe.tickCode (1.0f / 30.0f);
    EXPECT_EQ (p.bandHighPeak.load(), 0.0f);
    EXPECT_EQ (e.editor.getLamp().getDescription(), "Gain reduction: 6 decibels");
}

TEST (CodeMode, LampSpeaksWholeDecibels)
{
    struct Case
    {
        float db;
        const char* description;
    };
    const Case cases[] = {
        { 0.4f, "Gain reduction: none" },         { 2.5f, "Gain reduction: 2 decibels" },
        { 3.5f, "Gain reduction: 4 decibels" },   { 1.0f, "Gain reduction: 1 decibels" },
        { 10.2f, "Gain reduction: 10 decibels" }, { 0.0f, "Gain reduction: none" },
        { 47.0f, "Gain reduction: 47 decibels" }, { -2.0f, "Gain reduction: none" },
        { 0.6f, "Gain reduction: 1 decibels" },   { std::nanf (""), "Gain reduction: none" },
    };

    VuskEditor::GrLamp lamp;
    EXPECT_EQ (lamp.announcedDb, -1);
    for (const auto& c : cases)
    {
        lamp.setLevel (0.0f, c.db);
        EXPECT_EQ (lamp.getDescription(), c.description) << c.db << " dB";
    }

    // A static text that reads its title and description; it takes no mouse input.
    const auto handler = lamp.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::staticText);
    EXPECT_EQ (handler->getValueInterface(), nullptr);
    EXPECT_EQ (handler->getTextInterface(), nullptr);
    EXPECT_FALSE (handler->getActions().contains (juce::AccessibilityActionType::press));
    EXPECT_EQ (handler->getTitle(), "Gain reduction");
    EXPECT_EQ (handler->getDescription(), "Gain reduction: none");
    bool self = true, children = true;
    lamp.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST (CodeMode, LampRepaintsOnlyForVisibleSteps)
{
    CountedLamp c;
    auto& lamp = c.lamp;

    lamp.setLevel (0.003f, 0.0f);
    EXPECT_EQ (c.counter->count, 0);
    EXPECT_EQ (lamp.level, 0.0f) << "the stored level stays";

    // Small steps add up to 0.004 away from the stored level before one repaint.
    lamp.setLevel (0.0035f, 0.0f);
    EXPECT_EQ (c.counter->count, 0);
    lamp.setLevel (0.0041f, 0.0f);
    EXPECT_EQ (c.counter->count, 1);
    EXPECT_EQ (lamp.level, 0.0041f);

    lamp.setLevel (0.5f, 0.0f);
    lamp.setLevel (0.497f, 0.0f);
    EXPECT_EQ (c.counter->count, 2);
    lamp.setLevel (0.0f, 0.0f);
    EXPECT_EQ (c.counter->count, 3);

    // Fully lit and fully dark are taken from however close.
    lamp.setLevel (0.998f, 0.0f);
    lamp.setLevel (1.0f, 0.0f);
    EXPECT_EQ (lamp.level, 1.0f);
    lamp.setLevel (1.0f, 0.0f);
    EXPECT_EQ (c.counter->count, 5);
    lamp.setLevel (0.002f, 0.0f);
    EXPECT_EQ (c.counter->count, 6);
    lamp.setLevel (0.0f, 0.0f);
    EXPECT_EQ (lamp.level, 0.0f);
    EXPECT_EQ (c.counter->count, 7);

    // Drawn by the scene: never repaints itself, though the level and the reading still move.
    lamp.sceneDrawn = true;
    lamp.setLevel (0.5f, 12.0f);
    EXPECT_EQ (c.counter->count, 7);
    EXPECT_EQ (lamp.level, 0.5f);
    EXPECT_EQ (lamp.getDescription(), "Gain reduction: 12 decibels");
}

TEST (CodeMode, LampDrawing)
{
    // 200 x 100: the lamp lives in the 100 x 100 square at x 50; its body is (78, 28, 44, 44).
    VuskEditor::GrLamp lamp;
    lamp.setBounds (0, 0, 200, 100);
    const auto body = juce::Point<int> (110, 60); // off the highlight spot
    const auto glow = juce::Point<int> (65, 50);  // outside the body, inside the outer glow rings

    const auto dark = snapshot::of (lamp);
    EXPECT_TRUE (near (dark.getPixelAt (body.x, body.y), VuskEditor::slateSoft));
    EXPECT_EQ (dark.getPixelAt (glow.x, glow.y).getAlpha(), 0) << "no glow when dark";
    EXPECT_EQ (dark.getPixelAt (20, 50).getAlpha(), 0) << "nothing outside the square";
    EXPECT_GT (dark.getPixelAt (94, 44).getBrightness(), VuskEditor::slateSoft.getBrightness()) << "highlight";

    lamp.setLevel (1.0f, 20.0f);
    const auto lit = snapshot::of (lamp);
    EXPECT_TRUE (near (lit.getPixelAt (body.x, body.y), VuskEditor::slateLit));
    EXPECT_GT (lit.getPixelAt (glow.x, glow.y).getAlpha(), 0);
    EXPECT_LT (lit.getPixelAt (glow.x, glow.y).getAlpha(), 64) << "a faint glow";
    EXPECT_EQ (lit.getPixelAt (10, 50).getAlpha(), 0) << "the glow ends 32 pixels past the body";

    lamp.sceneDrawn = true;
    const auto scene = snapshot::of (lamp);
    EXPECT_EQ (snapshot::count (scene, juce::Colours::transparentBlack, {}, 0), 200 * 100) << "the scene paints it";
}

TEST (CodeMode, SlateKnob)
{
    VuskEditor::SlateLook look;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    const auto start = juce::MathConstants<float>::pi * 1.2f;
    const auto end = juce::MathConstants<float>::pi * 2.8f;

    const auto draw = [&] (float pos)
    {
        return snapshot::drawn (
            212, 212, [&] (juce::Graphics& g) { look.drawRotarySlider (g, 0, 0, 212, 212, pos, start, end, slider); });
    };
    const auto count = [] (const juce::Image& image, juce::Colour c, juce::Rectangle<int> area = {})
    { return snapshot::count (image, c, area, 2); };

    // Half way: the value arc ends straight up, and the pointer points there.
    const auto half = draw (0.5f);
    EXPECT_GT (count (half, VuskEditor::slate), 1000) << "value arc";
    EXPECT_GT (count (half, VuskEditor::slateSoft), 1000) << "track";
    EXPECT_GT (count (half, zq::colours::panel), 10000) << "body";
    EXPECT_GT (count (half, zq::colours::text, { 96, 20, 20, 80 }), 200) << "pointer above the centre";
    EXPECT_EQ (count (half, zq::colours::text, { 0, 110, 212, 102 }), 0) << "nothing below it";
    EXPECT_GT (count (half, VuskEditor::slate, { 0, 0, 106, 212 }), 1000) << "the value arc runs on the left";
    EXPECT_EQ (count (half, VuskEditor::slate, { 116, 0, 96, 212 }), 0) << "past the arc's round cap";

    EXPECT_EQ (count (draw (0.0f), VuskEditor::slate), 0) << "no value arc at the start";
    EXPECT_GT (count (draw (1.0f), VuskEditor::slate, { 110, 0, 102, 212 }), 1000);

    slider.setEnabled (false);
    const auto disabled = draw (0.5f);
    EXPECT_EQ (count (disabled, VuskEditor::slate), 0);
    EXPECT_EQ (count (disabled, VuskEditor::slateSoft), 0);
    EXPECT_GT (count (disabled, zq::colours::textDim), 1000);

    // Too small for a ring: nothing drawn, no mirrored arcs.
    const auto tiny = snapshot::drawn (
        20, 20, [&] (juce::Graphics& g) { look.drawRotarySlider (g, 0, 0, 10, 10, 0.5f, start, end, slider); });
    EXPECT_EQ (count (tiny, juce::Colours::transparentBlack), 400);
}

TEST (CodeMode, EditorShowsTheSlateKnobAndTheWall)
{
    EditorOnArt e (EditorOnArt::codeMode());
    e.editor.setSize (1000, 600);
    const auto image = snapshot::of (e.editor);

    EXPECT_EQ (snapshot::argb (image, 50, 300), zq::colours::background.getARGB()) << "margin";
    EXPECT_EQ (snapshot::argb (image, 950, 300), zq::colours::background.getARGB()) << "margin";

    const auto knobArea = e.editor.getKnob().getBounds();
    EXPECT_GT (snapshot::count (image, VuskEditor::slate, knobArea, 2), 500) << "value arc";
    EXPECT_GT (snapshot::count (image, VuskEditor::slateSoft, knobArea, 2), 500) << "track";
    EXPECT_GT (snapshot::count (image, zq::colours::panel, knobArea, 2), 5000) << "body";
    EXPECT_GT (snapshot::count (image, zq::colours::text, knobArea, 2), 100) << "pointer";
    EXPECT_GT (snapshot::count (image, VuskEditor::mortar, e.probe.wallsArea().toNearestInt(), 2), 2000) << "wall";

    // The text box below the knob takes the toolkit's colours though it was made before the editor.
    juce::Label* textBox = nullptr;
    for (auto* child : e.editor.getKnob().slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            textBox = label;
    ASSERT_NE (textBox, nullptr);
    EXPECT_EQ (textBox->findColour (juce::Label::textColourId), zq::colours::text);
}

TEST (CodeMode, BrickWall)
{
    EditorOnArt e (EditorOnArt::codeMode());
    const auto wall =
        snapshot::drawn (560, 420, [&] (juce::Graphics& g) { e.probe.paintBricks (g, VuskEditor::wallRect); });
    const auto isMortar = [&] (int x, int y) { return near (wall.getPixelAt (x, y), VuskEditor::mortar); };

    EXPECT_EQ (wall.getPixelAt (100, 371).getAlpha(), 0) << "nothing above the wall";
    EXPECT_EQ (wall.getPixelAt (510, 400).getAlpha(), 0) << "nothing right of it";

    // Rows 2 and 3 lie below the fade: exact bricks and mortar. Row 2's bricks are at 1 + 34 j,
    // row 3's half a brick to the left, the first one cut at the wall's edge.
    struct Row
    {
        int top, firstLeft, bricks;
        float shade; // of column 0
    };
    for (const Row row : { Row { 397, 1, 15, 0.10f }, Row { 409, -16, 16, 0.09f } })
    {
        SCOPED_TRACE (row.top);
        const auto mid = row.top + 5;
        int bricks = 0;
        for (int x = 1; x < 504; ++x)
            bricks += (isMortar (x - 1, mid) && ! isMortar (x, mid)) ? 1 : 0;
        bricks += isMortar (0, mid) ? 0 : 1;
        EXPECT_EQ (bricks, row.bricks);

        const auto left = juce::jmax (0, row.firstLeft);
        EXPECT_TRUE (near (wall.getPixelAt (left + 1, mid), brickColour (row.shade)));
        EXPECT_TRUE (isMortar (row.firstLeft + 32, mid)) << "32 wide";
        EXPECT_FALSE (isMortar (row.firstLeft + 31, mid));
        EXPECT_TRUE (isMortar (left + 3, row.top - 1));
        EXPECT_FALSE (isMortar (left + 3, row.top));
        EXPECT_FALSE (isMortar (left + 3, row.top + 9)) << "10 high";
        EXPECT_TRUE (isMortar (left + 3, row.top + 10));
    }
    EXPECT_FALSE (isMortar (503, 402)) << "row 2's last brick runs to the wall's edge";
    EXPECT_EQ (wall.getPixelAt (504, 402).getAlpha(), 0) << "and is cut there";

    // Row 1 (top 385, half a brick in) leaves the fade at 390; its first brick has shade 0.07.
    EXPECT_TRUE (near (wall.getPixelAt (5, 393), brickColour (0.07f)));
    EXPECT_TRUE (isMortar (5, 395));

    // The fade: the backdrop's colour at the top, brightening downwards over 18 pixels; row tops at
    // 373 and 385 show as a step from mortar to brick.
    EXPECT_TRUE (near (wall.getPixelAt (33, 372), zq::colours::background, 3));
    EXPECT_TRUE (near (wall.getPixelAt (10, 372), zq::colours::background, 3));
    for (int y = 374; y < 383; ++y)
        EXPECT_GT (brightnessAt (wall, 10, y), brightnessAt (wall, 10, y - 1)) << y;
    EXPECT_LT (brightnessAt (wall, 10, 372), brightnessAt (wall, 10, 373));
    EXPECT_LT (brightnessAt (wall, 20, 384), brightnessAt (wall, 20, 385));
    EXPECT_TRUE (isMortar (16, 391)) << "below the fade";

    // Nothing for an empty area.
    const auto none = snapshot::drawn (100, 100,
                                       [&] (juce::Graphics& g)
                                       {
                                           e.probe.paintBricks (g, { 0.0f, 0.0f, 100.0f, 0.0f });
                                           e.probe.paintBricks (g, { 0.0f, 0.0f, -5.0f, 50.0f });
                                       });
    EXPECT_EQ (snapshot::count (none, juce::Colours::transparentBlack, {}, 0), 100 * 100);
}
