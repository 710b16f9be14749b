// The knob: layout, vector and art modes, value window on hover, manifest angle range.
#include "FakeArt.h"
#include "MouseEvents.h"
#include "TestProcessor.h"

#include "zq/ArtStore.h"
#include "zq/Knob.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

struct KnobArt
{
    explicit KnobArt (const juce::String& manifest, bool panel = false)
    {
        art.solid ("knob", 1, 40, 40, juce::Colours::orange).json ("common", manifest);
        if (panel)
            art.solid ("panel", 1, 8, 8, juce::Colours::black);
        store = std::make_unique<zq::ArtStore> (art.source());
        skin = store->makeSkin();
    }
    FakeArt art;
    std::unique_ptr<zq::ArtStore> store;
    zq::Skin skin;
};

const char* sharedAngles = R"({"knob": {"startDegrees": -150, "endDegrees": 150}})";
} // namespace

TEST (Knob, LayoutOfNameSliderAndValueWindow)
{
    TestProcessor processor;
    zq::Knob knob (processor.apvts, "drive", "Drive");

    knob.setSize (100, 100);
    EXPECT_EQ (knob.nameLabel.getBounds(), Rect (0, 0, 100, 18));
    EXPECT_EQ (knob.slider.getBounds(), Rect (0, 18, 100, 82));
    EXPECT_EQ (knob.valueWindow.getBounds(), Rect (19, 67, 62, 20));

    knob.setNameVisible (false);
    EXPECT_EQ (knob.slider.getBounds(), Rect (0, 0, 100, 100));
    EXPECT_EQ (knob.valueWindow.getBounds(), Rect (19, 60, 62, 24));

    knob.setNameVisible (true);
    knob.setSize (250, 250);
    EXPECT_EQ (knob.valueWindow.getBounds(), Rect (48, 157, 155, 56)) << "47.5 rounds to 48";

    knob.setSize (60, 12);
    EXPECT_EQ (knob.nameLabel.getBounds(), Rect (0, 0, 60, 12));
    EXPECT_EQ (knob.slider.getBounds(), Rect (0, 12, 60, 0));
}

TEST (Knob, VectorModeIsAttachedWithAnEditableTextBox)
{
    TestProcessor processor;
    zq::Knob knob (processor.apvts, "drive", "Drive");
    knob.setSize (100, 100);

    EXPECT_EQ (knob.slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (knob.slider.isTextBoxEditable());
    EXPECT_EQ (knob.slider.getTextBoxWidth(), 72);
    EXPECT_EQ (knob.slider.getTextBoxHeight(), 18);
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 35.0);
    EXPECT_EQ (knob.nameLabel.getText(), "Drive");
    bool labelTakesClicks = true, labelChildrenTakeClicks = true;
    knob.nameLabel.getInterceptsMouseClicks (labelTakesClicks, labelChildrenTakeClicks);
    EXPECT_FALSE (labelTakesClicks || labelChildrenTakeClicks);

    // The slider and the parameter follow each other.
    knob.slider.setValue (70.0, juce::sendNotificationSync);
    EXPECT_NEAR (processor.apvts.getRawParameterValue ("drive")->load(), 70.0f, 1e-4f);
    processor.apvts.getParameter ("drive")->setValueNotifyingHost (0.25f);
    EXPECT_NEAR (knob.slider.getValue(), 25.0, 1e-4);

    // Hover shows nothing without art, even when the window is enabled.
    knob.setValueWindowEnabled (true);
    knob.mouseEnter (mouseEventFor (knob.slider));
    EXPECT_FALSE (knob.valueWindow.isVisible());
    EXPECT_FALSE (knob.isValueWindowActive());
}

TEST (Knob, UnknownParameterLeavesTheSliderUnbound)
{
    TestProcessor processor;
    zq::Knob knob (processor.apvts, "nope", "Nope");
    knob.slider.setValue (5.0);
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 5.0);
}

TEST (Knob, ArtModeTakesTheManifestRangeAndShowsTheValueOnHover)
{
    TestProcessor processor;
    KnobArt art (sharedAngles);
    zq::Knob knob (processor.apvts, "drive", "Drive");
    knob.setSize (100, 100);
    knob.setSkin (&art.skin, "knob");

    EXPECT_TRUE (knob.artMode());
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_TRUE (knob.nameLabel.isVisible()) << "no panel art: the name stays";
    const auto angles = knob.slider.getRotaryParameters();
    EXPECT_NEAR (angles.startAngleRadians, 3.6651917f, 1e-6f);
    EXPECT_NEAR (angles.endAngleRadians, 8.901179f, 1e-6f);
    EXPECT_TRUE (angles.stopAtEnd);

    knob.mouseEnter (mouseEventFor (knob.slider));
    EXPECT_TRUE (knob.valueWindow.isVisible());
    EXPECT_EQ (knob.valueWindow.getText(), knob.slider.getTextFromValue (knob.slider.getValue()));

    // Value changes update the text while it is shown.
    knob.slider.setValue (80.0, juce::sendNotificationSync);
    EXPECT_EQ (knob.valueWindow.getText(), knob.slider.getTextFromValue (80.0));

    // The pointer is not over the knob here, so an exit hides it.
    knob.mouseExit (mouseEventFor (knob.slider));
    EXPECT_FALSE (knob.valueWindow.isVisible());

    // Disabled: hover shows nothing; disabling while shown hides at once.
    knob.mouseEnter (mouseEventFor (knob));
    ASSERT_TRUE (knob.valueWindow.isVisible());
    knob.setValueWindowEnabled (false);
    EXPECT_FALSE (knob.valueWindow.isVisible());
    knob.mouseEnter (mouseEventFor (knob));
    EXPECT_FALSE (knob.valueWindow.isVisible());
    knob.setValueWindowEnabled (true);
    knob.mouseEnter (mouseEventFor (knob));
    EXPECT_TRUE (knob.valueWindow.isVisible());

    // Back to vectors.
    knob.setSkin (nullptr, "knob");
    EXPECT_FALSE (knob.artMode());
    EXPECT_FALSE (knob.valueWindow.isVisible());
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
}

TEST (Knob, PanelArtHidesTheName)
{
    TestProcessor processor;
    KnobArt art (sharedAngles, true);
    zq::Knob knob (processor.apvts, "drive", "Drive");
    knob.setSize (100, 100);
    knob.setSkin (&art.skin, "knob");
    EXPECT_FALSE (knob.nameLabel.isVisible());
    EXPECT_EQ (knob.slider.getBounds(), Rect (0, 0, 100, 100));

    // A skin without the named layer: vector mode, name back.
    knob.setSkin (&art.skin, "other");
    EXPECT_FALSE (knob.artMode());
    EXPECT_TRUE (knob.nameLabel.isVisible());
}

TEST (Knob, AngleRangeIsWrappedAndBounded)
{
    TestProcessor processor;
    struct Case
    {
        const char* manifest;
        float start, end;
    };
    const float twoPi = 6.2831855f;
    const Case cases[] = {
        { sharedAngles, 3.6651917f, 8.901179f },
        { R"({"knob": {"startDegrees": -400, "endDegrees": -200}})", 5.5850534f, 9.075712f },
        // Only one key: the slider's own (JUCE default) range, set again with stopAtEnd.
        { R"({"knob": {"startDegrees": -150}})", 1.2f * juce::MathConstants<float>::pi,
          2.8f * juce::MathConstants<float>::pi },
        // Too large for a float: infinite, so the slider's range stands.
        { R"({"knob": {"startDegrees": -1e39, "endDegrees": 150}})", 1.2f * juce::MathConstants<float>::pi,
          2.8f * juce::MathConstants<float>::pi },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.manifest);
        KnobArt art (c.manifest);
        zq::Knob knob (processor.apvts, "drive", "Drive");
        knob.setSkin (&art.skin, "knob");
        const auto angles = knob.slider.getRotaryParameters();
        EXPECT_NEAR (angles.startAngleRadians, c.start, 1e-5f);
        EXPECT_NEAR (angles.endAngleRadians, c.end, 1e-5f);
        EXPECT_TRUE (angles.stopAtEnd);
    }

    // Huge but finite angles end at once, in one turn from zero, sweeping at most one turn.
    const auto huge = zq::Knob::wrapAngles ({ -1.0e30f, 2.0f }, { 1.0f, 2.0f });
    EXPECT_GE (huge.getStart(), 0.0f);
    EXPECT_LT (huge.getStart(), twoPi);
    EXPECT_NEAR (huge.getLength(), twoPi, 1e-5f);
    const auto infinite = zq::Knob::wrapAngles ({ -std::numeric_limits<float>::infinity(), 0.0f }, { 1.0f, 2.0f });
    EXPECT_EQ (infinite, juce::Range<float> (1.0f, 2.0f));

    // An empty manifest range sets nothing.
    KnobArt reversed (R"({"knob": {"startDegrees": 150, "endDegrees": -150}})");
    zq::Knob knob (processor.apvts, "drive", "Drive");
    const auto before = knob.slider.getRotaryParameters();
    knob.setSkin (&reversed.skin, "knob");
    EXPECT_EQ (knob.slider.getRotaryParameters().startAngleRadians, before.startAngleRadians);
    EXPECT_EQ (knob.slider.getRotaryParameters().stopAtEnd, before.stopAtEnd);
}
