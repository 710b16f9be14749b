// The toolkit look: palette, fonts, frame choice, vector and art knobs, buttons, menus.
#include "FakeArt.h"
#include "Snapshot.h"
#include "TestProcessor.h"

#include "zq/ArtStore.h"
#include "zq/Colours.h"
#include "zq/EditorBase.h"
#include "zq/LookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
const std::vector<juce::Colour> fiveFrames { juce::Colour (0xffff0000), juce::Colour (0xff00ff00),
                                             juce::Colour (0xff0000ff), juce::Colour (0xffffff00),
                                             juce::Colour (0xff00ffff) };

juce::Image knobImage (zq::LookAndFeel& look, juce::Slider& slider, int size, float pos)
{
    const auto start = slider.getRotaryParameters().startAngleRadians;
    const auto end = slider.getRotaryParameters().endAngleRadians;
    return snapshot::drawn (
        size, size, [&] (juce::Graphics& g) { look.drawRotarySlider (g, 0, 0, size, size, pos, start, end, slider); });
}
} // namespace

TEST (LookAndFeel, PaletteAndColourIds)
{
    using namespace zq::colours;
    EXPECT_EQ (background.getARGB(), 0xff1f1d1bu);
    EXPECT_EQ (panel.getARGB(), 0xff2a2724u);
    EXPECT_EQ (outline.getARGB(), 0xff4a453fu);
    EXPECT_EQ (text.getARGB(), 0xfff2e9dcu);
    EXPECT_EQ (textDim.getARGB(), 0xff9a918au);
    EXPECT_EQ (accent.getARGB(), 0xffff7a3du);
    EXPECT_EQ (accentSoft.getARGB(), 0xff8a4a2au);
    EXPECT_EQ (good.getARGB(), 0xff7ed07eu);
    EXPECT_EQ (warn.getARGB(), 0xffffc857u);

    zq::LookAndFeel look;
    const std::pair<int, juce::Colour> ids[] = {
        { juce::ResizableWindow::backgroundColourId, background },
        { juce::Slider::rotarySliderFillColourId, accent },
        { juce::Slider::rotarySliderOutlineColourId, accentSoft },
        { juce::Slider::thumbColourId, text },
        { juce::Slider::textBoxTextColourId, text },
        { juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack },
        { juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack },
        { juce::Label::textColourId, text },
        { juce::TextButton::buttonColourId, panel },
        { juce::TextButton::buttonOnColourId, accent },
        { juce::TextButton::textColourOffId, text },
        { juce::TextButton::textColourOnId, background },
        { juce::ToggleButton::textColourId, text },
        { juce::ToggleButton::tickColourId, accent },
        { juce::ComboBox::backgroundColourId, panel },
        { juce::ComboBox::textColourId, text },
        { juce::ComboBox::outlineColourId, outline },
        { juce::PopupMenu::backgroundColourId, panel },
        { juce::PopupMenu::textColourId, text },
        { juce::PopupMenu::highlightedBackgroundColourId, accent },
        { juce::PopupMenu::highlightedTextColourId, background },
    };
    for (const auto& [id, colour] : ids)
        EXPECT_EQ (look.findColour (id), colour) << juce::String::toHexString (id);
}

TEST (LookAndFeel, FontsAreTheDefaultSansBoldAndRegular)
{
    const auto title = zq::LookAndFeel::titleFont (16.0f);
    const auto body = zq::LookAndFeel::bodyFont (12.0f);
    EXPECT_FLOAT_EQ (title.getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (body.getHeight(), 12.0f);
    EXPECT_TRUE (title.isBold());
    EXPECT_FALSE (body.isBold());
    EXPECT_EQ (title.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (body.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ (body.getExtraKerningFactor(), 0.0f);
    EXPECT_FLOAT_EQ (body.getHorizontalScale(), 1.0f);
    EXPECT_FALSE (body.isUnderlined());
}

TEST (LookAndFeel, FrameChoice)
{
    EXPECT_EQ (zq::LookAndFeel::knobFrame (5, 0.0f), 0);
    EXPECT_EQ (zq::LookAndFeel::knobFrame (5, 0.5f), 2);
    EXPECT_EQ (zq::LookAndFeel::knobFrame (5, 1.0f), 4);

    struct Case
    {
        int frames;
        bool down, on, highlighted;
        int frame;
    };
    const Case cases[] = {
        { 2, false, false, false, 0 }, { 2, true, false, false, 1 }, { 2, false, true, false, 1 },
        { 2, false, false, true, 0 },  { 3, false, false, true, 2 }, { 3, true, false, true, 1 },
        { 1, true, true, true, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (zq::LookAndFeel::buttonFrame (c.frames, c.down, c.on, c.highlighted), c.frame)
            << c.frames << c.down << c.on << c.highlighted;
}

TEST (LookAndFeel, VectorKnobArcsPointerAndDisabledColours)
{
    zq::LookAndFeel look;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);

    const auto atZero = knobImage (look, slider, 100, 0.0f);
    EXPECT_EQ (snapshot::count (atZero, zq::colours::accent, {}, 2), 0) << "no value arc at 0";
    EXPECT_GT (snapshot::count (atZero, zq::colours::accentSoft, {}, 2), 100);
    EXPECT_EQ (snapshot::argb (atZero, 50, 50), zq::colours::panel.getARGB()) << "body";
    EXPECT_GT (snapshot::count (atZero, zq::colours::text, {}, 2), 20) << "pointer";

    const auto halfway = knobImage (look, slider, 100, 0.5f);
    EXPECT_GT (snapshot::count (halfway, zq::colours::accent, {}, 2), 100);
    // Pointing straight up at half travel of JUCE's default range.
    EXPECT_EQ (snapshot::argb (halfway, 50, 30), zq::colours::text.getARGB());

    slider.setEnabled (false);
    const auto disabled = knobImage (look, slider, 100, 0.5f);
    EXPECT_EQ (snapshot::count (disabled, zq::colours::accent, {}, 2), 0);
    EXPECT_EQ (snapshot::count (disabled, zq::colours::accentSoft, {}, 2), 0);
    EXPECT_GT (snapshot::count (disabled, zq::colours::outline, {}, 2), 50);
    EXPECT_GT (snapshot::count (disabled, zq::colours::textDim, {}, 2), 50);
    EXPECT_EQ (snapshot::argb (disabled, 50, 50), zq::colours::panel.getARGB());
    EXPECT_EQ (snapshot::argb (disabled, 50, 30), zq::colours::text.getARGB());

    // r = 10: the track and the pointer keep their minimum width of 3.
    slider.setEnabled (true);
    const auto small = knobImage (look, slider, 32, 0.5f);
    EXPECT_GT (snapshot::count (small, zq::colours::accentSoft, {}, 2)
                   + snapshot::count (small, zq::colours::accent, {}, 2),
               20);
    EXPECT_GT (snapshot::count (small, zq::colours::text, {}, 40), 0);
}

TEST (LookAndFeel, ArtKnobFilmStripSingleImageAndDisabledWash)
{
    FakeArt art;
    art.strip ("knob", 1, 20, 20, fiveFrames)
        .json ("art", R"({"frames": {"knob": 5}})")
        .solid ("dial", 1, 40, 40, juce::Colour (0xff00ff00));
    zq::ArtStore store (art.source());
    auto skin = store.makeSkin();
    zq::LookAndFeel look;
    look.skin = &skin;

    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    EXPECT_EQ (snapshot::argb (knobImage (look, slider, 100, 0.0f), 50, 50), fiveFrames[0].getARGB());
    EXPECT_EQ (snapshot::argb (knobImage (look, slider, 100, 0.5f), 50, 50), fiveFrames[2].getARGB());
    EXPECT_EQ (snapshot::argb (knobImage (look, slider, 100, 1.0f), 50, 50), fiveFrames[4].getARGB());
    // A film strip fills the inset bounds, not a square.
    EXPECT_EQ (snapshot::argb (knobImage (look, slider, 100, 0.0f), 7, 7), fiveFrames[0].getARGB());

    // A layer without a frame count is one image, rotated.
    slider.getProperties().set ("zqKnobArt", "dial");
    const auto single = knobImage (look, slider, 100, 0.25f);
    EXPECT_EQ (snapshot::argb (single, 50, 50), 0xff00ff00u);
    EXPECT_EQ (snapshot::argb (single, 2, 2), 0u) << "outside the inset square";

    // Disabled art is washed with the background over its rectangle, corners included.
    slider.getProperties().set ("zqKnobArt", "knob");
    slider.setEnabled (false);
    const auto washed = knobImage (look, slider, 100, 0.0f).getPixelAt (7, 7);
    const auto expected = fiveFrames[0].overlaidWith (zq::colours::background.withAlpha (0.55f));
    EXPECT_NEAR (washed.getRed(), expected.getRed(), 2);
    EXPECT_NEAR (washed.getGreen(), expected.getGreen(), 2);

    // A layer the store does not have: vectors.
    slider.setEnabled (true);
    slider.getProperties().set ("zqKnobArt", "nothing");
    EXPECT_EQ (snapshot::argb (knobImage (look, slider, 100, 0.0f), 50, 50), zq::colours::panel.getARGB());
}

TEST (LookAndFeel, ButtonsFromArtOrVectors)
{
    FakeArt art;
    art.strip ("button", 1, 10, 10, { juce::Colour (0xffff0000), juce::Colour (0xff00ff00) });
    zq::ArtStore store (art.source());
    auto skin = store.makeSkin();
    zq::LookAndFeel look;
    juce::TextButton button ("b");
    button.setSize (40, 20);

    const auto paint = [&] (bool highlighted, bool down)
    {
        return snapshot::drawn (40, 20,
                                [&] (juce::Graphics& g)
                                { look.drawButtonBackground (g, button, juce::Colours::pink, highlighted, down); });
    };

    // Vectors: panel fill, accent when on, outline around.
    EXPECT_EQ (snapshot::argb (paint (false, false), 20, 10), zq::colours::panel.getARGB());
    EXPECT_EQ (snapshot::count (paint (false, false), zq::colours::panel.interpolatedWith (zq::colours::outline, 0.5f),
                                { 20, 1, 1, 1 }, 2),
               1)
        << "a one-pixel outline on the inset edge";
    EXPECT_EQ (snapshot::argb (paint (true, false), 20, 10), zq::colours::panel.brighter (0.08f).getARGB());
    EXPECT_EQ (snapshot::argb (paint (true, true), 20, 10), zq::colours::panel.darker (0.2f).getARGB());
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (snapshot::argb (paint (false, false), 20, 10), zq::colours::accent.getARGB());

    look.skin = &skin;
    EXPECT_EQ (snapshot::argb (paint (false, false), 20, 10), 0xff00ff00u) << "on: frame 1";
    button.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (snapshot::argb (paint (true, false), 20, 10), 0xffff0000u) << "two frames: no hover frame";
    EXPECT_EQ (snapshot::argb (paint (false, true), 20, 10), 0xff00ff00u) << "down: frame 1";
}

TEST (LookAndFeel, TogglesFromArtCarryTextOnlyWithoutPanelArt)
{
    zq::LookAndFeel look;
    juce::ToggleButton toggle ("ON");
    toggle.setSize (60, 40);
    const auto paint = [&]
    { return snapshot::drawn (60, 40, [&] (juce::Graphics& g) { look.drawToggleButton (g, toggle, false, false); }); };

    // Without a skin: a vector button with the text in the body font.
    const auto plain = paint();
    EXPECT_EQ (snapshot::argb (plain, 4, 4), zq::colours::panel.getARGB());
    EXPECT_GT (snapshot::count (plain, zq::colours::text, {}, 40), 5);

    FakeArt art;
    art.strip ("toggle", 1, 30, 20, { juce::Colour (0xff000080), juce::Colour (0xff008000) });
    zq::ArtStore store (art.source());
    auto skin = store.makeSkin();
    look.skin = &skin;
    const auto withText = paint();
    EXPECT_EQ (snapshot::argb (withText, 2, 2), 0xff000080u);
    EXPECT_GT (snapshot::count (withText, zq::colours::text, { 0, 12, 60, 16 }, 40), 5) << "text in the middle 40 %";
    EXPECT_EQ (snapshot::count (withText, zq::colours::text, { 0, 0, 60, 11 }, 40), 0);

    FakeArt withPanel;
    withPanel.strip ("toggle", 1, 30, 20, { juce::Colour (0xff000080), juce::Colour (0xff008000) })
        .solid ("panel", 1, 8, 8, juce::Colours::black);
    zq::ArtStore panelStore (withPanel.source());
    auto panelSkin = panelStore.makeSkin();
    look.skin = &panelSkin;
    toggle.setToggleState (true, juce::dontSendNotification);
    const auto lettered = paint();
    EXPECT_EQ (snapshot::count (lettered, juce::Colour (0xff008000), { 1, 1, 58, 38 }, 0), 58 * 38)
        << "the panel carries the text";
}

TEST (LookAndFeel, MenusOpenInsideTheEditor)
{
    TestProcessor processor;
    zq::EditorBase editor (processor, 560, 420);
    editor.setSize (560, 420);
    juce::ComboBox box;
    editor.addAndMakeVisible (box);
    box.setBounds (10, 10, 100, 20);
    juce::Label label;
    label.setSize (100, 20);
    zq::LookAndFeel look;

    for (int i = 1; i <= 3; ++i)
        box.addItem ("item " + juce::String (i), i);
    box.setSelectedId (3, juce::dontSendNotification);
    EXPECT_EQ (look.getOptionsForComboBoxPopupMenu (box, label).getItemThatMustBeVisible(), 0) << "fits: not scrolled";

    for (int i = 4; i <= 30; ++i)
        box.addItem ("item " + juce::String (i), i);
    EXPECT_EQ (look.getOptionsForComboBoxPopupMenu (box, label).getItemThatMustBeVisible(), 3);

    juce::ComboBox loose;
    loose.addItem ("a", 1);
    loose.setSelectedId (1, juce::dontSendNotification);
    EXPECT_EQ (look.getOptionsForComboBoxPopupMenu (loose, label).getItemThatMustBeVisible(), 1) << "no editor";

    const auto options = juce::PopupMenu::Options().withTargetComponent (&box);
    EXPECT_EQ (look.getParentComponentForMenuOptions (options), &editor);
    juce::Component elsewhere;
    EXPECT_EQ (look.getParentComponentForMenuOptions (options.withParentComponent (&elsewhere)), &elsewhere);
    EXPECT_EQ (look.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&loose)),
               nullptr);
}

TEST (LookAndFeel, SliderTextBoxUsesTheBodyFontCentred)
{
    zq::LookAndFeel look;
    juce::Slider slider;
    std::unique_ptr<juce::Label> box (look.createSliderTextBox (slider));
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 14.0f);
    EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (look.getLabelFont (*box).getHeight(), 14.0f);
}
