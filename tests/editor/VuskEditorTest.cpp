// The product editor as the processor creates it, on the shipped art: face mode with the dial on
// "vusk", the texts screen readers get, the About panel, and the panel art at the density the UI
// scale needs.
#include "EditorProbe.h"
#include "Snapshot.h"

#include "PluginEditor.h"
#include "PluginProcessor.h"

#include "zq/AboutPanel.h"
#include "zq/ArtImage.h"
#include "zq/ArtStore.h"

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

TEST (VuskEditor, OpensInFaceModeOnTheShippedArt)
{
    VuskProcessor processor;
    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);
    ASSERT_NE (editor->getSkin().panel, nullptr) << "this build has no art bundle";

    // The shipped bundle holds the whole scene: the dial over the blower, no knob, 60 Hz.
    EXPECT_TRUE (editor->hasFace());
    EXPECT_TRUE (editor->isResizable());
    auto& dial = editor->getDial();
    EXPECT_TRUE (dial.isVisible());
    EXPECT_EQ (dial.getParentComponent(), editor.get());
    EXPECT_EQ (editor->getKnob().getParentComponent(), nullptr);
    EXPECT_TRUE (editor->getLamp().sceneDrawn);
    VuskEditorProbe probe (*editor);
    EXPECT_EQ (probe.animTimer().getTimerInterval(), 1000 / 60);

    editor->setSize (840, 630);
    EXPECT_EQ (dial.getBounds(), Rect (10, 484, 87, 87));

    // Bound to "vusk", double-click back to its default; the hidden knob follows too.
    dial.setValue (80.0, juce::sendNotificationSync);
    EXPECT_NEAR (processor.apvts.getRawParameterValue ("vusk")->load(), 80.0f, 1e-4f);
    EXPECT_NEAR (editor->getKnob().slider.getValue(), 80.0, 1e-4);
    EXPECT_TRUE (dial.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (dial.getDoubleClickReturnValue(), 35.0);
    EXPECT_DOUBLE_EQ (dial.getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ (dial.getMaximum(), 100.0);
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
    EXPECT_EQ (editor->getDial().getTitle(), "Vusk");
    EXPECT_TRUE (editor->getDial().getHelpText().startsWith (knob.slider.getHelpText() + " On the face"));
    EXPECT_EQ (editor->getLamp().getTitle(), "Gain reduction");

    auto& badge = editor->getLogoBadge();
    EXPECT_EQ (badge.getName(), "Tavisk Audio");
    EXPECT_EQ (badge.getTitle(), "Tavisk Audio");
    EXPECT_EQ (badge.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    editor->logoClicked();
    ASSERT_NE (editor->getAboutPanel(), nullptr);
    EXPECT_EQ (editor->getAboutPanel()->linkButton.getTitle(), "Open tavisk.audio");
    EXPECT_EQ (editor->getAboutPanel()->closeButton.getButtonText(), "Close");
}

TEST (VuskEditor, PanelArtAtTheDensityOfTheUiScale)
{
    VuskProcessor processor;
    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);
    const auto* panel = editor->getSkin().panel;
    ASSERT_NE (panel, nullptr) << "this build has no art bundle";

    ASSERT_TRUE (panel->slot (1).data != nullptr && panel->slot (2).data != nullptr);
    const auto& oneX = panel->decode (1);
    const auto& twoX = panel->decode (2);
    ASSERT_TRUE (oneX.isValid() && twoX.isValid());

    // The base's backdrop alone: the scene paints over the panel.
    const auto backdrop = [&] (int width, int height)
    {
        editor->setSize (width, height);
        return snapshot::drawn (width, height, [&] (juce::Graphics& g) { editor->zq::EditorBase::paint (g); });
    };

    // At UI scale 1 the 1x pixels land one to one.
    const auto atOne = backdrop (560, 420);
    int same = 0, checked = 0;
    for (int y = 5; y < 80; y += 7)
        for (int x = 5; x < 500; x += 13)
        {
            ++checked;
            same += atOne.getPixelAt (x, y) == oneX.getPixelAt (x, y) ? 1 : 0;
        }
    EXPECT_EQ (same, checked);

    // At UI scale 1.5 the 2x art is drawn, scaled down by 0.75.
    const auto atOneAndAHalf = backdrop (840, 630);
    const auto reference =
        snapshot::drawn (840, 630,
                         [&] (juce::Graphics& g) {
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
