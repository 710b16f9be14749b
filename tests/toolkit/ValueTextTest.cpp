// Bitmap value text, the value window and the hidden readout.
#include "FakeArt.h"
#include "Snapshot.h"

#include "zq/ArtStore.h"
#include "zq/Colours.h"
#include "zq/DevReadout.h"
#include "zq/ValueText.h"
#include "zq/ValueWindow.h"

#include <gtest/gtest.h>

namespace
{
const juce::String sharedOrder = "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// A 41-cell glyph sheet, 10 x 20 per cell; cell i is coloured (i, 0, 255).
struct GlyphArt
{
    GlyphArt()
    {
        std::vector<juce::Colour> cells;
        for (int i = 0; i < sharedOrder.length(); ++i)
            cells.push_back (juce::Colour ((juce::uint8) i, 0, 255));
        art.strip ("glyphs", 1, 10, 20, cells).json ("common", R"({"glyphs": {"order": ")" + sharedOrder + R"("}})");
        store = std::make_unique<zq::ArtStore> (art.source());
        skin = store->makeSkin();
    }
    FakeArt art;
    std::unique_ptr<zq::ArtStore> store;
    zq::Skin skin;
};

int cellAt (const juce::Image& image, int x, int y)
{
    const auto p = image.getPixelAt (x, y);
    return p.getAlpha() == 0 ? -1 : p.getRed();
}
} // namespace

TEST (ValueText, GlyphCellsKeepTheirAspectAndCaseFolds)
{
    GlyphArt glyphs;
    float used = 0.0f;
    const auto image =
        snapshot::drawn (100, 30,
                         [&] (juce::Graphics& g)
                         {
                             used = zq::drawValueText (g, glyphs.skin, "1a~", { 0.0f, 0.0f, 100.0f, 30.0f },
                                                       juce::Justification::left, 1.0f, juce::Colours::white);
                         });
    EXPECT_FLOAT_EQ (used, 45.0f) << "cells 10 x 20 drawn 30 high advance 15";
    EXPECT_EQ (cellAt (image, 7, 15), 1);
    EXPECT_EQ (cellAt (image, 22, 15), sharedOrder.indexOfChar ('A')) << "lower case draws the capital";
    EXPECT_EQ (cellAt (image, 37, 15), -1) << "unknown character: a blank cell";
    EXPECT_EQ (cellAt (image, 50, 15), -1);

    // Centred text wider than its area starts left of it.
    const auto centred =
        snapshot::drawn (100, 30,
                         [&] (juce::Graphics& g)
                         {
                             zq::drawValueText (g, glyphs.skin, "88888", { 40.0f, 0.0f, 20.0f, 30.0f },
                                                juce::Justification::centred, 1.0f, juce::Colours::white);
                         });
    EXPECT_EQ (cellAt (centred, 14, 15), 8) << "starts at 50 - 37.5";
    EXPECT_EQ (cellAt (centred, 11, 15), -1);

    // Right-justified text ends at the area's right edge.
    const auto right = snapshot::drawn (100, 30,
                                        [&] (juce::Graphics& g)
                                        {
                                            zq::drawValueText (g, glyphs.skin, "12", { 0.0f, 0.0f, 100.0f, 30.0f },
                                                               juce::Justification::right, 1.0f, juce::Colours::white);
                                        });
    EXPECT_EQ (cellAt (right, 72, 15), 1);
    EXPECT_EQ (cellAt (right, 98, 15), 2);
    EXPECT_EQ (cellAt (right, 68, 15), -1);
}

TEST (ValueText, FontPathWithoutGlyphs)
{
    const zq::Skin noArt;
    float used = -1.0f;
    const auto image =
        snapshot::drawn (80, 20,
                         [&] (juce::Graphics& g)
                         {
                             used = zq::drawValueText (g, noArt, "42", { 0.0f, 0.0f, 80.0f, 20.0f },
                                                       juce::Justification::centred, 1.0f, zq::colours::text);
                         });
    EXPECT_FLOAT_EQ (used, 80.0f);
    EXPECT_GT (snapshot::count (image, zq::colours::text, {}, 40), 5);

    float emptyUsed = -1.0f;
    const auto empty =
        snapshot::drawn (80, 20,
                         [&] (juce::Graphics& g)
                         {
                             emptyUsed = zq::drawValueText (g, noArt, {}, { 0.0f, 0.0f, 80.0f, 20.0f },
                                                            juce::Justification::centred, 1.0f, zq::colours::text);
                         });
    EXPECT_FLOAT_EQ (emptyUsed, 80.0f);
    EXPECT_EQ (snapshot::count (empty, juce::Colour(), {}, 0), 80 * 20) << "nothing drawn";

    // A sheet narrower than its character count falls back to the font too.
    FakeArt narrow;
    narrow.solid ("glyphs", 1, 5, 20, juce::Colours::blue);
    zq::ArtStore store (narrow.source());
    const auto skin = store.makeSkin();
    snapshot::drawn (80, 20,
                     [&] (juce::Graphics& g)
                     {
                         used = zq::drawValueText (g, skin, "42", { 0.0f, 0.0f, 80.0f, 20.0f },
                                                   juce::Justification::left, 1.0f, zq::colours::text);
                     });
    EXPECT_FLOAT_EQ (used, 80.0f);
}

TEST (ValueWindow, TextDescriptionAndFrame)
{
    zq::ValueWindow window ("Value");
    EXPECT_EQ (window.getTitle(), "Value");

    window.setText ("12.5", {});
    EXPECT_EQ (window.getText(), "12.5");
    EXPECT_EQ (window.getDescription(), "Value: 12.5");
    window.setText ("12.5", "twelve and a half");
    EXPECT_EQ (window.getDescription(), "Value: twelve and a half");
    EXPECT_EQ (window.getText(), "12.5");

    window.setDimmed (true);
    EXPECT_TRUE (window.isDimmed());

    // No skin: a dark rounded frame with an outline, and the text dimmed.
    window.setSize (80, 30);
    const auto image = snapshot::of (window);
    EXPECT_EQ (snapshot::argb (image, 40, 2), zq::colours::background.darker (0.4f).getARGB());
    EXPECT_GT (snapshot::count (image, zq::colours::outline, {}, 2), 100);
    EXPECT_GT (snapshot::count (image, zq::colours::textDim, {}, 40), 5);
    EXPECT_EQ (snapshot::count (image, zq::colours::text, {}, 40), 0);

    // Panel art: no frame.
    FakeArt art;
    art.solid ("panel", 1, 8, 8, juce::Colours::black);
    zq::ArtStore store (art.source());
    const auto skin = store.makeSkin();
    window.skin = &skin;
    window.setText ({}, {});
    EXPECT_EQ (snapshot::count (snapshot::of (window), juce::Colour(), {}, 0), 80 * 30);

    auto handler = window.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::staticText);
    EXPECT_EQ (handler->getValueInterface(), nullptr);
}

TEST (ValueWindow, BezelArtFramesTheText)
{
    FakeArt art;
    art.solid ("bezel", 1, 16, 8, juce::Colour (0xff102030));
    zq::ArtStore store (art.source());
    const auto skin = store.makeSkin();
    zq::ValueWindow window ("Value");
    window.skin = &skin;
    window.setSize (80, 30);
    EXPECT_EQ (snapshot::argb (snapshot::of (window), 2, 2), 0xff102030u);
}

TEST (DevReadout, HiddenInertAndSilent)
{
    zq::DevReadout readout;
    EXPECT_FALSE (readout.isVisible());
    EXPECT_FALSE (readout.isAccessible());
    bool self = true, children = true;
    readout.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
    readout.text = "debug";
    readout.setSize (20, 20);
    readout.setVisible (true);
    EXPECT_EQ (snapshot::count (snapshot::of (readout), juce::Colour(), {}, 0), 400);
}
