// The render cache against JUCE itself: whatever it blits from held pixels or composes offscreen must
// be what JUCE draws straight (a layer stretched, moved and faded; a layer clipped by a mask), at
// fractional scales and at a pixel scale of 2; it holds only layers that stay put, and the scene shows
// every change of state even after its layers are held.
#include "EditorProbe.h"
#include "EditorTurnedLayerFill.h"
#include "PictureDifference.h"
#include "PluginProcessor.h"
#include "SceneArt.h"
#include "Snapshot.h"
#include "zq/Colours.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
// Art with soft edges and every alpha level, so resampling and compositing faults show.
juce::Image texture (int width, int height, bool withAlpha)
{
    juce::Image image (withAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, true);
    juce::Random random (7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto alpha = withAlpha ? (juce::uint8) ((x * 255) / juce::jmax (1, width - 1)) : (juce::uint8) 255;
            image.setPixelAt (x, y,
                              juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) (y * 3),
                                            (juce::uint8) random.nextInt (256), alpha));
        }
    return image;
}

juce::Image noiseMask (int width, int height)
{
    juce::Image mask (juce::Image::SingleChannel, width, height, true);
    juce::Random random (11);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            mask.setPixelAt (x, y, juce::Colour::fromRGBA (0, 0, 0, (juce::uint8) random.nextInt (256)));
    return mask;
}

// The editor's clock as paints at 60 Hz move it on, shared by every cache here.
double paintClock = 0.0;
void nextPaint (LayerRenderCache& cache)
{
    cache.nextPaint (paintClock += 1.0 / 60.0);
}

// One frame into an image: a backdrop, then the drawing, at a pixel scale.
juce::Image frame (float pixelScale, const std::function<void (juce::Graphics&)>& draw)
{
    return snapshot::drawn (420, 320,
                            [&] (juce::Graphics& g)
                            {
                                g.fillAll (juce::Colour (0xff336699));
                                g.addTransform (juce::AffineTransform::scale (pixelScale));
                                draw (g);
                            });
}

// A layer in a region of a frame, as JUCE draws it straight and as the cache draws it.
juce::Image juceDraws (float pixelScale, juce::Rectangle<int> region, const juce::Image& art,
                       juce::Rectangle<float> rect, const juce::AffineTransform& toScreen, float opacity)
{
    return frame (pixelScale,
                  [&] (juce::Graphics& g)
                  {
                      g.reduceClipRegion (region);
                      g.addTransform (toScreen);
                      g.setOpacity (opacity);
                      g.drawImage (art, rect, juce::RectanglePlacement::stretchToFit);
                  });
}

juce::Image cacheDraws (LayerRenderCache& cache, float pixelScale, juce::Rectangle<int> region, const juce::Image& art,
                        juce::Rectangle<float> rect, const juce::AffineTransform& toScreen, float opacity)
{
    return frame (pixelScale,
                  [&] (juce::Graphics& g)
                  {
                      g.reduceClipRegion (region);
                      cache.draw (g, art, rect, toScreen, opacity);
                  });
}

struct Placement
{
    juce::AffineTransform toScreen;
    float pixelScale;
    float opacity;
};

// Fractional scales and offsets, a rotation, a fade and a pixel scale of 2.
const Placement placements[] = {
    { juce::AffineTransform::scale (1.5f).translated (3.25f, 7.5f), 1.0f, 1.0f },
    { juce::AffineTransform::scale (0.75f, 0.7431f).translated (10.0f, 2.0f), 1.0f, 1.0f },
    { juce::AffineTransform::rotation (0.07f, 60.0f, 80.0f).scaled (1.25f), 1.0f, 1.0f },
    { juce::AffineTransform::scale (1.5f).translated (0.0f, 2.4f), 1.0f, 0.55f },
    { juce::AffineTransform::scale (1.25f).translated (3.0f, 1.6f), 2.0f, 1.0f },
};
} // namespace

TEST (RenderCache, LayersDrawAsJuceDrawsThemStraightOrFromHeldPixels)
{
    for (const bool withAlpha : { true, false })
    {
        const auto art = texture (180, 140, withAlpha);
        const juce::Rectangle<float> rect (20.5f, 10.0f, 120.0f, 93.3f);
        for (const auto& p : placements)
        {
            const juce::Rectangle<int> whole { 0, 0, 420, 320 };
            const auto straight = juceDraws (p.pixelScale, whole, art, rect, p.toScreen, p.opacity);

            LayerRenderCache cache;
            for (int paint = 1; paint <= 4; ++paint)
            {
                nextPaint (cache);
                const auto cached = cacheDraws (cache, p.pixelScale, whole, art, rect, p.toScreen, p.opacity);
                const auto d = PictureDifference::of (straight, cached);
                // Held pixels come from the same JUCE call at another integer origin: float noise in
                // the sampler's positions moves a channel by a level or two, here and there.
                EXPECT_LE (d.largest, 2) << "paint " << paint << ", alpha " << withAlpha;
                EXPECT_LT (d.differingShare(), 0.01) << "paint " << paint << ", alpha " << withAlpha;
            }
            EXPECT_EQ (cache.renderedLayers(), 1) << "a layer that stays put is held from its third paint";
        }
    }
}

TEST (RenderCache, ArtAtTheDisplaysDensityIsBlittedAsJuceBlitsIt)
{
    // Art whose placement lands on whole device pixels (at its own density, or 2x art at a pixel scale
    // of 2) is blitted, not resampled: exactly what JUCE draws, whole and faded, within a region that
    // cuts it.
    struct Density
    {
        float pixelScale;
        juce::Rectangle<float> rect;
    };
    const Density densities[] = { { 1.0f, { 20.0f, 10.0f, 180.0f, 140.0f } },
                                  { 1.25f, { 16.0f, 8.0f, 144.0f, 112.0f } },
                                  { 2.0f, { 20.5f, 10.0f, 90.0f, 70.0f } } };
    for (const bool withAlpha : { true, false })
    {
        const auto art = texture (180, 140, withAlpha);
        for (const auto& d : densities)
            for (const auto opacity : { 1.0f, 0.55f })
                for (const auto region :
                     { juce::Rectangle<int> { 0, 0, 420, 320 }, juce::Rectangle<int> { 67, 23, 91, 70 } })
                {
                    const auto straight = juceDraws (d.pixelScale, region, art, d.rect, {}, opacity);
                    LayerRenderCache cache;
                    nextPaint (cache);
                    const auto cached = cacheDraws (cache, d.pixelScale, region, art, d.rect, {}, opacity);
                    EXPECT_EQ (PictureDifference::of (straight, cached).largest, 0)
                        << "pixel scale " << d.pixelScale << ", alpha " << withAlpha << ", opacity " << opacity
                        << ", region " << region.toString();
                }
    }
}

TEST (RenderCache, LayersMovingAlongTheAxesEveryPaintDrawAsJuceDrawsThem)
{
    // A bounce (down by a fraction every paint, the placement across held) and a growth (the scale
    // changing every paint), whole and in a region that starts inside the layer, as the tick asks.
    struct Motion
    {
        const char* name;
        std::function<juce::AffineTransform (int)> at;
    };
    const Motion motions[] = {
        { "bounce", [] (int paint) { return juce::AffineTransform::translation (0.0f, 0.37f * (float) paint); } },
        { "growth",
          [] (int paint) {
              return juce::AffineTransform::scale (0.9f + 0.045f * (float) paint, 0.95f + 0.02f * (float) paint, 80.0f,
                                                   60.0f);
          } },
    };
    const juce::Rectangle<int> regions[] = { { 0, 0, 420, 320 }, { 67, 23, 91, 70 } };
    for (const bool withAlpha : { true, false })
    {
        const auto art = texture (180, 140, withAlpha);
        const juce::Rectangle<float> rect (20.5f, 10.0f, 120.0f, 93.3f);
        for (const auto& p : placements)
            for (const auto& motion : motions)
                for (const auto region : regions)
                {
                    LayerRenderCache cache;
                    for (int paint = 1; paint <= 5; ++paint)
                    {
                        const auto toScreen = motion.at (paint).followedBy (p.toScreen);
                        const auto straight = juceDraws (p.pixelScale, region, art, rect, toScreen, p.opacity);
                        nextPaint (cache);
                        const auto cached = cacheDraws (cache, p.pixelScale, region, art, rect, toScreen, p.opacity);
                        // The same filter in two passes: only where a sample lands, to 1/256 of a
                        // pixel, moves a level here and there; a growth's float rounding moves a few
                        // more rows of samples on this noise-like art.
                        const auto d = PictureDifference::of (straight, cached);
                        const auto what = juce::String (motion.name) + ", paint " + juce::String (paint) + ", alpha "
                                          + juce::String ((int) withAlpha) + ", region " + region.toString();
                        EXPECT_LE (d.largest, 2) << what;
                        EXPECT_LT (d.differingShare(), juce::String (motion.name) == "bounce" ? 0.01 : 0.04) << what;
                    }
                    EXPECT_EQ (cache.renderedLayers(), 0) << "a layer that moves every paint is not held";
                }
    }
}

TEST (RenderCache, LayersMovingAlongTheAxesInATransparencyLayerDrawAsJuceDrawsThem)
{
    // A transparency layer is not the frame the cache writes into itself: there the rows resampled down
    // are handed to JUCE as an image.
    const auto art = texture (180, 140, true);
    const juce::Rectangle<float> rect (20.5f, 10.0f, 120.0f, 93.3f);
    const auto inLayer = [] (const std::function<void (juce::Graphics&)>& draw)
    {
        return frame (1.0f,
                      [&] (juce::Graphics& g)
                      {
                          g.beginTransparencyLayer (0.8f);
                          draw (g);
                          g.endTransparencyLayer();
                      });
    };
    LayerRenderCache cache;
    for (int paint = 1; paint <= 4; ++paint)
    {
        const auto toScreen = juce::AffineTransform::translation (0.0f, 0.37f * (float) paint)
                                  .followedBy (juce::AffineTransform::scale (0.75f, 0.7431f).translated (10.0f, 2.0f));
        const auto straight = inLayer (
            [&] (juce::Graphics& g)
            {
                g.addTransform (toScreen);
                g.drawImage (art, rect, juce::RectanglePlacement::stretchToFit);
            });
        nextPaint (cache);
        const auto cached = inLayer ([&] (juce::Graphics& g) { cache.draw (g, art, rect, toScreen, 1.0f); });
        const auto d = PictureDifference::of (straight, cached);
        EXPECT_LE (d.largest, 2) << "paint " << paint;
        EXPECT_LT (d.differingShare(), 0.01) << "paint " << paint;
    }
}

TEST (RenderCache, LayersWithClearPartsMovingAlongTheAxesDrawExactlyAsJuceDrawsThem)
{
    // Art with a clear surround whose edge steps across, a wide clear hole, clear rows across it and hard
    // edges to all of them, as the drummer's layers are, drawn over a layer with none that is resampled
    // first: what the cache leaves out as clear must be exactly what JUCE would have blended as nothing,
    // and nothing of the layer before may show through. Placed where every sample lands on a whole 1/256
    // of a pixel, the two passes are JUCE's filter to the level, so the pictures must be equal, faded or
    // not.
    // (Both clear at their edges, where JUCE's filter takes the edge pixels for what lies beyond.)
    auto backing = texture (96, 72, true);
    auto art = texture (96, 72, true);
    for (auto* image : { &backing, &art })
    {
        const bool holes = image == &art;
        juce::Image::BitmapData data (*image, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < data.height; ++y)
            for (int x = 0; x < data.width; ++x)
            {
                const bool surround =
                    holes ? x < 9 + (y / 6) % 20 || x >= 81 || y < 7 || y >= 63 : x < 2 || x >= 94 || y < 2 || y >= 70;
                const bool hole = holes && x >= 34 && x < 62 && y >= 25 && y < 41;
                const bool rows = holes && y >= 47 && y < 53;
                if (surround || hole || rows)
                    data.setPixelColour (x, y, juce::Colours::transparentBlack);
                else if (holes && x % 7 < 4)
                    data.setPixelColour (
                        x, y, juce::Colour (0xff000000u | ((juce::uint32) x * 40503u + (juce::uint32) y * 977u)));
            }
    }

    struct Case
    {
        float pixelScale, scale;
        juce::Point<float> at; // in editor pixels, on whole 1/256 device pixels; a half moves where edges land
    };
    const Case cases[] = {
        { 1.0f, 2.0f, { 3.0f, 5.5f } },  { 1.0f, 2.0f, { 3.5f, 5.5f } },  { 1.25f, 1.6f, { 2.4f, 4.0f } },
        { 2.0f, 2.0f, { 1.5f, 2.25f } }, { 1.0f, 0.5f, { 7.25f, 3.0f } },
    };
    const juce::Rectangle<int> regions[] = { { 0, 0, 420, 320 }, { 67, 23, 91, 70 }, { 29, 61, 40, 30 } };
    for (const auto& c : cases)
        for (const auto region : regions)
            for (const float opacity : { 1.0f, 0.55f })
            {
                LayerRenderCache cache;
                const auto rect = art.getBounds().toFloat();
                // A bounce, down by an eighth of an editor pixel every paint: the first paint resamples
                // the columns for itself alone, later ones keep them.
                for (int paint = 1; paint <= 3; ++paint)
                {
                    const auto toScreen = juce::AffineTransform::scale (c.scale).translated (
                        c.at + juce::Point<float> (0.0f, 0.125f * (float) paint));
                    const auto straight = frame (c.pixelScale,
                                                 [&] (juce::Graphics& g)
                                                 {
                                                     g.reduceClipRegion (region);
                                                     g.addTransform (toScreen);
                                                     g.drawImage (backing, rect.translated (4.0f, 3.0f),
                                                                  juce::RectanglePlacement::stretchToFit);
                                                     g.setOpacity (opacity);
                                                     g.drawImage (art, rect, juce::RectanglePlacement::stretchToFit);
                                                 });
                    nextPaint (cache);
                    const auto cached =
                        frame (c.pixelScale,
                               [&] (juce::Graphics& g)
                               {
                                   g.reduceClipRegion (region);
                                   cache.draw (g, backing, rect.translated (4.0f, 3.0f), toScreen, 1.0f);
                                   cache.draw (g, art, rect, toScreen, opacity);
                               });
                    const auto d = PictureDifference::of (straight, cached);
                    EXPECT_EQ (d.largest, 0) << "pixel scale " << c.pixelScale << ", scale " << c.scale << ", region "
                                             << region.toString() << ", opacity " << opacity << ", paint " << paint;
                }
            }
}

TEST (RenderCache, TurningLayersWithClearEdgesDrawAsJuceDrawsThem)
{
    // Art framed by fully transparent pixels, as a mic or the kick leg is, turned a little further every
    // paint, whole and in a region that starts inside it: it is drawn from its visible part, which must land where the whole art would, soft edges and all.
    for (const bool framed : { true, false })
    {
        auto art = texture (180, 140, true);
        if (framed)
        {
            juce::Image::BitmapData data (art, juce::Image::BitmapData::readWrite);
            for (int y = 0; y < data.height; ++y)
                for (int x = 0; x < data.width; ++x)
                    if (x < 23 || x >= 151 || y < 9 || y >= 117)
                        data.setPixelColour (x, y, juce::Colours::transparentBlack);
        }
        const juce::Rectangle<float> rect (20.5f, 10.0f, 120.0f, 93.3f);
        for (const auto& p : placements)
            for (const auto region :
                 { juce::Rectangle<int> { 0, 0, 420, 320 }, juce::Rectangle<int> { 67, 23, 91, 70 } })
            {
                LayerRenderCache cache;
                for (int paint = 1; paint <= 4; ++paint)
                {
                    const auto toScreen =
                        juce::AffineTransform::rotation (0.05f * (float) paint, 80.0f, 60.0f).followedBy (p.toScreen);
                    const auto straight = juceDraws (p.pixelScale, region, art, rect, toScreen, p.opacity);
                    nextPaint (cache);
                    const auto cached = cacheDraws (cache, p.pixelScale, region, art, rect, toScreen, p.opacity);
                    // Samples are stepped from where the drawn part's rows start, so on this noise-like art
                    // many move by a level; none by more.
                    const auto d = PictureDifference::of (straight, cached);
                    EXPECT_LE (d.largest, 2)
                        << "paint " << paint << ", framed " << framed << ", region " << region.toString();
                    EXPECT_LT (d.differingShare(), 0.06)
                        << "paint " << paint << ", framed " << framed << ", region " << region.toString();
                }
                EXPECT_EQ (cache.renderedLayers(), 0) << "a layer that turns every paint is not held";
            }
    }
}

// Art as the turned layers are: mostly transparent, with a frame, a hole, clear stripes across and down,
// and a lone pixel, soft edges everywhere else.
juce::Image artWithHoles()
{
    auto art = texture (160, 120, true);
    juce::Image::BitmapData data (art, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
        {
            const bool frame = x < 17 || x >= 140 || y < 6 || y >= 110;
            const bool hole = juce::square (x - 70) + juce::square (y - 50) < 400;
            const bool stripe = (x >= 100 && x < 104) || (y >= 80 && y < 83) || (x >= 30 && x < 31);
            if (frame || hole || stripe)
                data.setPixelColour (x, y, juce::Colours::transparentBlack);
        }
    data.setPixelColour (5, 3, juce::Colours::white);
    // Visible pixels on the outer rows and columns, where JUCE averages two pixels rather than four.
    for (int x = 40; x < 60; ++x)
        data.setPixelColour (x, 0, juce::Colour (0xc0406080).withMultipliedAlpha ((float) x / 60.0f));
    for (int y = 30; y < 50; ++y)
        data.setPixelColour (data.width - 1, y, juce::Colours::white);
    return art;
}

TEST (RenderCache, TurnedLayersAreJucesOwnPixels)
{
    // Drawn into clear pixels the turned path must give JUCE's fill bit for bit, and say exactly which
    // pixels it made non-zero: at angles near none and near a quarter turn, at pixel scales 1, 1.25 and 2
    // (2x art at half size among them), whole and in a region that starts inside the layer.
    const auto art = artWithHoles();
    const float angles[] = { 0.0009f, 0.013f, 0.3f, -0.61f, 1.5702f, 1.5714f, 2.9f };
    const float scales[] = { 1.0f, 1.25f, 2.0f, 0.5f, 0.625f };
    std::vector<juce::AffineTransform> transforms;
    for (const auto angle : angles)
        for (const auto scale : scales)
            transforms.push_back (juce::AffineTransform::rotation (angle, 80.0f, 60.0f)
                                      .scaled (scale)
                                      .translated (190.37f, 170.81f - 0.13f * scale));
    // Unturned but scaled, the top edge covering 254/256 of its row: a run JUCE copies rather than blends.
    for (const auto scale : { 1.25f, 2.0f })
        transforms.push_back (juce::AffineTransform::scale (scale).translated (40.0f, 30.0f + 2.0f / 256.0f));
    // Turned too little for JUCE to see it turned: within 1/8 pixel past a whole one it blits, further
    // on it resamples.
    for (const auto fraction : { 3.0f, 31.0f, 32.0f, 200.0f })
    {
        const auto turn = juce::AffineTransform::rotation (0.0009f);
        transforms.push_back (
            { turn.mat00, turn.mat01, 190.0f + fraction / 256.0f, turn.mat10, turn.mat11, 170.0f + 1.0f / 256.0f });
    }
    const juce::Rectangle<int> regions[] = { { 0, 0, 400, 400 }, { 131, 97, 150, 140 } };
    for (const auto& transform : transforms)
        for (const auto region : regions)
        {
            juce::Image juce (juce::Image::ARGB, 400, 400, true, juce::SoftwareImageType());
            {
                juce::Graphics g (juce);
                g.reduceClipRegion (region);
                g.drawImageTransformed (art, transform);
            }
            juce::Image ours (juce::Image::ARGB, 400, 400, true, juce::SoftwareImageType());
            const auto written = TurnedLayerFill::drawInto (ours, region, art, transform);

            const juce::Image::BitmapData a (juce, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData b (ours, juce::Image::BitmapData::readOnly);
            int differing = 0;
            juce::Rectangle<int> nonZero;
            for (int y = 0; y < 400; ++y)
                for (int x = 0; x < 400; ++x)
                {
                    const auto p = *reinterpret_cast<const juce::uint32*> (a.getPixelPointer (x, y));
                    differing += p != *reinterpret_cast<const juce::uint32*> (b.getPixelPointer (x, y)) ? 1 : 0;
                    if (p != 0)
                        nonZero = nonZero.getUnion ({ x, y, 1, 1 });
                }
            const auto what = "transform " + juce::String (transform.mat00) + " " + juce::String (transform.mat01) + " "
                              + juce::String (transform.mat02) + " " + juce::String (transform.mat10) + " "
                              + juce::String (transform.mat11) + " " + juce::String (transform.mat12) + ", region "
                              + region.toString();
            EXPECT_EQ (differing, 0) << what;
            EXPECT_EQ (written, nonZero) << what;
        }
}

TEST (RenderCache, TurningLayersBlitJucesOwnPixelsWholeAndFaded)
{
    // Two turning layers in every paint share one offscreen image: each must come out as JUCE draws it
    // offscreen at its device origin and blits it, pixel for pixel, at full opacity and faded (where
    // JUCE blends a run's first pixel a level higher), with nothing left over from the other layer.
    const auto holes = artWithHoles();
    auto framed = texture (120, 90, true);
    {
        juce::Image::BitmapData data (framed, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < data.height; ++y)
            for (int x = 0; x < data.width; ++x)
                if (x < 9 || y < 5 || x > 100 || (x + y) % 37 < 6)
                    data.setPixelColour (x, y, juce::Colours::transparentBlack);
    }
    struct Layer
    {
        const juce::Image& art;
        juce::Rectangle<float> rect;
        float turn;
    };
    // 2x art drawn at half its size, and art at its own.
    const Layer layers[] = { { holes, { 60.5f, 50.0f, 80.0f, 60.0f }, 1.0f },
                             { framed, { 50.0f, 40.25f, 120.0f, 90.0f }, -0.7f } };
    const float angles[] = { 0.0009f, 0.05f, 0.4f, 1.5702f, 1.5714f, -2.2f };
    const float pixelScales[] = { 1.0f, 1.25f, 2.0f };
    for (const auto pixelScale : pixelScales)
        for (const auto opacity : { 1.0f, 0.55f, 0.8007f })
        {
            LayerRenderCache cache;
            for (const auto angle : angles)
            {
                nextPaint (cache);
                const auto toScreenOf = [&] (const Layer& l)
                { return juce::AffineTransform::rotation (angle * l.turn, 100.0f, 80.0f).translated (5.3f, 2.7f); };
                // Large enough to hold both layers whole at every pixel scale, as the offscreen path asks.
                const auto cached = snapshot::drawn (480, 400,
                                                     [&] (juce::Graphics& g)
                                                     {
                                                         g.fillAll (juce::Colour (0xff336699));
                                                         g.addTransform (juce::AffineTransform::scale (pixelScale));
                                                         for (const auto& l : layers)
                                                             cache.draw (g, l.art, l.rect, toScreenOf (l), opacity);
                                                     });
                const auto juce = snapshot::drawn (
                    480, 400,
                    [&] (juce::Graphics& g)
                    {
                        g.fillAll (juce::Colour (0xff336699));
                        for (const auto& l : layers)
                        {
                            juce::Point<int> origin;
                            const auto& part = cache.visiblePart (l.art, origin);
                            const auto toDevice =
                                juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                    .getTransformToFit (l.art.getBounds().toFloat(), l.rect)
                                    .followedBy (toScreenOf (l).followedBy (juce::AffineTransform::scale (pixelScale)));
                            const auto area =
                                l.art.getBounds().toFloat().transformedBy (toDevice).getSmallestIntegerContainer();
                            const auto partToArea = juce::AffineTransform::translation (origin.toFloat())
                                                        .followedBy (toDevice)
                                                        .translated ((float) -area.getX(), (float) -area.getY());
                            juce::Image off (juce::Image::ARGB, area.getWidth(), area.getHeight(), true,
                                             juce::SoftwareImageType());
                            juce::Graphics (off).drawImageTransformed (part, partToArea);
                            const auto shown = part.getBounds()
                                                   .toFloat()
                                                   .transformedBy (partToArea)
                                                   .getSmallestIntegerContainer()
                                                   .getIntersection (off.getBounds());
                            juce::Graphics::ScopedSaveState state (g);
                            g.setOpacity (opacity);
                            g.drawImageAt (off.getClippedImage (shown), area.getX() + shown.getX(),
                                           area.getY() + shown.getY());
                        }
                    });
                const auto d = PictureDifference::of (juce, cached);
                EXPECT_EQ (d.largest, 0) << "pixel scale " << pixelScale << ", opacity " << opacity << ", angle "
                                         << angle;
            }
            EXPECT_EQ (cache.renderedLayers(), 0);
        }
}

TEST (RenderCache, TurningLayersCutByTheClipAreJucesOwnPixelsInTheFrame)
{
    // A turning layer the clip's bounds cut through is resampled straight into the frame: byte for byte what
    // JUCE's own fill of the same visible part writes there, through a clip that is a rectangle, a
    // rectangle list with holes or a path with fractional edges, whole and faded (0.996 comes to a
    // level at which a run is blended whole and a lone pixel not), onto opaque and partly clear pixels.
    const auto art = artWithHoles();
    const juce::Rectangle<float> rect (60.5f, 50.0f, 80.0f, 60.0f);
    const std::function<void (juce::Graphics&)> clips[] = {
        [] (juce::Graphics& g) { g.reduceClipRegion (juce::Rectangle<int> (67, 23, 91, 70)); },
        [] (juce::Graphics& g)
        {
            juce::RectangleList<int> list (juce::Rectangle<int> (50, 30, 80, 100));
            list.subtract ({ 80, 50, 15, 30 });
            list.subtract ({ 0, 90, 400, 4 });
            g.reduceClipRegion (list);
        },
        [] (juce::Graphics& g)
        {
            // Within a rectangle: the bounds of a region cut by a path are those it was cut from.
            g.reduceClipRegion (juce::Rectangle<int> (40, 20, 90, 100));
            juce::Path bands;
            bands.addRectangle (55.25f, 33.5f, 70.5f, 40.75f);
            bands.addRectangle (70.75f, 74.25f, 60.0f, 30.5f);
            g.reduceClipRegion (bands);
        },
    };
    const auto backdrop = [] (bool opaque)
    {
        juce::Image frame (juce::Image::ARGB, 420, 320, true, juce::SoftwareImageType());
        juce::Graphics (frame).fillAll (juce::Colour (opaque ? 0xff336699 : 0x80336699));
        if (! opaque)
            frame.clear ({ 130, 40, 60, 200 });
        return frame;
    };
    const auto sameBytes = [] (const juce::Image& a, const juce::Image& b)
    {
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < da.height; ++y)
            if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (da.width * da.pixelStride)) != 0)
                return false;
        return true;
    };

    for (const auto pixelScale : { 1.0f, 1.25f, 2.0f })
        for (const auto opacity : { 1.0f, 0.55f, 0.996f })
            for (const auto angle : { 0.05f, 0.4f, -2.2f })
                for (size_t c = 0; c < std::size (clips); ++c)
                    for (const bool opaque : { true, false })
                    {
                        const auto toScreen =
                            juce::AffineTransform::rotation (angle, 100.0f, 80.0f).translated (5.3f, 2.7f);
                        // A cache of its own each time, so the layer is drawn in place, never held.
                        LayerRenderCache cache;
                        nextPaint (cache);
                        auto ours = backdrop (opaque);
                        {
                            juce::Graphics g (ours);
                            g.addTransform (juce::AffineTransform::scale (pixelScale));
                            clips[c](g);
                            cache.draw (g, art, rect, toScreen, opacity);
                        }
                        auto theirs = backdrop (opaque);
                        {
                            juce::Graphics g (theirs);
                            g.addTransform (juce::AffineTransform::scale (pixelScale));
                            clips[c](g);
                            juce::Point<int> origin;
                            const auto& part = cache.visiblePart (art, origin);
                            g.addTransform (toScreen);
                            g.setOpacity (opacity);
                            g.drawImageTransformed (
                                part, juce::AffineTransform::translation (origin.toFloat())
                                          .followedBy (juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                                           .getTransformToFit (art.getBounds().toFloat(), rect)));
                        }
                        EXPECT_FALSE (sameBytes (theirs, backdrop (opaque))) << "the case draws nothing";
                        EXPECT_TRUE (sameBytes (theirs, ours))
                            << "pixel scale " << pixelScale << ", opacity " << opacity << ", angle " << angle
                            << ", clip " << c << ", opaque " << opaque;
                    }
}

TEST (RenderCache, MaskedLayersMatchAClipByTheMask)
{
    const auto art = texture (180, 140, true);
    const auto mask = noiseMask (45, 35);
    const juce::Rectangle<float> rect (20.5f, 10.0f, 120.0f, 93.3f);
    const juce::Rectangle<float> maskRect (10.0f, 5.0f, 150.0f, 110.0f);
    const auto maskPlace = juce::AffineTransform::scale (maskRect.getWidth() / 45.0f, maskRect.getHeight() / 35.0f)
                               .translated (maskRect.getX(), maskRect.getY());
    for (const auto& p : placements)
    {
        const auto maskToScreen = maskPlace.followedBy (p.toScreen);
        const auto clippedIn = [&] (juce::Rectangle<int> region)
        {
            return frame (p.pixelScale,
                          [&] (juce::Graphics& g)
                          {
                              juce::Graphics::ScopedSaveState state (g);
                              g.reduceClipRegion (region);
                              g.reduceClipRegion (mask, maskToScreen);
                              g.addTransform (p.toScreen);
                              g.drawImage (art, rect, juce::RectanglePlacement::stretchToFit);
                          });
        };
        const auto clipped = clippedIn ({ 0, 0, 420, 320 });

        // JUCE's own picture moves by a level here and there with where the painted region starts (its
        // sampler interpolates positions along each row of the clip); that is the yardstick.
        const juce::Rectangle<int> inner (40, 40, 100, 100);
        const auto itself = PictureDifference::of (clipped.getClippedImage (inner),
                                                   clippedIn ({ 13, 17, 300, 300 }).getClippedImage (inner));

        LayerRenderCache cache;
        for (int paint = 1; paint <= 4; ++paint)
        {
            nextPaint (cache);
            const auto composed = frame (p.pixelScale, [&] (juce::Graphics& g)
                                         { cache.drawMasked (g, art, rect, p.toScreen, mask, maskToScreen); });
            const auto d = PictureDifference::of (clipped.getClippedImage (inner), composed.getClippedImage (inner));
            // The mask is sampled by JUCE's own filler along the same rows; a level still moves here
            // and there, no more often than between two of JUCE's own repaints, and at the soft
            // outlines the two roundings come in another order.
            EXPECT_LE (d.largest, 3) << "paint " << paint;
            EXPECT_LE (d.differingShare(), itself.differingShare()) << "paint " << paint;
            EXPECT_LE (PictureDifference::of (clipped, composed).largest, 3) << "paint " << paint;
        }
    }
}

TEST (RenderCache, LayersDrawAsJuceDrawsThemUnderEachAxissOwnScaleAndFromAnOriginBetweenDevicePixels)
{
    // A window's size rounded to whole device pixels scales its two axes a little apart, and a child below
    // a title bar starts between device pixels. A layer held still, bounced along the axes and turned, and
    // an opaque layer through a mask laid exactly over it (as the room's and the head's are), within it
    // by less than a device pixel, or beyond it by as little.
    struct Context
    {
        const char* name;
        juce::AffineTransform scales;
        juce::Point<int> origin;
    };
    const Context contexts[] = {
        { "unequal scales", juce::AffineTransform::scale (1.25f, 788.0f / 630.0f), {} },
        { "unequal scales, origin between pixels",
          juce::AffineTransform::scale (701.0f / 561.0f, 526.0f / 421.0f),
          { 1, 1 } },
        { "origin a quarter past", juce::AffineTransform::scale (1.25f), { 1, 1 } },
        { "origin a half past", juce::AffineTransform::scale (1.5f), { 7, 13 } },
    };
    const auto frameIn = [] (const Context& c, const std::function<void (juce::Graphics&)>& draw)
    {
        return snapshot::drawn (420, 320,
                                [&] (juce::Graphics& g)
                                {
                                    g.fillAll (juce::Colour (0xff336699));
                                    g.addTransform (c.scales);
                                    g.setOrigin (c.origin);
                                    draw (g);
                                });
    };
    struct Motion
    {
        const char* name;
        std::function<juce::AffineTransform (int)> at;
    };
    const Motion motions[] = {
        { "still", [] (int) { return juce::AffineTransform(); } },
        { "bounce", [] (int paint) { return juce::AffineTransform::translation (0.0f, 0.37f * (float) paint); } },
        { "turn", [] (int paint) { return juce::AffineTransform::rotation (0.05f * (float) paint, 80.0f, 60.0f); } },
    };
    const juce::Rectangle<float> rect (20.5f, 10.0f, 120.0f, 93.3f);
    const auto mask = noiseMask (45, 35);

    for (const auto& c : contexts)
    {
        for (const bool withAlpha : { true, false })
        {
            const auto art = texture (180, 140, withAlpha);
            for (const auto& motion : motions)
            {
                LayerRenderCache cache;
                for (int paint = 1; paint <= 4; ++paint)
                {
                    const auto toScreen = motion.at (paint);
                    const auto straight = frameIn (c,
                                                   [&] (juce::Graphics& g)
                                                   {
                                                       g.addTransform (toScreen);
                                                       g.drawImage (art, rect, juce::RectanglePlacement::stretchToFit);
                                                   });
                    nextPaint (cache);
                    const auto cached =
                        frameIn (c, [&] (juce::Graphics& g) { cache.draw (g, art, rect, toScreen, 1.0f); });
                    EXPECT_LE (PictureDifference::of (straight, cached).largest, 2)
                        << c.name << ", " << motion.name << ", alpha " << withAlpha << ", paint " << paint;
                }
            }
        }

        const auto art = texture (180, 140, false);
        for (const auto overhang : { 0.0f, -0.3f, 0.3f })
        {
            const auto maskRect = rect.expanded (overhang, 0.0f);
            const auto maskToScreen =
                juce::AffineTransform::scale (maskRect.getWidth() / 45.0f, maskRect.getHeight() / 35.0f)
                    .translated (maskRect.getPosition());
            const auto clipped = frameIn (c,
                                          [&] (juce::Graphics& g)
                                          {
                                              g.reduceClipRegion (mask, maskToScreen);
                                              g.drawImage (art, rect, juce::RectanglePlacement::stretchToFit);
                                          });
            LayerRenderCache cache;
            for (int paint = 1; paint <= 4; ++paint)
            {
                nextPaint (cache);
                const auto composed =
                    frameIn (c, [&] (juce::Graphics& g) { cache.drawMasked (g, art, rect, {}, mask, maskToScreen); });
                EXPECT_LE (PictureDifference::of (clipped, composed).largest, 3)
                    << c.name << ", mask overhang " << overhang << ", paint " << paint;
            }
        }
    }
}

TEST (RenderCache, HoldsALayerWhereverAWindowPlacesTheImageOfARepaint)
{
    // JUCE's X11 window paints each repaint into an image that starts where the repaint does, so the
    // context's origin moves by whole device pixels from one paint to the next: the layer must still be
    // found and held, and land where JUCE puts it in each image.
    const auto art = texture (180, 140, true);
    const juce::Rectangle<float> rect (20.5f, 10.0f, 120.0f, 93.3f);
    const juce::Point<int> imageOrigins[] = { { 0, 0 }, { 13, 7 }, { 40, 2 }, { 5, 30 }, { 0, 0 }, { 21, 19 } };
    LayerRenderCache cache;
    int paint = 0;
    for (const auto origin : imageOrigins)
    {
        const auto repaint = [&] (juce::Graphics& g, bool byCache)
        {
            g.fillAll (juce::Colour (0xff336699));
            g.setOrigin (-origin);
            g.addTransform (juce::AffineTransform::scale (1.25f, 788.0f / 630.0f));
            g.setOrigin ({ 1, 1 });
            if (byCache)
                cache.draw (g, art, rect, {}, 1.0f);
            else
                g.drawImage (art, rect, juce::RectanglePlacement::stretchToFit);
        };
        nextPaint (cache);
        const auto cached = snapshot::drawn (300, 200, [&] (juce::Graphics& g) { repaint (g, true); });
        const auto straight = snapshot::drawn (300, 200, [&] (juce::Graphics& g) { repaint (g, false); });
        EXPECT_LE (PictureDifference::of (straight, cached).largest, 2) << "image at " << origin.toString();
        EXPECT_EQ (cache.renderedLayers(), ++paint >= 3 ? 1 : 0) << "image at " << origin.toString();
    }
}

TEST (RenderCache, HoldsOnlyWhatStaysPutAndLetsItGo)
{
    const auto art = texture (60, 40, true);
    const juce::Rectangle<float> rect (0.0f, 0.0f, 60.0f, 40.0f);
    LayerRenderCache cache;

    // Moving a little every paint, or painted in only a small corner: drawn straight, nothing held.
    for (int paint = 0; paint < 20; ++paint)
    {
        nextPaint (cache);
        frame (1.0f,
               [&] (juce::Graphics& g) {
                   cache.draw (g, art, rect,
                               juce::AffineTransform::scale (1.5f).translated (0.0f, 0.1f * (float) paint), 1.0f);
               });
        frame (1.0f,
               [&] (juce::Graphics& g)
               {
                   g.reduceClipRegion (0, 0, 10, 10);
                   cache.draw (g, art, rect, juce::AffineTransform::scale (1.5f).translated (5.0f, 0.0f), 1.0f);
               });
    }
    EXPECT_EQ (cache.renderedLayers(), 0);

    // Drawn where JUCE blits the image as it is: nothing to gain from a copy.
    for (int paint = 0; paint < 5; ++paint)
    {
        nextPaint (cache);
        frame (1.0f, [&] (juce::Graphics& g)
               { cache.draw (g, art, rect, juce::AffineTransform::translation (4.0f, 3.0f), 1.0f); });
    }
    EXPECT_EQ (cache.renderedLayers(), 0);

    const auto still = [&]
    {
        nextPaint (cache);
        frame (1.0f, [&] (juce::Graphics& g) { cache.draw (g, art, rect, juce::AffineTransform::scale (1.5f), 1.0f); });
    };
    for (int paint = 0; paint < 3; ++paint)
        still();
    EXPECT_EQ (cache.renderedLayers(), 1);
    EXPECT_EQ (cache.renderedBytes(), (size_t) (90 * 60 * 4));

    // Not asked for any more, it stays until the let-go time is up, whether or not anything is painted
    // meanwhile, and then goes.
    cache.letGoUnused (paintClock += DevicePixels::unusedSeconds - 0.05);
    EXPECT_EQ (cache.renderedLayers(), 1);
    for (int paint = 0; paint < 6; ++paint)
        nextPaint (cache);
    EXPECT_EQ (cache.renderedLayers(), 0);
    cache.letGoUnused (paintClock += 1.0);
    EXPECT_EQ (cache.bytes(), 0u);
}

TEST (RenderCache, KeepsTheColumnsOfAPlacementThatComesBackAndLetsAGrowthsGo)
{
    const auto art = texture (60, 40, true);
    const juce::Rectangle<float> rect (0.0f, 0.0f, 60.0f, 40.0f);
    LayerRenderCache cache;
    const auto paint = [&] (const juce::AffineTransform& t)
    {
        nextPaint (cache);
        frame (1.0f, [&] (juce::Graphics& g) { cache.draw (g, art, rect, t, 1.0f); });
    };
    // The columns of one placement: at most 120 device columns by the art's 40 rows, four channels of two bytes.
    constexpr size_t entry = 120 * 40 * 4 * 2;

    // A growth that stands for two paints at each step: each step's columns are of no use once it has grown
    // on, and a few paints later they are gone.
    for (int step = 0; step < 60; ++step)
        for (int twice = 0; twice < 2; ++twice)
            paint (juce::AffineTransform::scale (1.5f + 0.5f * (float) step / 60.0f, 1.5f));
    for (int idle = 0; idle < 10; ++idle)
        nextPaint (cache);
    EXPECT_LT (cache.columnBytes(), 3 * entry);
    const auto reused = cache.columnBytes(); // the storage every short-lived placement shares

    // A bounce keeps its placement across: its columns stay for when it bounces again, a second or two
    // later; once unused for the let-go time they go, and so does the storage of the short-lived ones.
    for (int step = 0; step < 20; ++step)
        paint (juce::AffineTransform::scale (1.5f).translated (0.0f, 0.1f * (float) step));
    cache.letGoUnused (paintClock += DevicePixels::unusedSeconds - 0.5);
    EXPECT_EQ (cache.columnBytes(), reused + 90 * 40 * 4 * 2);
    paintClock += 0.6;
    nextPaint (cache);
    EXPECT_EQ (cache.columnBytes(), 0u);
}

TEST (RenderCache, SceneShowsEveryChangeAfterItsLayersAreHeld)
{
    VuskProcessor processor;
    SceneArt art;
    auto editor = std::make_unique<VuskEditor> (processor, art.source());
    VuskEditorProbe probe (*editor);
    probe.animTimer().stopTimer();
    // UI scale 1.5: every layer resampled, so the cache takes part.
    editor->setSize (840, 630);

    const auto at = [&] (const juce::Image& shot, float x, float y)
    {
        const auto p = juce::Point<float> (x + 0.5f, y + 0.5f).transformedBy (editor->designToScreen());
        return shot.getPixelAt ((int) p.x, (int) p.y).toDisplayString (true);
    };
    const auto of = [] (const juce::String& layer) { return SceneArt::colourOf (layer).toDisplayString (true); };
    const auto settle = [&] (int state)
    {
        probe.roomTo() = probe.roomFrom() = probe.roomTarget() = state;
        probe.roomBlend() = 1.0f;
    };

    settle (5);
    probe.pose() = 5;
    for (int paint = 0; paint < 4; ++paint)
        snapshot::of (*editor);
    EXPECT_GT (probe.renderCache().renderedLayers(), 5);
    auto shot = snapshot::of (*editor);
    EXPECT_EQ (at (shot, 500, 40), of ("room100"));
    EXPECT_EQ (at (shot, 230, 120), of ("armsSilence"));

    // Another room, another pose, the dial turned: the held layers of before must not show.
    settle (0);
    probe.pose() = 0;
    shot = snapshot::of (*editor);
    EXPECT_EQ (at (shot, 500, 40), of ("room0"));
    EXPECT_EQ (at (shot, 230, 120), of ("armsHit"));

    // A crossfade composed offscreen: the old room whole, the new one where its mask lets it through.
    probe.roomFrom() = 0;
    probe.roomTo() = probe.roomTarget() = 5;
    probe.roomBlend() = 0.5f;
    for (auto* mask : { &probe.roomMaskTo(), &probe.roomMaskFrom() })
        mask->clear (mask->getBounds(), juce::Colours::transparentBlack);
    probe.roomMaskTo().clear ({ 0, 0, probe.roomMaskTo().getWidth() / 2, probe.roomMaskTo().getHeight() },
                              juce::Colours::white);
    shot = snapshot::of (*editor);
    EXPECT_EQ (at (shot, 100, 40), of ("room100"));
    EXPECT_EQ (at (shot, 500, 40), of ("room0"));

    // A new size: held pixels of the old size are dropped, the scene lands where the new size puts it.
    settle (5);
    editor->setSize (700, 525);
    EXPECT_EQ (probe.renderCache().renderedLayers(), 0);
    for (int paint = 0; paint < 4; ++paint)
        shot = snapshot::of (*editor);
    EXPECT_EQ (at (shot, 500, 40), of ("room100"));
    EXPECT_EQ (at (shot, 230, 120), of ("armsHit"));
}

TEST (RenderCache, SeeThroughPanelIsPaintedOverTheBaseNotInItsPlace)
{
    // The scene takes the panel off the base's hands only when it hides everything under it.
    const auto panel = juce::Colour (0x80c04020);
    for (const bool opaque : { true, false })
    {
        VuskProcessor processor;
        SceneArt art;
        art.fake().solid ("panel", 1, 560, 420, opaque ? panel.withAlpha (1.0f) : panel);
        VuskEditor editor (processor, art.source());
        VuskEditorProbe (editor).animTimer().stopTimer();
        editor.setSize (840, 630);
        VuskEditorProbe (editor).roomTo() = 2;

        for (int paint = 0; paint < 4; ++paint)
        {
            const auto shot = snapshot::of (editor);
            const auto expected = opaque ? panel.withAlpha (1.0f) : zq::colours::background.overlaidWith (panel);
            const auto seen = shot.getPixelAt (800, 60);
            EXPECT_NEAR (seen.getRed(), expected.getRed(), 2) << "opaque " << opaque;
            EXPECT_NEAR (seen.getGreen(), expected.getGreen(), 2) << "opaque " << opaque;
            EXPECT_NEAR (seen.getBlue(), expected.getBlue(), 2) << "opaque " << opaque;
        }
    }
}
