// Lamp and lane: geometry, state and value rules, art frames and the vector fallbacks.
#include "FakeArt.h"
#include "Snapshot.h"

#include "zq/ArtStore.h"
#include "zq/Colours.h"
#include "zq/Lamp.h"
#include "zq/Lane.h"

#include <gtest/gtest.h>

namespace
{
using RectF = juce::Rectangle<float>;

void expectRect (RectF actual, RectF expected)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 1e-4f);
    EXPECT_NEAR (actual.getY(), expected.getY(), 1e-4f);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1e-4f);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1e-4f);
}

const std::vector<juce::Colour> fiveFrames { juce::Colour (0xffff0000), juce::Colour (0xff00ff00),
                                             juce::Colour (0xff0000ff), juce::Colour (0xffffff00),
                                             juce::Colour (0xff00ffff) };

juce::uint32 lampCentre (zq::Lamp& lamp, zq::Lamp::State state)
{
    lamp.setState (state, "x" + juce::String ((int) state));
    return snapshot::argb (snapshot::of (lamp), lamp.getWidth() / 2, lamp.getHeight() / 2);
}

// The glow over the body rounds the body's colour by a step at most.
bool litLike (zq::Lamp& lamp, zq::Lamp::State state, juce::Colour colour)
{
    lamp.setState (state, "x" + juce::String ((int) state));
    return snapshot::count (snapshot::of (lamp), colour, { lamp.getWidth() / 2, lamp.getHeight() / 2, 1, 1 }, 2) == 1;
}
} // namespace

TEST (Lamp, VectorGeometry)
{
    expectRect (zq::Lamp::bodyArea ({ 0, 0, 24, 24 }), { 2.88f, 2.88f, 18.24f, 18.24f });
    expectRect (zq::Lamp::glowArea ({ 0, 0, 24, 24 }), { -0.48f, -0.48f, 24.96f, 24.96f });
    EXPECT_NEAR (zq::Lamp::rimThickness ({ 0, 0, 24, 24 }), 1.44f, 1e-5f);
    EXPECT_NEAR (zq::Lamp::rimThickness ({ 0, 0, 10, 10 }), 1.0f, 1e-5f);
    expectRect (zq::Lamp::bodyArea ({ 0, 0, 40, 20 }), { 12.4f, 2.4f, 15.2f, 15.2f }); // square from x = 10
}

TEST (Lamp, StatesDescriptionsAndVectorColours)
{
    zq::Lamp lamp ("Clip");
    EXPECT_EQ (lamp.getTitle(), "Clip");
    EXPECT_EQ (lamp.getDescription(), "Clip: off");
    bool self = true, children = true;
    lamp.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);

    lamp.setState (zq::Lamp::warn, {});
    EXPECT_EQ (lamp.getState(), zq::Lamp::warn);
    EXPECT_EQ (lamp.getDescription(), "Clip: off");
    lamp.setState (zq::Lamp::warn, "close to the edge");
    EXPECT_EQ (lamp.getDescription(), "Clip: close to the edge");

    lamp.setSize (24, 24);
    EXPECT_EQ (lampCentre (lamp, zq::Lamp::off), zq::colours::outline.getARGB());
    EXPECT_TRUE (litLike (lamp, zq::Lamp::warn, zq::colours::warn));
    EXPECT_TRUE (litLike (lamp, zq::Lamp::good, zq::colours::good));
    EXPECT_TRUE (litLike (lamp, zq::Lamp::accent, zq::colours::accent));
    EXPECT_TRUE (litLike (lamp, (zq::Lamp::State) 9, zq::colours::accent)) << "unknown states: accent";

    // The glow shows outside the body only when lit.
    lamp.setState (zq::Lamp::off, {});
    EXPECT_EQ (snapshot::of (lamp).getPixelAt (12, 0).getAlpha(), 0);
    lamp.setState (zq::Lamp::good, {});
    const auto glow = snapshot::of (lamp).getPixelAt (12, 0);
    EXPECT_NEAR (glow.getAlpha(), 64, 12);

    EXPECT_EQ (lamp.createAccessibilityHandler()->getRole(), juce::AccessibilityRole::staticText);
}

TEST (Lamp, ArtFramesFollowTheState)
{
    struct Case
    {
        int frames;
        int expected[4];
    };
    const Case cases[] = { { 3, { 0, 1, 2, 2 } }, { 5, { 0, 1, 2, 3 } }, { 1, { 0, 0, 0, 0 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frames);
        FakeArt art;
        art.strip ("lamp", 1, 12, 12, { fiveFrames.begin(), fiveFrames.begin() + c.frames })
            .json ("common", R"({"frames": {"lamp": )" + juce::String (c.frames) + "}}");
        zq::ArtStore store (art.source());
        const auto skin = store.makeSkin();
        zq::Lamp lamp ("Lamp");
        lamp.skin = &skin;
        lamp.setSize (24, 24);
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ (lampCentre (lamp, (zq::Lamp::State) s), fiveFrames[(size_t) c.expected[s]].getARGB()) << s;
        // Art covers the whole bounds, not a circle.
        EXPECT_EQ (snapshot::argb (snapshot::of (lamp), 1, 1), fiveFrames[(size_t) c.expected[3]].getARGB());
    }

    // Without a count the lamp strip has three frames.
    EXPECT_EQ (zq::Lamp::frameFor (zq::Lamp::accent, 3), 2);
}

TEST (Lane, Geometry)
{
    const RectF b (0, 0, 200, 20);
    expectRect (zq::Lane::innerArea (b), { 4.4f, 4.4f, 191.2f, 11.2f });
    expectRect (zq::Lane::barArea (b, 0.5f, false), { 4.4f, 4.4f, 95.6f, 11.2f });
    EXPECT_NEAR (zq::Lane::barArea (b, 0.5f, true).getWidth(), 0.0f, 1e-5f);
    const auto quarter = zq::Lane::barArea (b, 0.25f, true);
    EXPECT_NEAR (quarter.getX(), 52.2f, 1e-4f);
    EXPECT_NEAR (quarter.getRight(), 100.0f, 1e-4f);
    expectRect (zq::Lane::markArea (b, 0.0f), { 3.4f, 0.0f, 2.0f, 20.0f });
    EXPECT_TRUE (zq::Lane::innerArea ({ 0, 0, 8, 20 }).isEmpty());
}

TEST (Lane, ValuesMarksAndDescription)
{
    zq::Lane lane ("Level");
    EXPECT_EQ (lane.getTitle(), "Level");
    EXPECT_TRUE (lane.getDescription().isEmpty());

    lane.setValue (0.5f, {});
    EXPECT_FLOAT_EQ (lane.getValue(), 0.5f);
    lane.setValue (0.501f, {});
    EXPECT_FLOAT_EQ (lane.getValue(), 0.5f) << "below 0.002 without a text: ignored";
    lane.setValue (0.501f, "half");
    EXPECT_FLOAT_EQ (lane.getValue(), 0.501f);
    EXPECT_EQ (lane.getDescription(), "Level: half");
    lane.setValue (7.0f, {});
    EXPECT_FLOAT_EQ (lane.getValue(), 1.0f);

    lane.setMark (4, 0.5f, juce::Colours::white, "x");
    lane.setMark (-1, 0.5f, juce::Colours::white, "x");
    for (int i = 0; i < zq::Lane::numMarks; ++i)
        EXPECT_FALSE (lane.getMark (i).on);
    lane.setMark (2, 1.5f, juce::Colours::white, "top");
    EXPECT_TRUE (lane.getMark (2).on);
    EXPECT_FLOAT_EQ (lane.getMark (2).pos, 1.0f);
    EXPECT_EQ (lane.getMark (2).label, "top");
    lane.clearMarks();
    EXPECT_FALSE (lane.getMark (2).on);
    EXPECT_EQ (lane.getMark (2).colour, juce::Colour());

    EXPECT_EQ (lane.createAccessibilityHandler()->getRole(), juce::AccessibilityRole::staticText);
}

TEST (Lane, PaintsWellBarAndMarks)
{
    zq::Lane lane ("Level");
    lane.setSize (200, 20);
    lane.setValue (0.5f, {});
    lane.setMark (0, 0.75f, juce::Colour (0xff00ff00), {});
    const auto image = snapshot::of (lane);
    EXPECT_EQ (snapshot::argb (image, 50, 10), zq::colours::accent.getARGB());
    EXPECT_EQ (snapshot::argb (image, 150, 10), zq::colours::background.darker (0.4f).getARGB());
    EXPECT_EQ (snapshot::argb (image, 147, 1), 0xff00ff00u) << "the mark runs the full height";

    // Too narrow for a bar: only the well.
    lane.setSize (8, 20);
    lane.setValue (1.0f, {});
    EXPECT_EQ (snapshot::count (snapshot::of (lane), zq::colours::accent, {}, 0), 0);

    // Panel art: no well, bar only.
    FakeArt art;
    art.solid ("panel", 1, 8, 8, juce::Colours::black);
    zq::ArtStore store (art.source());
    const auto skin = store.makeSkin();
    lane.skin = &skin;
    lane.setSize (200, 20);
    lane.setValue (0.5f, {});
    const auto bare = snapshot::of (lane);
    EXPECT_EQ (bare.getPixelAt (150, 10).getAlpha(), 0);
    EXPECT_EQ (snapshot::argb (bare, 50, 10), zq::colours::accent.getARGB());
}
