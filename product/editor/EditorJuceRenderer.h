#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <optional>

// JUCE 7.0.5's software renderer (juce_graphics/native/juce_RenderingHelpers.h and juce_PixelFormats.h),
// as far as the render cache and the frame blit depend on it. The pixels they draw must be the ones JUCE
// would draw, so they copy the arithmetic of its image fills (written out here once, each piece naming
// the JUCE code it mirrors) and reach into the renderer's state and clip regions (declared here, done in
// EditorJuceRenderer.cpp, the only source that names juce::RenderingHelpers). What breaks if JUCE
// changes: a name or a signature it reaches stops the build there; a change of its arithmetic or
// behaviour shows in the editor's tests that hold our pixels to JUCE's, byte for byte where the
// arithmetic is copied (RenderCache.TurnedLayersAreJucesOwnPixels, FrameBlit.*, RenderCache.*Exactly*)
// and within a few levels elsewhere (RenderCache.*, DisplayScale.*).
namespace JuceRenderer
{
// ---- The arithmetic of its fills, copied ----

// BresenhamInterpolator (inside TransformedImageFill::TransformedImageSpanInterpolator): a sample
// position stepped along a span in whole 1/256 pixels from one end to the other, the remainders spread
// evenly. skip() is ours: as many steps at once.
struct SpanStepper
{
    int n, numSteps, step, modulo, remainder;

    SpanStepper (int n1, int n2, int steps, int offset) noexcept : n (n1 + offset), numSteps (steps)
    {
        step = (n2 - n1) / numSteps;
        remainder = modulo = (n2 - n1) % numSteps;
        if (modulo <= 0)
        {
            modulo += numSteps;
            remainder += numSteps;
            --step;
        }
        modulo -= numSteps;
    }

    void next() noexcept
    {
        modulo += remainder;
        n += step;
        if (modulo > 0)
        {
            modulo -= numSteps;
            ++n;
        }
    }

    // As k calls of next(): each adds step, and one more whenever the remainders pass a whole step.
    void skip (int k) noexcept
    {
        const auto v = (juce::int64) modulo + (juce::int64) k * remainder;
        const auto carries = v > 0 ? (v + numSteps - 1) / numSteps : 0;
        n += (int) ((juce::int64) k * step + carries);
        modulo = (int) (v - carries * numSteps);
    }
};

// TransformedImageSpanInterpolator::setStartOfLine at medium quality: the span of n device pixels from
// (x, y), its ends' pixel centres mapped back to the source by inverse, in 1/256 pixels less a half.
struct SpanStart
{
    SpanStepper along, down;
};

inline SpanStart spanStart (const juce::AffineTransform& inverse, int x, int y, int n) noexcept
{
    auto x1 = (float) x + 0.5f, y1 = (float) y + 0.5f;
    auto x2 = x1 + (float) n, y2 = y1;
    inverse.transformPoints (x1, y1, x2, y2);
    return { SpanStepper ((int) (x1 * 256.0f), (int) (x2 * 256.0f), n, -128),
             SpanStepper ((int) (y1 * 256.0f), (int) (y2 * 256.0f), n, -128) };
}

// The same along an axis that the transform only scales and moves (source = scale * device + offset):
// where device pixel d's centre lands in 1/256 source pixels, before the half pixel is taken off.
inline int centreOnAxis (float scale, float offset, float d) noexcept
{
    return (int) ((scale * (d + 0.5f) + offset) * 256.0f);
}

// And where a span of one pixel starts, device pixel d's own sample position.
inline int sampleOnAxis (float scale, float offset, int d) noexcept
{
    return centreOnAxis (scale, offset, (float) d) - 128;
}

// The pixels TransformedImageFill::generate blends along one axis of a source `size` pixels long for a
// sample at hiRes (1/256 pixels): `first` and the one after it, weighted by `weight`. Off the inner
// pixels (where JUCE averages two pixels along the other axis alone, or takes one), the nearest edge
// pixel whole.
struct AxisSample
{
    int first;
    juce::uint32 weight;
    bool inner;
};

inline AxisSample axisSample (int hiRes, int size) noexcept
{
    const int last = size - 1;
    const int at = hiRes >> 8;
    if (at >= 0 && at < last)
        return { at, (juce::uint32) (hiRes & 255), true };
    return { juce::jlimit (0, last, at), 0, false };
}

// TransformedImageFill::render4PixelAverage for PixelARGB: each channel of the four pixels around a
// sample weighted by the sample's fractions and rounded.
inline juce::uint32 fourPixelAverage (juce::uint32 a, juce::uint32 b, juce::uint32 c, juce::uint32 d, juce::uint32 fx,
                                      juce::uint32 fy) noexcept
{
    const auto wa = (256u - fx) * (256u - fy), wb = fx * (256u - fy), wc = fx * fy, wd = (256u - fx) * fy;
    juce::uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((256u * 128u + wa * ((a >> shift) & 255u) + wb * ((b >> shift) & 255u) + wc * ((c >> shift) & 255u)
                 + wd * ((d >> shift) & 255u))
                >> 16)
               << shift;
    return out;
}

// render2PixelAverageX and render2PixelAverageY: two pixels weighted, at an edge of the source.
inline juce::uint32 twoPixelAverage (juce::uint32 a, juce::uint32 b, juce::uint32 f) noexcept
{
    juce::uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((128u + (256u - f) * ((a >> shift) & 255u) + f * ((b >> shift) & 255u)) >> 8) << shift;
    return out;
}

// A premultiplied pixel's channels scaled by extraAlpha (256 keeps them whole), as PixelARGB::blend
// (src, extraAlpha) scales its source before blending; PixelARGB::multiplyAlpha (level) is the same at
// level + 1.
inline juce::uint32 scaledBy (juce::uint32 p, juce::uint32 extraAlpha) noexcept
{
    return (((p & 0x00ff00ffu) * extraAlpha >> 8) & 0x00ff00ffu)
           | ((((p >> 8) & 0x00ff00ffu) * extraAlpha) & 0xff00ff00u);
}

// PixelARGB::blend (src, extraAlpha): the source scaled, the destination's channels by what the source's
// alpha leaves, each channel's sum held at 255. At 256 it is PixelARGB::blend (src); PixelRGB's blend is
// the same on its three channels, an RGB source being one with a whole alpha.
inline juce::uint32 blendOver (juce::uint32 d, juce::uint32 s, juce::uint32 extraAlpha) noexcept
{
    const auto scaled = scaledBy (s, extraAlpha);
    auto rb = scaled & 0x00ff00ffu;
    auto ag = (scaled >> 8) & 0x00ff00ffu;
    const auto left = 256u - (ag >> 16);
    rb += ((d & 0x00ff00ffu) * left >> 8) & 0x00ff00ffu;
    ag += (((d >> 8) & 0x00ff00ffu) * left >> 8) & 0x00ff00ffu;
    const auto clamp = [] (juce::uint32 x) { return (x | (0x01000100u - ((x >> 8) & 0x00ff00ffu))) & 0x00ff00ffu; };
    return clamp (rb) | (clamp (ag) << 8);
}

// An RGB pixel's three bytes as an ARGB pixel with a whole alpha (PixelARGB::set (PixelRGB)): they are
// the first three of the ARGB pixel's in the same order.
static_assert ((int) juce::PixelRGB::indexB == (int) juce::PixelARGB::indexB
               && (int) juce::PixelRGB::indexR == (int) juce::PixelARGB::indexR && (int) juce::PixelARGB::indexA == 3);
inline juce::uint32 argbOf (const juce::uint8* rgb) noexcept
{
    // Put together from its bytes: a three-byte copy into a word stalls on the word's load.
    return 0xff000000u | ((juce::uint32) rgb[2] << 16) | ((juce::uint32) rgb[1] << 8) | rgb[0];
}

// The level ImageFill and TransformedImageFill blend a single pixel of an edge table at (their
// handleEdgeTablePixel): the table's level scaled by the fill's extraAlpha (the opacity's alpha + 1).
inline juce::uint32 pixelLevel (int level, int extraAlpha) noexcept
{
    return (juce::uint32) ((level * extraAlpha) >> 8);
}

// And a run (handleEdgeTableLine): the same, but from 0xfe on the run is drawn whole (256).
inline juce::uint32 runLevel (int level, int extraAlpha) noexcept
{
    const auto alphaLevel = (level * extraAlpha) >> 8;
    return alphaLevel < 0xfe ? (juce::uint32) alphaLevel : 256u;
}

// ---- Its state, reached into ----

// The transform of the software renderer behind g from g's units to the pixels it draws into (inside a
// transparency layer, the layer's): SoftwareRendererSavedState::transform, read off the top of
// StackBasedLowLevelGraphicsContext's protected `stack`. Nothing under any other renderer.
// If JUCE renames or hides `stack`, or the state's `transform`, this stops compiling; if the state stops
// holding the whole transform there, layers land off JUCE's pixels (DisplayScale.*, RenderCache.*).
std::optional<juce::AffineTransform> deviceTransform (juce::Graphics& g);

// SavedStateBase::renderImage's test for drawing an image as a plain blit rather than resampled: the
// transform to device pixels moves it only (SavedStateBase::isOnlyTranslationAllowingError, 0.002) and
// by less than an eighth of a pixel past a whole one on either axis (the bare `(tx | ty) & 224`), or the
// quality is low. If JUCE's test changes, layers JUCE resamples would be blitted here or the other way
// round (FrameBlit.TakesExactlyThePlacementsJuceBlitsPlainlyAndDrawsNothingElse).
bool blitsPlainly (const juce::AffineTransform& toDevice,
                   juce::Graphics::ResamplingQuality = juce::Graphics::mediumResamplingQuality) noexcept;

// Where renderImage then puts the image: its translation rounded to the nearest whole device pixel.
juce::Point<int> plainBlitPosition (const juce::AffineTransform& toDevice) noexcept;

// A clip region of the renderer's, kept while its edge table is read.
class ClipTable
{
public:
    // Takes over a reference to the region (null for an empty one) that holds the table.
    ClipTable (juce::SingleThreadedReferenceCountedObject* held, const juce::EdgeTable* table) noexcept
        : region (held),
          edges (table)
    {
    }

    // The region's table; null for an empty region, through which nothing is drawn.
    const juce::EdgeTable* table() const noexcept { return edges; }

private:
    struct Release
    {
        void operator() (juce::SingleThreadedReferenceCountedObject* region) const noexcept
        {
            region->decReferenceCount();
        }
    };
    std::unique_ptr<juce::SingleThreadedReferenceCountedObject, Release> region;
    const juce::EdgeTable* edges = nullptr;
};

// The software renderer's current state where it draws into its own frame (SoftwareRendererSavedState,
// read as deviceTransform reads it): the frame, the transform, the fill's opacity and the clip region
// (ClipRegions<SoftwareRendererSavedState>). Only for a software renderer outside a transparency layer,
// whose image is not the frame (transparencyLayerAlpha is 1 outside one). If JUCE renames these members
// this stops compiling; if it starts drawing images through other regions or another frame, our pixels
// leave JUCE's (FrameBlit.*, RenderCache.TurningLayersCutByTheClipAreJucesOwnPixelsInTheFrame).
class Frame
{
public:
    static std::optional<Frame> of (juce::Graphics&);

    const juce::Image& image() const noexcept;    // SavedState::image
    juce::Rectangle<int> bounds() const noexcept; // SavedState::getMaximumBounds
    juce::Graphics::ResamplingQuality quality() const noexcept;
    // The whole transform to the frame's pixels of a drawing under transform
    // (TranslationOrTransform::getTransformWith).
    juce::AffineTransform transformWith (const juce::AffineTransform& transform) const noexcept;
    // Whether renderImage draws nothing at all: no clip left, or a transparent fill.
    bool drawsNothing() const noexcept;
    int alpha() const noexcept; // of the fill's colour, the opacity's level

    // The clip's own rectangles where it is a RectangleListRegion, else null.
    const juce::RectangleList<int>* clipRectangles() const noexcept;
    // What renderImage's plain blit fills through: the clip applied to area (EdgeTableRegion (area)
    // handed to the clip's applyClipTo). Nothing when the result is not an EdgeTableRegion.
    std::optional<ClipTable> clippedTo (juce::Rectangle<int> area) const;
    // What renderImage resamples an image of these bounds under transform through: a clone of the clip
    // cut by the image's outline (clipToPath), here first cut to the outline's box with a margin of a
    // pixel so the tables it builds span the image rather than the whole region. Nothing when the result
    // is not an EdgeTableRegion.
    std::optional<ClipTable> clippedToOutline (juce::Rectangle<int> imageBounds,
                                               const juce::AffineTransform& transform) const;

private:
    explicit Frame (juce::LowLevelGraphicsSoftwareRenderer& r) noexcept : renderer (&r) {}
    juce::LowLevelGraphicsSoftwareRenderer* renderer;
};

// JUCE's sampler of a single-channel image clip, EdgeTableRegion::clipToImageAlpha for a transformed
// mask: an instance of EdgeTableFillers::TransformedImageFill<PixelAlpha, PixelAlpha, false> at
// medium quality, whose clipEdgeTableLine cuts a row of an edge table by the mask sampled along it. A
// change of its name or signature stops the build here; of its arithmetic, it is still JUCE's.
class MaskSampler
{
public:
    MaskSampler (const juce::Image::BitmapData& mask, const juce::AffineTransform& maskToDevice);
    ~MaskSampler();
    void clipRow (juce::EdgeTable& table, int x, int y, int width);

private:
    struct Fill;
    std::unique_ptr<Fill> fill;
};
} // namespace JuceRenderer
