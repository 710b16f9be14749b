// Selector, art button and button group.
#include "FakeArt.h"
#include "MouseEvents.h"
#include "Snapshot.h"
#include "TestProcessor.h"

#include "zq/ArtStore.h"
#include "zq/ButtonGroup.h"
#include "zq/Colours.h"
#include "zq/LookAndFeel.h"
#include "zq/Selector.h"

#include <gtest/gtest.h>

namespace
{
const std::vector<juce::Colour> threeFrames { juce::Colour (0xffff0000), juce::Colour (0xff00ff00),
                                              juce::Colour (0xff0000ff) };

struct SkinOf
{
    explicit SkinOf (FakeArt& art) : store (art.source()), skin (store.makeSkin()) {}
    zq::ArtStore store;
    zq::Skin skin;
};

void fill (zq::Selector& selector, int items)
{
    for (int i = 1; i <= items; ++i)
        selector.addItem ("Item " + juce::String (i), i);
}

juce::uint32 paintedCentre (zq::ArtButton& button, bool highlighted, bool down)
{
    return snapshot::argb (snapshot::drawn (button.getWidth(), button.getHeight(),
                                            [&] (juce::Graphics& g) { button.paintButton (g, highlighted, down); }),
                           button.getWidth() / 2, 2);
}
} // namespace

TEST (Selector, CycleModeStepsThroughTheItems)
{
    zq::Selector selector ("Shape", zq::Selector::Mode::cycle);
    EXPECT_EQ (selector.getTitle(), "Shape");
    EXPECT_EQ (selector.getDescription(), "Shape");
    EXPECT_TRUE (selector.getName().isEmpty());
    selector.setSize (80, 24);

    selector.mouseDown (mouseEventFor (selector)); // an empty box does what a combo box does
    EXPECT_EQ (selector.getSelectedItemIndex(), -1);

    fill (selector, 3);
    selector.mouseDown (mouseEventFor (selector));
    EXPECT_EQ (selector.getSelectedItemIndex(), 0) << "no selection: the first";
    selector.setSelectedItemIndex (2, juce::dontSendNotification);
    int changes = 0;
    selector.onChange = [&] { ++changes; };
    selector.mouseDown (mouseEventFor (selector));
    EXPECT_EQ (selector.getSelectedItemIndex(), 0) << "wraps round";
    EXPECT_EQ (changes, 1) << "notified at once";
}

TEST (Selector, DrawsTheSelectedFrame)
{
    FakeArt art;
    art.strip ("selector", 1, 10, 10, threeFrames);
    SkinOf withoutCount (art);
    zq::Selector selector ("Shape", zq::Selector::Mode::popup);
    selector.setSize (40, 20);
    fill (selector, 6);

    selector.setSkin (&withoutCount.skin, "missing");
    EXPECT_FALSE (selector.hasArt());
    EXPECT_EQ (selector.findColour (juce::ComboBox::textColourId), zq::colours::text);
    selector.setSkin (&withoutCount.skin, "selector");
    EXPECT_TRUE (selector.hasArt());
    EXPECT_EQ (selector.findColour (juce::ComboBox::textColourId), juce::Colours::transparentBlack);

    // No count: one frame per item, so the strip's three frames are read as six half-width ones.
    selector.setSelectedItemIndex (3, juce::dontSendNotification);
    EXPECT_EQ (selector.artFrame(), 3);

    FakeArt counted;
    counted.strip ("selector", 1, 10, 10, threeFrames).json ("common", R"({"frames": {"selector": 3}})");
    SkinOf withCount (counted);
    selector.setSkin (&withCount.skin, "selector");
    EXPECT_EQ (selector.artFrame(), 2) << "past the strip: the last frame";
    EXPECT_EQ (snapshot::argb (snapshot::of (selector), 20, 10), threeFrames[2].getARGB());
    selector.setSelectedItemIndex (1, juce::dontSendNotification);
    EXPECT_EQ (snapshot::argb (snapshot::of (selector), 20, 10), threeFrames[1].getARGB());
}

TEST (ArtButton, FramesCaptionsAndFallback)
{
    zq::ArtButton button ("Go");
    button.setSize (60, 20);
    EXPECT_EQ (button.getButtonText(), "Go");
    EXPECT_EQ (button.getTitle(), "Go");
    EXPECT_EQ (button.getDescription(), "Go");

    FakeArt art;
    art.strip ("button", 1, 30, 10, threeFrames).json ("common", R"({"frames": {"button": 3}})");
    SkinOf three (art);
    button.skin = &three.skin;
    EXPECT_EQ (paintedCentre (button, true, false), threeFrames[2].getARGB()) << "hover frame";
    EXPECT_EQ (paintedCentre (button, true, true), threeFrames[1].getARGB()) << "down";
    EXPECT_EQ (paintedCentre (button, false, false), threeFrames[0].getARGB());
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (paintedCentre (button, false, false), threeFrames[1].getARGB()) << "on";
    button.setToggleState (false, juce::dontSendNotification);

    FakeArt two;
    two.strip ("button", 1, 30, 10, { threeFrames[0], threeFrames[1] });
    SkinOf twoFrames (two);
    button.skin = &twoFrames.skin;
    EXPECT_EQ (paintedCentre (button, true, false), threeFrames[0].getARGB()) << "no hover frame by default";

    // Caption as text in the middle band, or from the "words" strip when it has a frame.
    const auto captioned = snapshot::drawn (60, 20, [&] (juce::Graphics& g) { button.paintButton (g, false, false); });
    EXPECT_GT (snapshot::count (captioned, zq::colours::text, { 6, 6, 48, 8 }, 60), 3);
    const auto area = zq::ArtButton::captionArea ({ 0, 0, 60, 20 });
    EXPECT_EQ (area, juce::Rectangle<float> (6.0f, 6.0f, 48.0f, 8.0f));

    button.setLetteringFrame (1, 2);
    const auto noWords = snapshot::drawn (60, 20, [&] (juce::Graphics& g) { button.paintButton (g, false, false); });
    EXPECT_GT (snapshot::count (noWords, zq::colours::text, { 6, 6, 48, 8 }, 60), 3) << "no words art: text";

    FakeArt worded;
    worded.strip ("button", 1, 30, 10, { threeFrames[0], threeFrames[1] })
        .strip ("words", 1, 30, 10, { juce::Colour (0xff111111), juce::Colour (0xff222222) });
    SkinOf words (worded);
    button.skin = &words.skin;
    EXPECT_EQ (paintedCentre (button, false, false), 0xff222222u);

    // Without button art: JUCE's drawing through the look-and-feel.
    button.skin = nullptr;
    zq::LookAndFeel look;
    button.setLookAndFeel (&look);
    EXPECT_EQ (paintedCentre (button, false, false), zq::colours::panel.getARGB());
    button.setLookAndFeel (nullptr);
}

TEST (ButtonGroup, OneRadioButtonPerChoiceInStepWithTheParameter)
{
    TestProcessor processor;
    zq::ButtonGroup group (processor.apvts, "mode", "Mode");
    ASSERT_EQ (group.getNumButtons(), 4);
    EXPECT_EQ (group.getTitle(), "Mode");
    EXPECT_EQ (group.getDescription(), "Mode");
    EXPECT_TRUE (group.isFocusContainer());
    EXPECT_FALSE (group.isKeyboardFocusContainer());

    const char* names[] = { "Soft", "Warm", "Hot", "Wild" };
    for (int i = 0; i < 4; ++i)
    {
        auto* b = group.getButton (i);
        EXPECT_EQ (b->getButtonText(), names[i]);
        EXPECT_EQ (b->getTitle(), names[i]);
        EXPECT_EQ (b->getDescription(), juce::String ("Mode: ") + names[i]);
        EXPECT_TRUE (b->getClickingTogglesState());
        EXPECT_EQ (b->getRadioGroupId(), group.getButton (0)->getRadioGroupId());
        EXPECT_EQ (b->getToggleState(), i == 1) << "starts on the parameter's value";
    }
    EXPECT_TRUE (group.getButton (0)->isConnectedOnRight() && ! group.getButton (0)->isConnectedOnLeft());
    EXPECT_TRUE (group.getButton (1)->isConnectedOnRight() && group.getButton (1)->isConnectedOnLeft());
    EXPECT_TRUE (! group.getButton (3)->isConnectedOnRight() && group.getButton (3)->isConnectedOnLeft());

    // Values to buttons, halves to the even neighbour.
    const std::pair<float, int> shown[] = { { 1.6f, 2 }, { 2.5f, 2 }, { 3.5f, 4 }, { 0.0f, 0 } };
    for (const auto& [value, index] : shown)
    {
        group.showParameterValue (value);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (group.getButton (i)->getToggleState(), i == index) << value;
    }

    // The parameter drives the buttons, and a click sets the parameter.
    processor.apvts.getParameter ("mode")->setValueNotifyingHost (
        processor.apvts.getParameter ("mode")->convertTo0to1 (3.0f));
    EXPECT_TRUE (group.getButton (3)->getToggleState());
    auto* hot = group.getButton (2);
    hot->setToggleState (true, juce::dontSendNotification);
    hot->onClick();
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("mode")->load(), 2.0f);

    group.setHelpText ("Pick one.");
    EXPECT_EQ (group.getHelpText(), "Pick one.");
    EXPECT_EQ (group.getButton (3)->getHelpText(), "Pick one.");
}

TEST (ButtonGroup, LayoutSplitsTheRemainderToTheLastButtons)
{
    TestProcessor processor;
    zq::ButtonGroup group (processor.apvts, "mode", "Mode");
    group.setSize (90, 30);
    const int widths[] = { 22, 22, 23, 23 };
    int x = 0;
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (group.getButton (i)->getBounds(), juce::Rectangle<int> (x, 0, widths[i], 30));
        x += widths[i];
    }

    group.setVertical (true);
    const int heights[] = { 7, 7, 8, 8 };
    int y = 0;
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (group.getButton (i)->getBounds(), juce::Rectangle<int> (0, y, 90, heights[i]));
        y += heights[i];
    }

    // Taller than wide stacks without being asked.
    group.setVertical (false);
    group.setSize (30, 90);
    EXPECT_EQ (group.getButton (3)->getBounds(), juce::Rectangle<int> (0, 67, 30, 23));
}

TEST (ButtonGroup, GroupsTakeDistinctRadioNumbersAndUnknownIdsStayEmpty)
{
    TestProcessor processor;
    zq::ButtonGroup first (processor.apvts, "mode", "A");
    zq::ButtonGroup second (processor.apvts, "mode", "B");
    const auto a = first.getButton (0)->getRadioGroupId();
    EXPECT_GE (a, 39680);
    EXPECT_EQ (second.getButton (0)->getRadioGroupId(), a + 1);

    zq::ButtonGroup none (processor.apvts, "nothing", "None");
    EXPECT_EQ (none.getNumButtons(), 0);
    none.setSize (50, 20);
    none.setVertical (true);

    FakeArt art;
    art.strip ("button", 1, 10, 10, { threeFrames[0], threeFrames[1] });
    SkinOf skin (art);
    first.setSkin (&skin.skin);
    EXPECT_EQ (first.getButton (2)->skin, &skin.skin);
}
