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

// A logo whose pixels all differ, with clear and half-clear parts, so a sample landing elsewhere shows.
juce::Image patternedLogo (int size, int seed)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Random random (seed);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const auto alpha = (juce::uint8) (x < size / 5 ? 0 : (y < size / 4 ? 128 : 255));
            image.setPixelAt (x, y,
                              juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                            (juce::uint8) random.nextInt (256), alpha));
        }
    return image;
}

TEST (EditorPaint, LogoBadgeIsTheLogoDrawnInPlaceAtEveryScaleAndRegion)
{
    TestProcessor processor;
    FakeArt art;
    art.solid ("panel", 1, 560, 420, red)
        .solid ("panel", 2, 1120, 840, green)
        .image ("logo", 1, patternedLogo (44, 1))
        .image ("logo", 2, patternedLogo (88, 2))
        .json ("art", R"({"layout": {"content": [0, 0, 560, 420], "logo": [510, 370, 44, 44]}})");
    zq::EditorBase editor (processor, art.source(), 560, 420);
    auto& badge = editor.getLogoBadge();

    const struct
    {
        int width, height;
        float scale;
    } cases[] = { { 560, 420, 1.0f }, { 840, 630, 1.0f }, { 840, 630, 2.0f },  { 700, 525, 1.0f },
                  { 560, 420, 2.0f }, { 700, 525, 2.0f }, { 700, 525, 1.25f }, { 840, 630, 1.5f } };
    for (const auto& c : cases)
    {
        editor.setSize (c.width, c.height);
        ASSERT_TRUE (badge.isVisible());
        const auto where = juce::String (c.width) + "x" + juce::String (c.height) + " @" + juce::String (c.scale);

        // The regions a repaint may ask for: the whole editor, one through the badge's middle, one that
        // starts inside it, and again the whole (from what the earlier paints kept).
        const auto b = badge.getBounds();
        const juce::Rectangle<int> regions[] = { editor.getLocalBounds(),
                                                 { b.getX() - 3, b.getCentreY() - 2, b.getWidth() + 6, 5 },
                                                 b.withTrimmedLeft (b.getWidth() / 3).withTrimmedTop (7),
                                                 editor.getLocalBounds() };
        for (const auto& region : regions)
        {
            const auto painted = editor.createComponentSnapshot (region, true, c.scale);

            // The reference: everything but the badge, then the logo drawn straight into the same pixels
            // under the snapshot's own transform.
            badge.setVisible (false);
            auto expected = editor.createComponentSnapshot (region, true, c.scale);
            badge.setVisible (true);
            {
                juce::Graphics g (expected);
                g.addTransform (
                    juce::AffineTransform::scale ((float) expected.getWidth() / (float) region.getWidth(),
                                                  (float) expected.getHeight() / (float) region.getHeight()));
                g.setOrigin (b.getPosition() - region.getPosition());
                g.reduceClipRegion (badge.getLocalBounds());
                const auto pixelScale = editor.getSkin().pixelScale (g);
                g.drawImage (editor.getSkin().art ("logo")->forScale (pixelScale),
                             zq::EditorBase::LogoBadge::logoArea (badge.getLocalBounds().toFloat(), false),
                             juce::RectanglePlacement::stretchToFit);
            }

            // Painted whole, the pixels are JUCE's own; a region cutting through the logo makes JUCE step
            // its samples from the region's edge, which moves them by a 256th of a pixel at most.
            ASSERT_EQ (painted.getBounds(), expected.getBounds()) << where;
            const bool whole = region.contains (b);
            int largest = 0;
            for (int y = 0; y < painted.getHeight(); ++y)
                for (int x = 0; x < painted.getWidth(); ++x)
                {
                    const auto p = painted.getPixelAt (x, y), e = expected.getPixelAt (x, y);
                    for (const auto& [one, other] :
                         { std::pair (p.getAlpha(), e.getAlpha()), std::pair (p.getRed(), e.getRed()),
                           std::pair (p.getGreen(), e.getGreen()), std::pair (p.getBlue(), e.getBlue()) })
                        largest = std::max (largest, std::abs ((int) one - (int) other));
                }
            EXPECT_LE (largest, whole ? 0 : 2) << where << ", region " << region.toString();
        }
    }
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
