// The turned-layer fill: JUCE's resampling of a transformed image, sample for sample, made faster by
// skipping what is certainly clear and by SSE4.1 where the CPU has it.
#include "EditorTurnedLayerFill.h"
#include "EditorJuceRenderer.h"
#include "CpuTargets.h"

#include <algorithm>
#include <cstring>
#include <optional>

#if VUSK_X86_64
#include <smmintrin.h>
#endif

namespace
{
// Transparent pixels kept around a cropped layer: the bilinear filter reads one beyond a sample, and
// JUCE takes an edge pixel for anything past the image, which must stay a transparent one.
constexpr int cropMargin = 2;

// Per source pixel, how far (in whole pixels along either axis, up to 255) the block of four from it
// (clamped at the last column and row) lies from one holding a pixel that is not transparent black; 0
// for such a block. A bilinear sample reads no pixel outside the block at its clamped position, so where
// this is not 0 the sample is 0 whatever its weights, and so are those landing less than it away.
void findLiveBlocks (const juce::Image::BitmapData& src, std::vector<juce::uint8>& live)
{
    const int w = src.width, h = src.height;
    live.assign ((size_t) w * (size_t) h, 0);
    for (int y = 0; y < h; ++y)
    {
        auto* row = live.data() + (size_t) y * (size_t) w;
        const auto* line = reinterpret_cast<const juce::uint32*> (src.getLinePointer (y));
        for (int x = 0; x < w; ++x)
            row[x] = line[x] != 0 ? 1 : 0;
    }
    for (int y = 0; y < h; ++y)
    {
        auto* row = live.data() + (size_t) y * (size_t) w;
        const auto* below = y + 1 < h ? row + w : row;
        for (int x = 0; x < w; ++x)
        {
            const int right = juce::jmin (x + 1, w - 1);
            // 0 for a block with a visible pixel, else as far as can be until measured.
            row[x] = (row[x] | row[right] | below[x] | below[right]) != 0 ? 0 : 255;
        }
    }

    // Two sweeps over the eight neighbours give the distance along the larger axis.
    const auto at = [&] (int x, int y) -> juce::uint8& { return live[(size_t) y * (size_t) w + (size_t) x]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            int d = at (x, y);
            if (x > 0)
                d = juce::jmin (d, at (x - 1, y) + 1);
            if (y > 0)
                for (int dx = -1; dx <= 1; ++dx)
                    if (x + dx >= 0 && x + dx < w)
                        d = juce::jmin (d, at (x + dx, y - 1) + 1);
            at (x, y) = (juce::uint8) d;
        }
    for (int y = h; --y >= 0;)
        for (int x = w; --x >= 0;)
        {
            int d = at (x, y);
            if (x + 1 < w)
                d = juce::jmin (d, at (x + 1, y) + 1);
            if (y + 1 < h)
                for (int dx = -1; dx <= 1; ++dx)
                    if (x + dx >= 0 && x + dx < w)
                        d = juce::jmin (d, at (x + dx, y + 1) + 1);
            at (x, y) = (juce::uint8) d;
        }
}

#if VUSK_X86_64
// JuceRenderer::fourPixelAverage of the two pixels at p and the two below them at q, each pair read at
// once, taken across, then down, on all four channels at once: the same integers, so the same pixel.
// Turned layers spend most of their time here.
__attribute__ ((target ("sse4.1"))) inline juce::uint32 bilinearSse41 (const juce::uint8* p, const juce::uint8* q,
                                                                       juce::uint32 fx, juce::uint32 fy) noexcept
{
    const auto pairs = _mm_setr_epi8 (0, 4, 1, 5, 2, 6, 3, 7, -1, -1, -1, -1, -1, -1, -1, -1);
    const auto across = _mm_set1_epi32 ((int) ((fx << 16) | (256u - fx)));
    const auto top = _mm_madd_epi16 (
        _mm_cvtepu8_epi16 (_mm_shuffle_epi8 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p)), pairs)), across);
    const auto bottom = _mm_madd_epi16 (
        _mm_cvtepu8_epi16 (_mm_shuffle_epi8 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (q)), pairs)), across);
    auto sum = _mm_add_epi32 (_mm_mullo_epi32 (top, _mm_set1_epi32 ((int) (256u - fy))),
                              _mm_mullo_epi32 (bottom, _mm_set1_epi32 ((int) fy)));
    sum = _mm_srli_epi32 (_mm_add_epi32 (sum, _mm_set1_epi32 (256 * 128)), 16);
    sum = _mm_packus_epi32 (sum, sum);
    return (juce::uint32) _mm_cvtsi128_si32 (_mm_packus_epi16 (sum, sum));
}
#endif

// JUCE's fill of a turned ARGB image, sample for sample: every span of the clip's edge table steps its
// sample positions from the span's own ends as JUCE does, and a pixel whose samples are certainly
// transparent is left as it is. Into clear offscreen pixels at full opacity a sample is written as
// JUCE's blend would leave it; into the frame it is blended at the clip's level times the opacity's,
// as JUCE blends it. Tracks the pixels written.
struct TurnedFill
{
    const juce::Image::BitmapData& src;
    const juce::Image::BitmapData& dest;
    const juce::uint8* live;
    juce::AffineTransform inverse;
    int maxX, maxY;
    int currentY = 0;
    juce::uint32* line = nullptr;
    juce::Rectangle<int> written;
    int extraAlpha = 256;
    bool blended = false;
#if VUSK_X86_64
    bool simd = vusk::hasSse41();
#endif

    void setEdgeTableYPos (int y) noexcept
    {
        currentY = y;
        line = reinterpret_cast<juce::uint32*> (dest.getLinePointer (y));
    }
    void handleEdgeTablePixel (int x, int level) noexcept
    {
        span (x, 1, JuceRenderer::pixelLevel (level, extraAlpha));
    }
    void handleEdgeTablePixelFull (int x) noexcept
    {
        span (x, 1, (juce::uint32) extraAlpha);
    }
    void handleEdgeTableLine (int x, int n, int level) noexcept
    {
        span (x, n, JuceRenderer::runLevel (level, extraAlpha));
    }

    juce::uint32 pixel (int x, int y) const noexcept
    {
        return *reinterpret_cast<const juce::uint32*> (src.getPixelPointer (x, y));
    }

    juce::uint32 sample (int hiX, int hiY) const noexcept
    {
        const int x = hiX >> 8, y = hiY >> 8;
        const auto fx = (juce::uint32) (hiX & 255), fy = (juce::uint32) (hiY & 255);
        if (juce::isPositiveAndBelow (x, maxX))
        {
            if (juce::isPositiveAndBelow (y, maxY))
            {
#if VUSK_X86_64
                if (simd)
                    return bilinearSse41 (src.getPixelPointer (x, y), src.getPixelPointer (x, y + 1), fx, fy);
#endif
                return JuceRenderer::fourPixelAverage (pixel (x, y), pixel (x + 1, y), pixel (x + 1, y + 1),
                                                       pixel (x, y + 1), fx, fy);
            }
            const int row = y < 0 ? 0 : maxY;
            return JuceRenderer::twoPixelAverage (pixel (x, row), pixel (x + 1, row), fx);
        }
        if (juce::isPositiveAndBelow (y, maxY))
        {
            const int column = x < 0 ? 0 : maxX;
            return JuceRenderer::twoPixelAverage (pixel (column, y), pixel (column, y + 1), fy);
        }
        return pixel (juce::jlimit (0, maxX, x), juce::jlimit (0, maxY, y));
    }

    // The first and last pixels of a span written.
    struct Written
    {
        int first = -1, last = -1;
        void add (int i) noexcept
        {
            if (first < 0)
                first = i;
            last = i;
        }
        void addTo (juce::Rectangle<int>& bounds, int x, int y) const noexcept
        {
            if (first >= 0)
                bounds = bounds.getUnion ({ x + first, y, last - first + 1, 1 });
        }
    };

    void span (int x, int n, juce::uint32 alpha) noexcept
    {
        // Where JUCE's interpolator starts and ends the span, in the same float steps.
        auto [along, down] = JuceRenderer::spanStart (inverse, x, currentY, n);
        // The most a sample moves along either axis per step, in 1/256 pixels.
        const int most = juce::jmax (std::abs (along.step), std::abs (along.step + 1), std::abs (down.step),
                                     std::abs (down.step + 1));
        Written w;
#if VUSK_X86_64
        // The positions move one way along the span, so with both ends inside every sample reads its
        // four pixels from the image.
        if (simd)
        {
            auto alongLast = along, downLast = down;
            alongLast.skip (n - 1);
            downLast.skip (n - 1);
            const auto inside = [] (int a, int b, int limit)
            { return juce::isPositiveAndBelow (a >> 8, limit) && juce::isPositiveAndBelow (b >> 8, limit); };
            if (inside (along.n, alongLast.n, maxX) && inside (down.n, downLast.n, maxY))
            {
                if (blended)
                    w = spanInside<true, false> (x, n, alpha, along, down, most);
                else if (alpha == 256)
                    w = spanInside<false, true> (x, n, alpha, along, down, most);
                else
                    w = spanInside<false, false> (x, n, alpha, along, down, most);
                w.addTo (written, x, currentY);
                return;
            }
        }
#endif
        const auto stride = (size_t) src.width;
        for (int i = 0; i < n; ++i, along.next(), down.next())
        {
            const int cx = juce::jlimit (0, maxX, along.n >> 8), cy = juce::jlimit (0, maxY, down.n >> 8);
            if (const int far = live[(size_t) cy * stride + (size_t) cx]; far != 0)
            {
                i += skipFar (far, most, n - 1 - i, along, down);
                continue;
            }
            put (x, i, sample (along.n, down.n), alpha, w);
        }
        w.addTo (written, x, currentY);
    }

#if VUSK_X86_64
    // The same where every sample lies inside the image: no clamping, the four pixels read in two pairs.
    // The blend and the level are fixed for the span, so each way has a loop of its own.
    template <bool blend, bool whole>
    __attribute__ ((target ("sse4.1"))) Written spanInside (int x, int n, juce::uint32 alpha,
                                                            JuceRenderer::SpanStepper along,
                                                            JuceRenderer::SpanStepper down, int most) noexcept
    {
        const auto stride = (size_t) src.width;
        const auto* pixels = src.data;
        const auto lineStride = (size_t) src.lineStride;
        auto* out = line + x;
        Written w;
        for (int i = 0; i < n; ++i, along.next(), down.next())
        {
            const int cx = along.n >> 8, cy = down.n >> 8;
            if (const int far = live[(size_t) cy * stride + (size_t) cx]; far != 0)
            {
                i += skipFar (far, most, n - 1 - i, along, down);
                continue;
            }
            const auto* p = pixels + (size_t) cy * lineStride + (size_t) cx * 4;
            store<blend, whole> (
                out, i,
                bilinearSse41 (p, p + lineStride, (juce::uint32) (along.n & 255), (juce::uint32) (down.n & 255)), alpha,
                w);
        }
        return w;
    }
#endif

    // The samples that cannot move a whole pixel nearer a visible one are skipped as well: how many, at
    // most left, the steppers moved on by as many.
    static int skipFar (int far, int most, int left, JuceRenderer::SpanStepper& along,
                        JuceRenderer::SpanStepper& down) noexcept
    {
        const int k = most > 0 ? ((far - 1) * 256 - 255) / most : left + 1;
        if (k <= 0)
            return 0;
        const int skipped = juce::jmin (k, left);
        along.skip (skipped);
        down.skip (skipped);
        return skipped;
    }

    // A sample put at out[i]: blended into the frame, or over clear pixels written scaled by the level (256
    // keeps it whole) where it is not transparent.
    template <bool blend, bool whole>
    static void store (juce::uint32* out, int i, juce::uint32 p, juce::uint32 alpha, Written& w) noexcept
    {
        if constexpr (blend)
        {
            out[i] = JuceRenderer::blendOver (out[i], p, alpha);
        }
        else
        {
            if constexpr (! whole)
                p = JuceRenderer::scaledBy (p, alpha);
            if (p == 0)
                return;
            out[i] = p;
            w.add (i);
        }
    }

    void put (int x, int i, juce::uint32 p, juce::uint32 alpha, Written& w) noexcept
    {
        if (blended)
            store<true, false> (line + x, i, p, alpha, w);
        else if (alpha == 256)
            store<false, true> (line + x, i, p, alpha, w);
        else
            store<false, false> (line + x, i, p, alpha, w);
    }
};

// The bounds of the pixels within area that are not transparent black.
juce::Rectangle<int> nonZeroBounds (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    juce::Rectangle<int> bounds;
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        const auto* line = reinterpret_cast<const juce::uint32*> (data.getLinePointer (y));
        int first = area.getRight(), last = area.getX() - 1;
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (line[x] != 0)
            {
                first = juce::jmin (first, x);
                last = x;
            }
        if (last >= first)
            bounds = bounds.getUnion ({ first, y, last - first + 1, 1 });
    }
    return bounds;
}

// Resampled into clear pixels of target (ARGB) through clip, as JUCE's fill of source under transform;
// written: the bounds of the pixels it made non-zero. False, having drawn nothing, where JUCE would not
// resample (a plain blit, a transform it can't invert) or for other pixel formats.
bool drawTurnedInto (juce::Image& target, juce::Rectangle<int> clip, const juce::Image& source,
                     const juce::AffineTransform& transform, const std::vector<juce::uint8>& live,
                     juce::Rectangle<int>& written)
{
    written = {};
    if (source.getFormat() != juce::Image::ARGB || target.getFormat() != juce::Image::ARGB || transform.isSingularity()
        || JuceRenderer::blitsPlainly (transform))
        return false;

    // The clip as JUCE builds it for the fill (SavedStateBase::renderImage, EdgeTableRegion::clipToPath): the
    // region, then the image's outline under the transform.
    juce::Path outline;
    outline.addRectangle (source.getBounds());
    juce::EdgeTable table { juce::RectangleList<int> (clip.getIntersection (target.getBounds())) };
    table.clipToEdgeTable (juce::EdgeTable (table.getMaximumBounds(), outline, transform));
    if (table.isEmpty())
        return true;

    const juce::Image::BitmapData src (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dest (target, juce::Image::BitmapData::readWrite);
    TurnedFill fill { src, dest, live.data(), transform.inverted(), src.width - 1, src.height - 1, 0, nullptr, {} };
    table.iterate (fill);
    written = fill.written;
    return true;
}

// Where JUCE would fill an image under transform (context units) into g's ARGB frame resampled: the frame,
// the clip it fills through (the region cut by the image's outline), the whole transform to the frame's
// pixels and the opacity's level. Only under a software renderer, outside a transparency layer, for an
// ARGB image JUCE does not blit plainly; nothing anywhere else, JUCE's call then drawing it.
struct Resampled
{
    juce::Image frame;
    JuceRenderer::ClipTable clip; // its table is filled through; none, nothing to fill
    juce::AffineTransform toFrame;
    int alpha = 0;
};

std::optional<Resampled> resampledInto (juce::Graphics& g, const juce::Image& image,
                                        const juce::AffineTransform& transform)
{
    const auto frame = JuceRenderer::Frame::of (g);
    if (! frame || ! image.isValid() || frame->drawsNothing()
        || frame->quality() == juce::Graphics::lowResamplingQuality || image.getFormat() != juce::Image::ARGB
        || frame->image().getFormat() != juce::Image::ARGB)
        return std::nullopt;

    // What JUCE blits plainly, and a transform it can't invert, stay its own.
    const auto t = frame->transformWith (transform);
    if (JuceRenderer::blitsPlainly (t, frame->quality()) || t.isSingularity())
        return std::nullopt;
    if (juce::Image::BitmapData (frame->image(), juce::Image::BitmapData::readOnly).pixelStride != 4)
        return std::nullopt;

    auto clipped = frame->clippedToOutline (image.getBounds(), t);
    if (! clipped)
        return std::nullopt;
    const auto alpha = clipped->table() != nullptr ? frame->alpha() : 0;
    return Resampled { frame->image(), std::move (*clipped), t, alpha };
}

// A turned layer resampled straight into the frame through the clip JUCE would fill it through.
void drawTurnedOnto (const Resampled& into, const juce::Image& source, const std::vector<juce::uint8>& live)
{
    const juce::Image::BitmapData src (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dest (into.frame, juce::Image::BitmapData::readWrite);
    TurnedFill fill { src, dest,    live.data(), into.toFrame.inverted(), src.width - 1, src.height - 1,
                      0,   nullptr, {},          into.alpha + 1,          true };
    if (const auto* table = into.clip.table())
        table->iterate (fill);
}
} // namespace

void TurnedLayerFill::draw (juce::Graphics& g, const juce::AffineTransform& device, const juce::Image& source,
                            const juce::AffineTransform& placed, const juce::AffineTransform& toScreen,
                            const juce::AffineTransform& toDevice, juce::Rectangle<int> clip, float opacity)
{
    // Resampled over its visible part alone. Painted whole, that is done offscreen at the device origin
    // it would be held at, so its pixels are the same moving and held; in part, in place, where the clip
    // sets where JUCE's samples are stepped from.
    auto& crop = cropOf (source);
    const auto& part = crop.part;
    const auto origin = crop.origin;
    const auto area = DevicePixels::areaOf (source, toDevice);
    if (! area.isEmpty() && clip.contains (area)
        && (juce::int64) area.getWidth() * area.getHeight() <= DevicePixels::maxPixels)
    {
        const auto partToArea = juce::AffineTransform::translation (origin.toFloat())
                                    .followedBy (toDevice)
                                    .translated ((float) -area.getX(), (float) -area.getY());
        turnedUsed = now;
        if (turned.makeRoom (juce::Image::ARGB, area.getWidth(), area.getHeight()))
            turnedDirty = {};
        auto& pixels = turned.image();
        pixels.clear (turnedDirty);

        const auto shown = DevicePixels::areaOf (part, partToArea).getIntersection (area.withZeroOrigin());
        if (! drawTurnedInto (pixels, area.withZeroOrigin(), part, partToArea, liveBlocksOf (crop), turnedDirty))
        {
            juce::Graphics tg (pixels);
            tg.reduceClipRegion (area.withZeroOrigin());
            tg.drawImageTransformed (part, partToArea);
            turnedDirty = nonZeroBounds (pixels, area.withZeroOrigin());
        }

        // Only the rows and columns written non-zero are blitted, as JUCE's blend of a transparent
        // pixel changes nothing. Faded, a blit's rows keep their start: JUCE blends the first pixel
        // of a run at a level one higher than the rest.
        auto blitted = turnedDirty;
        if (opacity < 1.0f && ! blitted.isEmpty())
            blitted.setLeft (shown.getX());
        if (! blitted.isEmpty())
            DevicePixels::blit (g, device, pixels.getClippedImage (blitted), area.getPosition() + blitted.getPosition(),
                                opacity);
        return;
    }

    // Cut by the clip, it is resampled into the frame in place, through the clip's own region.
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (toScreen);
    g.setOpacity (opacity);
    const auto partPlaced = juce::AffineTransform::translation (origin.toFloat()).followedBy (placed);
    if (const auto into = resampledInto (g, part, partPlaced))
    {
        drawTurnedOnto (*into, part, liveBlocksOf (crop));
        return;
    }
    g.drawImageTransformed (part, partPlaced);
}

void TurnedLayerFill::render (juce::Image& pixels, juce::Rectangle<int> area, const juce::Image& source,
                              const juce::AffineTransform& toDevice)
{
    // From the same visible part as the layer drawn directly, so its samples land alike; by the fill,
    // which resamples as JUCE does, where it takes the layer.
    auto& crop = cropOf (source);
    const auto partToArea = juce::AffineTransform::translation (crop.origin.toFloat())
                                .followedBy (toDevice)
                                .translated ((float) -area.getX(), (float) -area.getY());
    juce::Rectangle<int> written;
    if (! drawTurnedInto (pixels, pixels.getBounds(), crop.part, partToArea, liveBlocksOf (crop), written))
    {
        juce::Graphics g (pixels);
        g.drawImageTransformed (crop.part, partToArea);
    }
}

juce::Rectangle<int> TurnedLayerFill::drawInto (juce::Image& target, juce::Rectangle<int> clip,
                                                const juce::Image& source, const juce::AffineTransform& transform)
{
    std::vector<juce::uint8> live;
    if (source.getFormat() == juce::Image::ARGB)
        findLiveBlocks (juce::Image::BitmapData (source, juce::Image::BitmapData::readOnly), live);
    juce::Rectangle<int> written;
    if (drawTurnedInto (target, clip, source, transform, live, written))
        return written;

    juce::Graphics g (target);
    g.reduceClipRegion (clip);
    g.drawImageTransformed (source, transform);
    return nonZeroBounds (target, clip);
}

void TurnedLayerFill::letGoUnused (double time)
{
    now = time;
    if (now - turnedUsed > DevicePixels::unusedSeconds)
    {
        turned.release();
        turnedDirty = {};
    }
}

size_t TurnedLayerFill::scratchBytes() const
{
    return turned.bytes();
}

void TurnedLayerFill::clear()
{
    cropped.clear();
    turned.release();
    turnedDirty = {};
}

const juce::Image& TurnedLayerFill::visiblePart (const juce::Image& image, juce::Point<int>& origin)
{
    const auto& c = cropOf (image);
    origin = c.origin;
    return c.part;
}

TurnedLayerFill::Cropped& TurnedLayerFill::cropOf (const juce::Image& image)
{
    for (auto& c : cropped)
        if (c.source.getPixelData() == image.getPixelData())
            return c;

    auto bounds = image.getBounds();
    if (image.getFormat() == juce::Image::ARGB)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        int left = data.width, right = 0, top = data.height, bottom = 0;
        for (int y = 0; y < data.height; ++y)
        {
            const auto* line = data.getLinePointer (y) + juce::PixelARGB::indexA;
            for (int x = 0; x < data.width; ++x)
                if (line[x * data.pixelStride] != 0)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x + 1);
                    top = juce::jmin (top, y);
                    bottom = y + 1;
                }
        }
        bounds = left < right ? juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom)
                                    .expanded (cropMargin)
                                    .getIntersection (image.getBounds())
                              : juce::Rectangle<int> { 0, 0, juce::jmin (1, data.width), juce::jmin (1, data.height) };
    }

    if (cropped.size() >= DevicePixels::entryCapacity)
        cropped.erase (cropped.begin());
    cropped.push_back (
        { image, bounds == image.getBounds() ? image : image.getClippedImage (bounds), bounds.getPosition(), {} });
    return cropped.back();
}

const std::vector<juce::uint8>& TurnedLayerFill::liveBlocksOf (Cropped& crop)
{
    if (crop.live.empty() && crop.part.getFormat() == juce::Image::ARGB)
        findLiveBlocks (juce::Image::BitmapData (crop.part, juce::Image::BitmapData::readOnly), crop.live);
    return crop.live;
}
