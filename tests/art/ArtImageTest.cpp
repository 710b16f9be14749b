#include "ArtFixture.h"

#include "zq/ArtStore.h"
#include "zq/PageMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{

struct ArtImageTest : ::testing::Test
{
    void SetUp() override { artfixture::setFlakyBroken (false); }
    void TearDown() override { artfixture::setFlakyBroken (false); }

    const zq::ArtImage& layer (const char* name) const
    {
        auto* image = store.find (name);
        EXPECT_NE (image, nullptr) << name;
        return *image;
    }

    zq::ArtStore store { artfixture::source() };
};

// The colour at a pixel after drawing into a cleared canvas.
juce::Colour pixelAfter (int size, juce::Point<int> at, std::function<void (juce::Graphics&)> paint)
{
    juce::Image canvas (juce::Image::ARGB, size, size, true);
    {
        juce::Graphics g (canvas);
        paint (g);
    }
    return canvas.getPixelAt (at.x, at.y);
}

TEST_F (ArtImageTest, PicksTheSmallestDensityThatCoversThePixelScale)
{
    struct Case
    {
        const char* layer;
        float pixelScale;
        int density;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { "twoOnly", 0.5f, 2 },  { "twoOnly", 1.0f, 2 },  { "twoOnly", 3.0f, 2 }, { "oneThree", 1.0f, 1 },
        { "oneThree", 1.5f, 3 }, { "oneThree", 2.0f, 3 }, { "oneTwo", 3.0f, 2 },  { "oneTwo", 1.25f, 2 },
        { "oneTwo", 1.0f, 1 },   { "all", 0.0f, 1 },      { "all", -2.0f, 1 },    { "all", 1.001f, 1 },
        { "all", 1.0011f, 2 },   { "all", 1.5f, 2 },      { "all", 2.001f, 2 },   { "all", 2.0011f, 3 },
        { "all", 2.5f, 3 },      { "all", 4.0f, 3 },      { "all", 1.0e30f, 3 },  { "all", nan, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.layer) + " at " + juce::String (c.pixelScale, 5));
        const auto& art = layer (c.layer);

        EXPECT_EQ (art.densityFor (c.pixelScale), c.density);

        const auto& image = art.forScale (c.pixelScale);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 4 * c.density);
        EXPECT_EQ (image.getHeight(), 3 * c.density);

        // What reaches the screen is that density's art.
        const auto drawn = pixelAfter (
            8, { 4, 4 },
            [&] (juce::Graphics& g) {
                EXPECT_TRUE (art.draw (g, { 0, 0, 8, 8 }, c.pixelScale, juce::RectanglePlacement::stretchToFit));
            });
        EXPECT_EQ (drawn, artfixture::densityColour (c.density));
    }
}

TEST_F (ArtImageTest, CorruptWantedDensityDrawsNothingAndIsRetried)
{
    artfixture::setFlakyBroken (true);
    const auto& flaky = layer ("flaky");

    EXPECT_EQ (flaky.densityFor (2.0f), 2);
    EXPECT_FALSE (flaky.forScale (2.0f).isValid()); // no fallback to 1x or 3x
    pixelAfter (8, {},
                [&] (juce::Graphics& g)
                {
                    EXPECT_FALSE (flaky.draw (g, { 0, 0, 8, 8 }, 2.0f, juce::RectanglePlacement::stretchToFit));
                    EXPECT_FALSE (flaky.drawFrame (g, { 0, 0, 8, 8 }, 2.0f, 0, 1));
                    EXPECT_FALSE (flaky.drawRotated (g, { 0, 0, 8, 8 }, 2.0f, 0.0f));
                });
    EXPECT_TRUE (flaky.forScale (1.0f).isValid()); // other densities are unaffected
    EXPECT_TRUE (flaky.forScale (3.0f).isValid());

    artfixture::setFlakyBroken (false);
    EXPECT_EQ (flaky.forScale (2.0f).getWidth(), 8); // the failed decode was not remembered

    // A layer whose only density never decodes: listed, but no size and nothing drawn.
    const auto& broken = layer ("broken");
    EXPECT_TRUE (broken.hasArt());
    EXPECT_FALSE (broken.forScale (1.0f).isValid());
    EXPECT_EQ (broken.designSize(), juce::Point<int> (0, 0));
}

TEST_F (ArtImageTest, DesignSizeIsInOneXPixels)
{
    EXPECT_EQ (layer ("all").designSize(), juce::Point<int> (4, 3));
    EXPECT_EQ (layer ("twoOnly").designSize(), juce::Point<int> (4, 3));
    EXPECT_EQ (layer ("strip").designSize(), juce::Point<int> (30, 10));
    EXPECT_EQ (zq::ArtImage().designSize(), juce::Point<int> (0, 0));
}

TEST_F (ArtImageTest, RegistersOnlyDensitiesOneToThree)
{
    const char bytes[] = "x";
    zq::ArtImage image;

    image.addResource (0, bytes, 1);
    image.addResource (4, bytes, 1);
    image.addResource (1, nullptr, 1);
    image.addResource (1, bytes, 0);
    EXPECT_FALSE (image.hasArt());
    EXPECT_EQ (image.densityFor (1.0f), 0);
    EXPECT_FALSE (image.forScale (1.0f).isValid());
    EXPECT_FALSE (image.decode (0).isValid());
    EXPECT_FALSE (image.decode (4).isValid());

    image.addResource (2, bytes, 1);
    EXPECT_EQ (image.getMaxScale(), 2);
    image.addResource (1, bytes, 1);
    EXPECT_EQ (image.getMaxScale(), 2);
}

TEST_F (ArtImageTest, FilmStripFramesAreClampedToTheStrip)
{
    const auto& strip = layer ("strip");

    struct Case
    {
        int frame;
        juce::Colour colour;
    };
    const Case cases[] = {
        { 0, juce::Colours::red },  { 1, juce::Colours::lime }, { 2, juce::Colours::blue },
        { 7, juce::Colours::blue }, { -3, juce::Colours::red },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frame);
        // Both the corner and the centre: the frame is stretched over the whole area.
        for (auto at : { juce::Point<int> (1, 1), juce::Point<int> (10, 10), juce::Point<int> (18, 18) })
        {
            const auto drawn = pixelAfter (20, at,
                                           [&] (juce::Graphics& g) {
                                               EXPECT_TRUE (strip.drawFrame (g, { 0, 0, 20, 20 }, 1.0f, c.frame, 3));
                                           });
            EXPECT_EQ (drawn, c.colour);
        }
    }

    pixelAfter (20, {},
                [&] (juce::Graphics& g)
                {
                    EXPECT_FALSE (strip.drawFrame (g, { 0, 0, 20, 20 }, 1.0f, 0, 31)); // frames narrower than a pixel
                    EXPECT_FALSE (strip.drawFrame (g, { 0, 0, 20, 20 }, 1.0f, 0, 0));
                    EXPECT_FALSE (strip.drawFrame (g, { 0, 0, 0, 20 }, 1.0f, 0, 3));
                    EXPECT_FALSE (strip.draw (g, { 0, 0, 20, -1 }, 1.0f, juce::RectanglePlacement::stretchToFit));
                });
}

TEST_F (ArtImageTest, RotatedArtScalesByTheAreaWidthOnly)
{
    // A 20 x 6 bar into a 40 x 10 area: scaled by 2 both ways, so 40 x 12 about (30, 30).
    const auto& bar = layer ("bar");
    const juce::Rectangle<float> area (10, 25, 40, 10);

    auto opaqueAt = [&] (float angle, juce::Point<int> at)
    {
        return pixelAfter (60, at, [&] (juce::Graphics& g) { EXPECT_TRUE (bar.drawRotated (g, area, 1.0f, angle)); })
                   .getAlpha()
               > 200;
    };

    EXPECT_TRUE (opaqueAt (0.0f, { 11, 30 }));
    EXPECT_TRUE (opaqueAt (0.0f, { 48, 30 }));
    EXPECT_TRUE (opaqueAt (0.0f, { 30, 25 }));
    EXPECT_TRUE (opaqueAt (0.0f, { 30, 35 })); // past the area: height follows the width's factor
    EXPECT_FALSE (opaqueAt (0.0f, { 8, 30 }));
    EXPECT_FALSE (opaqueAt (0.0f, { 30, 22 }));

    const float quarterTurn = juce::MathConstants<float>::halfPi;
    EXPECT_TRUE (opaqueAt (quarterTurn, { 30, 12 }));
    EXPECT_TRUE (opaqueAt (quarterTurn, { 30, 48 }));
    EXPECT_FALSE (opaqueAt (quarterTurn, { 12, 30 }));
    EXPECT_FALSE (opaqueAt (quarterTurn, { 38, 30 }));

    pixelAfter (8, {}, [&] (juce::Graphics& g) { EXPECT_FALSE (bar.drawRotated (g, { 0, 0, 0, 8 }, 1.0f, 0.0f)); });
}

TEST_F (ArtImageTest, ReleaseDecodedFreesPixelsAndKeepsTheBytes)
{
    const auto& all = layer ("all");
    all.releaseDecoded();

    all.forScale (1.0f);
    all.forScale (2.0f);
    const auto kept = all.forScale (2.0f); // a caller's copy keeps its pixels alive

    EXPECT_EQ (all.releaseDecoded(), (4 * 3 + 8 * 6) * 4);
    EXPECT_EQ (all.releaseDecoded(), 0);
    EXPECT_TRUE (kept.isValid());
    EXPECT_EQ (kept.getReferenceCount(), 1);

    EXPECT_TRUE (all.forScale (2.0f).isValid()); // decodes again
    EXPECT_EQ (store.releaseDecoded(), 8 * 6 * 4);
}

TEST_F (ArtImageTest, DecodedElsewhereIsKeptOnceAndTheKeptOneReturned)
{
    const auto& all = layer ("all");
    all.releaseDecoded();
    const auto bytesOf = [&] (int density)
    {
        const auto& slot = all.slot (density);
        return zq::ArtImage::decodeBytes (slot.data, (size_t) slot.size);
    };

    // Nothing decoded yet: the one decoded elsewhere is kept, and decode gives it from then on.
    const auto first = bytesOf (2);
    EXPECT_TRUE (zq::isPaged (first));
    EXPECT_EQ (all.adopt (2, first).getPixelData(), first.getPixelData());
    EXPECT_EQ (all.decode (2).getPixelData(), first.getPixelData());
    EXPECT_EQ (all.decodedBytes(), 8 * 6 * 4);

    // Decoded already: the one kept comes back, the other is not kept.
    const auto second = bytesOf (2);
    EXPECT_EQ (all.adopt (2, second).getPixelData(), first.getPixelData());
    EXPECT_EQ (second.getReferenceCount(), 1);

    // Nothing for an invalid image or a density out of range.
    EXPECT_FALSE (all.adopt (1, {}).isValid());
    EXPECT_FALSE (all.adopt (4, bytesOf (3)).isValid());
    EXPECT_EQ (all.decodedBytes(), 8 * 6 * 4);
}

} // namespace
