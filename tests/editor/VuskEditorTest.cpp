// The product editor on the toolkit: created by the processor, a vector knob on "vusk", the texts
// screen readers get, and the panel art at the density the UI scale needs when the bundle is built in.
#include "Snapshot.h"

#include "PluginEditor.h"
#include "PluginProcessor.h"

#include "zq/AboutPanel.h"
#include "zq/ArtImage.h"
#include "zq/ArtStore.h"
#include "zq/Colours.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

std::unique_ptr<VuskEditor> openEditor (VuskProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* vusk = dynamic_cast<VuskEditor*> (editor.get());
    if (vusk == nullptr)
        return nullptr;
    editor.release();
    return std::unique_ptr<VuskEditor> (vusk);
}
} // namespace

TEST (VuskEditor, OpensOnTheToolkitWithAVectorKnob)
{
    VuskProcessor processor;
    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);

    auto& knob = editor->getKnob();
    EXPECT_FALSE (knob.artMode());
    EXPECT_TRUE (knob.isVisible());
    EXPECT_EQ (knob.getParentComponent(), editor.get());
    EXPECT_TRUE (editor->isResizable());

    editor->setSize (560, 420);
    EXPECT_EQ (knob.getBounds(), Rect (155, 92, 250, 250));
    editor->setSize (840, 630);
    EXPECT_EQ (knob.getBounds(), Rect (232, 138, 375, 375)) << "232.5 rounds to even";
    editor->setSize (1000, 600);
    EXPECT_EQ (knob.getBounds(), Rect (321, 131, 357, 357));

    // Bound to "vusk", double-click back to its default.
    knob.slider.setValue (80.0, juce::sendNotificationSync);
    EXPECT_NEAR (processor.apvts.getRawParameterValue ("vusk")->load(), 80.0f, 1e-4f);
    EXPECT_TRUE (knob.slider.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (knob.slider.getDoubleClickReturnValue(), 35.0);
    EXPECT_DOUBLE_EQ (knob.slider.getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ (knob.slider.getMaximum(), 100.0);

    // The text box was made before the knob joined the editor; it still takes the toolkit's colours.
    juce::Label* textBox = nullptr;
    for (auto* child : knob.slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            textBox = label;
    ASSERT_NE (textBox, nullptr);
    EXPECT_EQ (textBox->findColour (juce::Label::outlineColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (textBox->findColour (juce::Label::textColourId), zq::colours::text);
    EXPECT_FLOAT_EQ (textBox->getFont().getHeight(), 14.0f);
}

TEST (VuskEditor, AccessibleTexts)
{
    VuskProcessor processor;
    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);
    auto& knob = editor->getKnob();

    EXPECT_EQ (knob.slider.getTitle(), "Vusk");
    EXPECT_EQ (knob.slider.getDescription(), "Vusk");
    EXPECT_EQ (knob.slider.getHelpText(),
               "How hard the room is pushed. Low: held down, peaks caught. Middle: a heavy 20:1 with the fast attack. "
               "High: past the panel -- the room crushed on the hit and breathing back up after it. The loudness stays "
               "the same all the way round. Double-click to reset.");
    EXPECT_EQ (knob.nameLabel.getText(), "Vusk");
    EXPECT_EQ (knob.valueWindow.getTitle(), "Vusk");

    auto& badge = editor->getLogoBadge();
    EXPECT_EQ (badge.getName(), "Tavisk Audio");
    EXPECT_EQ (badge.getTitle(), "Tavisk Audio");
    EXPECT_EQ (badge.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    editor->logoClicked();
    ASSERT_NE (editor->getAboutPanel(), nullptr);
    EXPECT_EQ (editor->getAboutPanel()->linkButton.getTitle(), "Open tavisk.audio");
    EXPECT_EQ (editor->getAboutPanel()->closeButton.getButtonText(), "Close");
}

TEST (VuskEditor, PaintsTheKnobAndLetterboxes)
{
    VuskProcessor processor;
    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);
    editor->setSize (1000, 600);
    const auto image = snapshot::of (*editor);

    EXPECT_EQ (snapshot::argb (image, 50, 300), 0xff1f1d1bu);
    EXPECT_EQ (snapshot::argb (image, 950, 300), 0xff1f1d1bu);

    const auto knobArea = editor->getKnob().getBounds();
    EXPECT_GT (snapshot::count (image, zq::colours::accent, knobArea, 2), 500) << "value arc";
    EXPECT_GT (snapshot::count (image, zq::colours::accentSoft, knobArea, 2), 500) << "track";
    EXPECT_GT (snapshot::count (image, zq::colours::panel, knobArea, 2), 5000) << "body";
    EXPECT_GT (snapshot::count (image, zq::colours::text, knobArea, 2), 100) << "pointer";
}

TEST (VuskEditor, PanelArtAtTheDensityOfTheUiScale)
{
    VuskProcessor processor;
    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);
    const auto* panel = editor->getSkin().panel;
    if (panel == nullptr)
        GTEST_SKIP() << "this build has no art bundle";

    ASSERT_TRUE (panel->slot (1).data != nullptr && panel->slot (2).data != nullptr);
    const auto& oneX = panel->decode (1);
    const auto& twoX = panel->decode (2);
    ASSERT_TRUE (oneX.isValid() && twoX.isValid());

    // At UI scale 1 the 1x pixels land one to one.
    editor->setSize (560, 420);
    const auto atOne = snapshot::of (*editor);
    int same = 0, checked = 0;
    for (int y = 5; y < 80; y += 7)
        for (int x = 5; x < 500; x += 13)
        {
            ++checked;
            same += atOne.getPixelAt (x, y) == oneX.getPixelAt (x, y) ? 1 : 0;
        }
    EXPECT_EQ (same, checked);

    // At UI scale 1.5 the 2x art is drawn, scaled down by 0.75.
    editor->setSize (840, 630);
    const auto atOneAndAHalf = snapshot::of (*editor);
    const auto reference = snapshot::drawn (840, 630, [&] (juce::Graphics& g) {
        g.drawImage (twoX, { 0.0f, 0.0f, 840.0f, 630.0f }, juce::RectanglePlacement::stretchToFit);
    });
    same = checked = 0;
    for (int y = 5; y < 120; y += 7)
        for (int x = 5; x < 700; x += 13)
        {
            ++checked;
            same += atOneAndAHalf.getPixelAt (x, y) == reference.getPixelAt (x, y) ? 1 : 0;
        }
    EXPECT_EQ (same, checked);
}
