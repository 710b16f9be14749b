// Plain blits into the software renderer's frame, pixel for pixel what JUCE's image fill writes.
#include "EditorFrameBlit.h"
#include "EditorJuceRenderer.h"
#include "CpuTargets.h"

#include <cstring>

#if VUSK_X86_64
#include <immintrin.h>
#endif

namespace
{
// Pixels put together a chunk of a row at a time where either side is RGB.
constexpr int chunk = 64;

// A run of pixels blended at one level, from the k-th on (where a kernel leaves off).
void blendRowFrom (juce::uint32* dest, const juce::uint32* src, int k, int n, juce::uint32 extraAlpha) noexcept
{
    for (; k < n; ++k)
        dest[k] = JuceRenderer::blendOver (dest[k], src[k], extraAlpha);
}

// RGB pixels drawn whole onto ARGB ones: copied, their alpha whole.
void opaqueRowFrom (juce::uint32* dest, const juce::uint8* src, int k, int n) noexcept
{
    for (; k < n; ++k)
        dest[k] = JuceRenderer::argbOf (src + 3 * k);
}

#if VUSK_X86_64
// Eight pixels blended over eight, the source's channels already scaled; the compiler's own vectorising
// of the loops above stays scalar at heart. Each channel is widened to 16 bits, where its product with
// what the source's alpha leaves (at most 255 * 256) fits, and the sum held at 255 by a saturating add.
__attribute__ ((target ("avx2"))) inline __m256i blendOver8 (__m256i d, __m256i s) noexcept
{
    static_assert (juce::PixelARGB::indexA == 3);
    // Each pixel's alpha byte spread over its four channels, for the low and the high pixels of each lane.
    const auto alphaLow = _mm256_setr_epi8 (3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, //
                                            3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    const auto alphaHigh = _mm256_setr_epi8 (11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1, //
                                             11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
    const auto whole = _mm256_set1_epi16 (256);
    const auto zero = _mm256_setzero_si256();
    const auto leftLow = _mm256_sub_epi16 (whole, _mm256_shuffle_epi8 (s, alphaLow));
    const auto leftHigh = _mm256_sub_epi16 (whole, _mm256_shuffle_epi8 (s, alphaHigh));
    const auto low = _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpacklo_epi8 (d, zero), leftLow), 8);
    const auto high = _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpackhi_epi8 (d, zero), leftHigh), 8);
    return _mm256_adds_epu8 (s, _mm256_packus_epi16 (low, high));
}

__attribute__ ((target ("avx2"))) void blendWholeAvx2 (juce::uint32* dest, const juce::uint32* src, int n) noexcept
{
    int k = 0;
    for (; k + 8 <= n; k += 8)
    {
        auto* d = reinterpret_cast<__m256i*> (dest + k);
        _mm256_storeu_si256 (
            d, blendOver8 (_mm256_loadu_si256 (d), _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (src + k))));
    }
    blendRowFrom (dest, src, k, n, 256);
}

// The same with the source's channels scaled by the level first, each (channel * level) >> 8.
__attribute__ ((target ("avx2"))) void blendRowAvx2 (juce::uint32* dest, const juce::uint32* src, int n,
                                                     juce::uint32 extraAlpha) noexcept
{
    const auto level = _mm256_set1_epi16 ((short) extraAlpha);
    const auto zero = _mm256_setzero_si256();
    int k = 0;
    for (; k + 8 <= n; k += 8)
    {
        const auto s = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (src + k));
        const auto low = _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpacklo_epi8 (s, zero), level), 8);
        const auto high = _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpackhi_epi8 (s, zero), level), 8);
        auto* d = reinterpret_cast<__m256i*> (dest + k);
        _mm256_storeu_si256 (d, blendOver8 (_mm256_loadu_si256 (d), _mm256_packus_epi16 (low, high)));
    }
    blendRowFrom (dest, src, k, n, extraAlpha);
}

// Eight RGB pixels a step, spread to four bytes each by a shuffle of two loads of twelve; the second
// load reads four bytes past its pixels, so a row's last few take the plain loop.
__attribute__ ((target ("avx2"))) void opaqueRowAvx2 (juce::uint32* dest, const juce::uint8* src, int n) noexcept
{
    const auto spread = _mm256_setr_epi8 (0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, //
                                          0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const auto alpha = _mm256_set1_epi32 ((int) 0xff000000u);
    int k = 0;
    for (; k + 9 < n; k += 8)
    {
        const auto first = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + 3 * k));
        const auto second = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + 3 * k + 12));
        const auto pixels = _mm256_set_m128i (second, first);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (dest + k),
                             _mm256_or_si256 (_mm256_shuffle_epi8 (pixels, spread), alpha));
    }
    opaqueRowFrom (dest, src, k, n);
}
#endif

void blendRow (juce::uint32* dest, const juce::uint32* src, int n, juce::uint32 extraAlpha) noexcept
{
#if VUSK_X86_64
    if (vusk::hasAvx2())
        return blendRowAvx2 (dest, src, n, extraAlpha);
#endif
    blendRowFrom (dest, src, 0, n, extraAlpha);
}

void blendWhole (juce::uint32* dest, const juce::uint32* src, int n) noexcept
{
#if VUSK_X86_64
    if (vusk::hasAvx2())
        return blendWholeAvx2 (dest, src, n);
#endif
    blendRowFrom (dest, src, 0, n, 256);
}

void opaqueRow (juce::uint32* dest, const juce::uint8* src, int n) noexcept
{
#if VUSK_X86_64
    if (vusk::hasAvx2())
        return opaqueRowAvx2 (dest, src, n);
#endif
    opaqueRowFrom (dest, src, 0, n);
}

// Where a fill reads its source's rows: an image's, or rows made as they are asked for.
struct Source
{
    const juce::uint8* (*lineOf) (const void* from, int y);
    const void* from;
    int pixelStride;
    juce::Image::PixelFormat pixelFormat;

    const juce::uint8* getLinePointer (int y) const { return lineOf (from, y); }
};

// JUCE's ImageFill of an unrepeated image (EdgeTableFillers::ImageFill<Dest, Src, false>): the levels of
// the clip's edge table scaled by the opacity as it scales them (JuceRenderer::pixelLevel, runLevel), a
// single pixel always blended, a run from 254 on drawn whole (its copyRow), RGB onto RGB whole copied.
// Only EdgeTable::iterate and the rectangles below hand it runs, so it has no handleEdgeTableLineFull.
template <bool rgbDest, bool rgbSrc>
struct FrameFill
{
    const juce::Image::BitmapData& dest;
    const Source& src;
    int extraAlpha, xOffset, yOffset;
    juce::uint8* destLine = nullptr;
    const juce::uint8* srcLine = nullptr;

    void setEdgeTableYPos (int y) noexcept
    {
        destLine = dest.getLinePointer (y);
        srcLine = src.getLinePointer (y - yOffset);
    }
    void handleEdgeTablePixel (int x, int level) noexcept { pixel (x, JuceRenderer::pixelLevel (level, extraAlpha)); }
    void handleEdgeTablePixelFull (int x) noexcept { pixel (x, (juce::uint32) extraAlpha); }
    void handleEdgeTableLine (int x, int n, int level) noexcept
    {
        run (x, n, JuceRenderer::runLevel (level, extraAlpha));
    }

    juce::uint8* destAt (int x) const noexcept { return destLine + x * dest.pixelStride; }
    const juce::uint8* srcAt (int x) const noexcept { return srcLine + (x - xOffset) * src.pixelStride; }

    void pixel (int x, juce::uint32 level) noexcept
    {
        auto* d = destAt (x);
        const auto* s = srcAt (x);
        const auto from = rgbSrc ? JuceRenderer::argbOf (s) : *reinterpret_cast<const juce::uint32*> (s);
        if (rgbDest)
        {
            const auto out = JuceRenderer::blendOver (JuceRenderer::argbOf (d), from, level);
            d[0] = (juce::uint8) out;
            d[1] = (juce::uint8) (out >> 8);
            d[2] = (juce::uint8) (out >> 16);
        }
        else
        {
            auto* to = reinterpret_cast<juce::uint32*> (d);
            *to = JuceRenderer::blendOver (*to, from, level);
        }
    }

    void run (int x, int n, juce::uint32 level) noexcept
    {
        auto* d = destAt (x);
        const auto* s = srcAt (x);
        if (! rgbDest && ! rgbSrc)
        {
            auto* to = reinterpret_cast<juce::uint32*> (d);
            const auto* from = reinterpret_cast<const juce::uint32*> (s);
            if (level == 256)
                blendWhole (to, from, n);
            else
                blendRow (to, from, n, level);
            return;
        }
        if (! rgbDest && level == 256 && src.pixelStride == 3)
        {
            opaqueRow (reinterpret_cast<juce::uint32*> (d), s, n);
            return;
        }
        // RGB onto RGB drawn whole is a copy of the row, as JUCE makes it where the strides agree.
        if (rgbDest && rgbSrc && level == 256 && dest.pixelStride == src.pixelStride)
        {
            std::memcpy (d, s, (size_t) (n * src.pixelStride));
            return;
        }

        juce::uint32 from[chunk], to[chunk];
        for (int done = 0; done < n; done += chunk)
        {
            const int m = juce::jmin (chunk, n - done);
            const auto* sp = s + done * src.pixelStride;
            auto* dp = d + done * dest.pixelStride;
            const juce::uint32* source = reinterpret_cast<const juce::uint32*> (sp);
            if (rgbSrc)
            {
                for (int k = 0; k < m; ++k)
                    from[k] = JuceRenderer::argbOf (sp + k * src.pixelStride);
                source = from;
            }
            if (! rgbDest)
            {
                blendRow (reinterpret_cast<juce::uint32*> (dp), source, m, level);
                continue;
            }
            for (int k = 0; k < m; ++k)
                to[k] = JuceRenderer::argbOf (dp + k * dest.pixelStride);
            blendRow (to, source, m, level);
            for (int k = 0; k < m; ++k)
            {
                auto* p = dp + k * dest.pixelStride;
                p[0] = (juce::uint8) to[k];
                p[1] = (juce::uint8) (to[k] >> 8);
                p[2] = (juce::uint8) (to[k] >> 16);
            }
        }
    }
};

// The fill for the formats on both sides, handed to paint.
template <typename Paint>
void withFill (const juce::Image::BitmapData& dest, const Source& src, int alpha, juce::Point<int> at, Paint&& paint)
{
    const auto go = [&] (auto f) { paint (f); };
    const bool rgbDest = dest.pixelFormat == juce::Image::RGB, rgbSrc = src.pixelFormat == juce::Image::RGB;
    if (rgbDest)
        rgbSrc ? go (FrameFill<true, true> { dest, src, alpha + 1, at.x, at.y })
               : go (FrameFill<true, false> { dest, src, alpha + 1, at.x, at.y });
    else
        rgbSrc ? go (FrameFill<false, true> { dest, src, alpha + 1, at.x, at.y })
               : go (FrameFill<false, false> { dest, src, alpha + 1, at.x, at.y });
}

// Whether JUCE's fills for this format read and write pixels of the size taken here.
bool plainPixels (const juce::Image::BitmapData& data)
{
    return data.pixelFormat == juce::Image::ARGB ? data.pixelStride == 4
                                                 : data.pixelFormat == juce::Image::RGB && data.pixelStride >= 3;
}
} // namespace

namespace
{
// A source of the given size and format drawn into the frame, as JUCE draws an image.
bool drawFrom (const JuceRenderer::Frame& frame, const Source& src, int width, int height,
               const juce::AffineTransform& transform)
{
    if (frame.drawsNothing())
        return true;

    // JUCE's own test for a plain blit, on the transform it would make, and its rounding.
    const auto t = frame.transformWith (transform);
    if (! JuceRenderer::blitsPlainly (t, frame.quality()))
        return false;
    const auto at = JuceRenderer::plainBlitPosition (t);

    const auto destFormat = frame.image().getFormat();
    const auto plainFormat = [] (juce::Image::PixelFormat f)
    { return f == juce::Image::ARGB || f == juce::Image::RGB; };
    if (! plainFormat (destFormat) || ! plainFormat (src.pixelFormat))
        return false;

    const auto area = juce::Rectangle<int> (at.x, at.y, width, height).getIntersection (frame.bounds());
    if (area.isEmpty())
        return true;

    const juce::Image::BitmapData dest (frame.image(), juce::Image::BitmapData::readWrite);
    if (! plainPixels (dest))
        return false;
    const int alpha = frame.alpha();

    // At full opacity a pixel inside a region of whole rectangles is drawn whole however the rows are cut
    // into runs, so the rectangles are filled as they stand, without an edge table of the region.
    if (const auto* rects = frame.clipRectangles(); rects != nullptr && alpha == 255)
    {
        withFill (dest, src, alpha, at,
                  [&] (auto& f)
                  {
                      for (const auto& r : *rects)
                      {
                          const auto part = r.getIntersection (area);
                          for (int y = part.getY(); y < part.getBottom(); ++y)
                          {
                              f.setEdgeTableYPos (y);
                              f.handleEdgeTableLine (part.getX(), part.getWidth(), 255);
                          }
                      }
                  });
        return true;
    }

    // The image's rectangle clipped by the region, as JUCE clips it: its edge table is what it iterates.
    const auto clipped = frame.clippedTo (area);
    if (! clipped)
        return false;
    if (const auto* table = clipped->table())
        withFill (dest, src, alpha, at, [&] (auto& f) { table->iterate (f); });
    return true;
}
} // namespace

bool FrameBlit::draw (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform)
{
    const auto frame = JuceRenderer::Frame::of (g);
    if (! frame || ! image.isValid())
        return false;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    if (! plainPixels (data))
        return false;
    const Source src { [] (const void* from, int y) -> const juce::uint8*
                       { return static_cast<const juce::Image::BitmapData*> (from)->getLinePointer (y); },
                       &data, data.pixelStride, data.pixelFormat };
    return drawFrom (*frame, src, data.width, data.height, transform);
}

bool FrameBlit::draw (juce::Graphics& g, const Rows& rows, const juce::AffineTransform& transform)
{
    const auto frame = JuceRenderer::Frame::of (g);
    if (! frame || rows.width <= 0 || rows.height <= 0 || ! rows.line)
        return false;
    const Source src { [] (const void* from, int y) -> const juce::uint8*
                       { return static_cast<const FrameBlit::Rows*> (from)->line (y); },
                       &rows, rows.format == juce::Image::RGB ? 3 : 4, rows.format };
    return drawFrom (*frame, src, rows.width, rows.height, transform);
}
