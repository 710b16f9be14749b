// What the editor base paints: letterbox, title strip, panel art at the right density, backdrop,
// logo badge and the About panel over everything.
#include "FakeArt.h"
#include "Snapshot.h"
#include "TestProcessor.h"

#include "zq/AboutPanel.h"
#include "zq/ArtImage.h"
#include "zq/ArtStore.h"
#include "zq/Colours.h"
#include "zq/EditorBase.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour red (0xffff0000), green (0xff00ff00), blue (0xff0000ff), white (0xffffffff);

// Panel art whose densities are told apart by colour.
void addDensityPanel (FakeArt& art)
{
    art.solid ("panel", 1, 560, 420, red)
        .solid ("panel", 2, 1120, 840, green)
        .solid ("panel", 3, 1680, 1260, blue)
        .solid ("logo", 1, 44, 44, white)
        .json ("art", R"({"layout": {"content": [0, 0, 560, 420], "logo": [510, 370, 44, 44]}})");
}

class CountingEditor : public zq::EditorBase
{
public:
    using zq::EditorBase::EditorBase;
    void artReleased() override { ++released; }
    int released = 0;
};
} // namespace

TEST (EditorPaint, LetterboxMarginsAndTitleStripWithoutArt)
{
    TestProcessor processor;
    zq::EditorBase editor (processor, 560, 420);
    editor.setSize (1000, 600);
    const auto image = snapshot::of (editor);

    for (const auto& p : { juce::Point<int> (50, 300), juce::Point<int> (950, 300), juce::Point<int> (0, 0),
                           juce::Point<int> (999, 599) })
        EXPECT_EQ (snapshot::argb (image, p.x, p.y), 0xff1f1d1bu) << p.toString();

    // The rule under the strip (43 high at this scale) spans the strip between its margins.
    EXPECT_EQ (snapshot::argb (image, 200, 43), zq::colours::outline.getARGB());
    EXPECT_EQ (snapshot::argb (image, 116, 43), 0xff1f1d1bu);
    // Title lettering at the left of the strip, version at the right.
    EXPECT_GT (snapshot::count (image, zq::colours::text, { 117, 0, 150, 43 }, 40), 20);
    EXPECT_GT (snapshot::count (image, zq::colours::textDim, { 700, 0, 183, 43 }, 40), 10);
}

TEST (EditorPaint, PanelArtAtTheDensityThePixelScaleNeeds)
{
    TestProcessor processor;
    FakeArt art;
    addDensityPanel (art);
    zq::EditorBase editor (processor, art.source(), 560, 420);

    editor.setSize (560, 420);
    EXPECT_EQ (snapshot::argb (snapshot::of (editor), 280, 210), red.getARGB()) << "UI scale 1: 1x";
    EXPECT_EQ (snapshot::argb (snapshot::of (editor, 2.0f), 560, 420), green.getARGB()) << "display scale 2: 2x";
    EXPECT_EQ (snapshot::argb (snapshot::of (editor, 2.5f), 700, 525), blue.getARGB()) << "display scale 2.5: 3x";

    editor.setSize (840, 630);
    EXPECT_EQ (snapshot::argb (snapshot::of (editor), 420, 315), green.getARGB()) << "UI scale 1.5: 2x";

    editor.setSize (1000, 600);
    const auto letterboxed = snapshot::of (editor);
    EXPECT_EQ (snapshot::argb (letterboxed, 50, 300), 0xff1f1d1bu);
    EXPECT_EQ (snapshot::argb (letterboxed, 500, 300), green.getARGB());
    EXPECT_EQ (snapshot::argb (letterboxed, 860, 560), white.getARGB()) << "logo badge";
}

TEST (EditorPaint, LetteringOverPanelAndBackdropWithVignetteInTheMargins)
{
    TestProcessor processor;
    FakeArt art;
    art.solid ("panel", 1, 560, 420, red)
        .solid ("lettering", 1, 560, 420, blue.withAlpha ((juce::uint8) 128))
        .solid ("backdrop", 1, 8, 8, juce::Colour (0xff808080));
    zq::EditorBase editor (processor, art.source(), 560, 420);

    editor.setSize (560, 420);
    const auto fitted = snapshot::of (editor);
    const auto mixed = fitted.getPixelAt (280, 210);
    EXPECT_NEAR (mixed.getRed(), 127, 2);
    EXPECT_NEAR (mixed.getBlue(), 128, 2);

    editor.setSize (1000, 600);
    const auto image = snapshot::of (editor);
    const auto marginMiddle = image.getPixelAt (50, 300);
    const auto corner = image.getPixelAt (0, 0);
    EXPECT_GT (marginMiddle.getRed(), 100) << "the backdrop covers the margins";
    EXPECT_LT (corner.getRed(), marginMiddle.getRed()) << "the vignette darkens towards the corners";
    EXPECT_NEAR (corner.getRed(), 128 * (255 - 77) / 255, 4);
}

TEST (EditorPaint, LogoOpensAnAboutPanelThatCoversTheEditor)
{
    TestProcessor processor;
    FakeArt art;
    addDensityPanel (art);
    zq::EditorBase editor (processor, art.source(), 560, 420);
    editor.setSize (560, 420);
    EXPECT_EQ (editor.getAboutPanel(), nullptr);

    editor.getLogoBadge().onClick();
    auto* panel = editor.getAboutPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getBounds(), editor.getLocalBounds());
    EXPECT_EQ (editor.getIndexOfChildComponent (panel), editor.getNumChildComponents() - 1) << "in front";
    EXPECT_TRUE (panel->isOpaque());

    const auto image = snapshot::of (editor);
    EXPECT_EQ (snapshot::argb (image, 280, 1), zq::colours::accentSoft.getARGB());
    EXPECT_EQ (snapshot::argb (image, 280, 3), 0xff1f1d1bu);
    EXPECT_EQ (snapshot::argb (image, 532, 392), 0xff1f1d1bu) << "the logo is covered";
    EXPECT_EQ (snapshot::argb (image, 20, 400), 0xff1f1d1bu) << "the panel art is covered";
    EXPECT_EQ (snapshot::count (image, red), 0);

    panel->closeButton.onClick();
    EXPECT_FALSE (panel->isVisible());
    EXPECT_EQ (snapshot::argb (snapshot::of (editor), 20, 400), red.getARGB());

    // Reopened after a resize: the same panel, at the new size, in front again.
    editor.setSize (700, 700);
    EXPECT_EQ (panel->getBounds(), editor.getLocalBounds()) << "resized while hidden";
    editor.logoClicked();
    EXPECT_EQ (editor.getAboutPanel(), panel);
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 700, 700));
}

TEST (EditorPaint, ReleasedArtDecodesAgainAndIsSharedBetweenEditors)
{
    TestProcessor processor;
    FakeArt art;
    addDensityPanel (art);
    CountingEditor first (processor, art.source(), 560, 420);
    CountingEditor second (processor, art.source(), 560, 420);
    first.setSize (560, 420);
    second.setSize (840, 630);
    ASSERT_EQ (first.getSkin().store, second.getSkin().store);

    const auto* panel = first.getSkin().panel;
    ASSERT_NE (panel, nullptr);
    snapshot::of (first);
    EXPECT_TRUE (panel->slot (1).image.isValid());
    EXPECT_FALSE (panel->slot (2).image.isValid()) << "nothing is decoded before it is drawn";
    snapshot::of (second);
    EXPECT_TRUE (panel->slot (2).image.isValid());

    first.releaseArtMemory();
    EXPECT_EQ (first.released, 1);
    EXPECT_FALSE (panel->slot (1).image.isValid());
    EXPECT_FALSE (panel->slot (2).image.isValid()) << "the other editor's images go too";

    EXPECT_EQ (snapshot::argb (snapshot::of (second), 420, 315), green.getARGB());
    EXPECT_TRUE (panel->slot (2).image.isValid());
}
