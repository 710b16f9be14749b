// Scene layers pre-resampled to device pixels, and masked layers composed offscreen.
#include "EditorRenderCache.h"
#include "EditorFrameBlit.h"
#include "EditorJuceRenderer.h"

using namespace DevicePixels;
#include "CpuTargets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#if VUSK_X86_64
#include <smmintrin.h>
#endif

namespace
{
// Images whose opacity is remembered: the panel and the rooms at one density, and a few more.
constexpr size_t opaqueRemembered = 16;
// Sources whose clear blocks are remembered: every layer of the scene at one density.
constexpr size_t clearMapsRemembered = 64;
// Mask rows sampled per pass; keeps the per-pixel edge table of one pass small.
constexpr int maskBand = 16;
// Device rows of an axis-aligned layer that share the columns resampled and blitted, and the columns
// of a layer's row taken together in telling what is clear.
constexpr int shownBand = 4;
// How many device rows ahead of the blit an axis-aligned layer's levels are fetched: between paints they
// go cold, and the room's are megabytes.
constexpr int prefetchRows = 2;
constexpr int blockColumns = 16;
// Channels of an axis-aligned layer's columns: an opaque layer's are written straight into RGB rows.
int channelsOf (const juce::Image& source)
{
    return source.getFormat() == juce::Image::RGB ? 3 : 4;
}

// A mask's outline in device pixels as it cuts a layer's rows. JUCE cuts a row by the two outlines as one
// span, where here the layer's pixels already carry their own edge's share of a device column: in a column
// that holds the left or right edge of both, the mask's edge moves so that the two shares multiply to the
// span's (a mask laid over its layer exactly lets that column through whole).
juce::Rectangle<float> maskOutlineOver (juce::Rectangle<float> mask, juce::Rectangle<float> layer)
{
    const auto left = std::floor (layer.getX());
    if (layer.getX() > left && std::floor (mask.getX()) == left)
    {
        const auto own = left + 1.0f - layer.getX();
        const auto both = left + 1.0f - juce::jmax (layer.getX(), mask.getX());
        mask.setLeft (left + 1.0f - both / own);
    }
    const auto right = std::floor (layer.getRight());
    if (layer.getRight() > right && std::floor (mask.getRight()) == right)
    {
        const auto own = layer.getRight() - right;
        const auto both = juce::jmin (layer.getRight(), mask.getRight()) - right;
        mask.setRight (right + both / own);
    }
    return mask;
}

bool mostOf (juce::Rectangle<int> part, juce::Rectangle<int> whole)
{
    const auto covered = part.getIntersection (whole);
    return 2 * (juce::int64) covered.getWidth() * covered.getHeight()
           >= (juce::int64) whole.getWidth() * whole.getHeight();
}

// Writes the coverage of a clip's edge table as the alpha JUCE's image fill would apply to each pixel at
// a whole opacity (JuceRenderer::pixelLevel and runLevel at 256), 255 standing for whole. Like every fill
// here, only ever handed to EdgeTable::iterate, which hands out a run with its level, never as a full line.
struct LevelWriter
{
    juce::uint8* levels;
    int width, left, top;
    juce::uint8* line = nullptr;

    void setEdgeTableYPos (int y) noexcept { line = levels + (size_t) ((y - top) * width); }
    void handleEdgeTablePixel (int x, int level) noexcept
    {
        line[x - left] = (juce::uint8) JuceRenderer::pixelLevel (level, 256);
    }
    void handleEdgeTablePixelFull (int x) noexcept { line[x - left] = 255; }
    void handleEdgeTableLine (int x, int n, int level) noexcept
    {
        std::memset (line + (x - left), (int) juce::jmin (255u, JuceRenderer::runLevel (level, 256)), (size_t) n);
    }
};

// One device row from two rows of column levels, rounded as JUCE's filter rounds: n bytes of ARGB.
// (u w + l f + 2^15) >> 16 is worked out in 16-bit lanes, sixteen to an AVX2 step: the levels (at most
// 255 * 256) split into high and low bytes, whose sums with weights adding to 256 each stay within 16
// bits, and whose whole sum over 256 does too, so the casts below lose nothing.
VUSK_AVX2_CLONES void blendRows (const juce::uint16* upper, const juce::uint16* lower, juce::uint32 f, juce::uint8* out,
                                 int n) noexcept
{
    using u16 = juce::uint16;
    const auto w = (u16) (256 - f), g = (u16) f;
    for (int k = 0; k < n; ++k)
    {
        const u16 u = upper[k], l = lower[k];
        const auto high = (u16) ((u16) ((u >> 8) * w) + (u16) ((l >> 8) * g));
        const auto low = (u16) ((u16) ((u & 255) * w) + (u16) ((l & 255) * g));
        out[k] = (juce::uint8) ((u16) (high + (low >> 8) + 128) >> 8);
    }
}

// A row of premultiplied pixels scaled by their levels as JUCE's blend scales its source, where a
// level of 255 leaves the pixel whole. Built for AVX2 as well.
VUSK_AVX2_CLONES void maskPixels (const juce::uint32* in, const juce::uint8* levels, juce::uint32* out, int n) noexcept
{
    for (int x = 0; x < n; ++x)
    {
        const auto level = (juce::uint32) levels[x];
        out[x] = JuceRenderer::scaledBy (in[x], level + (level == 255 ? 1u : 0u));
    }
}

// The blend across of one row of ARGB pixels, unrounded: per device column, its two source pixels (at
// byte offsets) weighted, each channel 256 times its level. Where the SSE4.1 kernel does not run.
void acrossArgbPlain (const juce::uint8* line, const int* left, const int* right, const juce::uint32* weight,
                      juce::uint16* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        juce::uint32 a, b;
        std::memcpy (&a, line + left[i], 4);
        std::memcpy (&b, line + right[i], 4);
        const auto f = weight[i];
        const auto w = 256 - f;
        for (int byte = 0; byte < 4; ++byte)
            out[4 * i + byte] = (juce::uint16) (((a >> (8 * byte)) & 255) * w + ((b >> (8 * byte)) & 255) * f);
    }
}

// The same for RGB pixels, three channels in their own order.
VUSK_AVX2_CLONES void acrossRgb (const juce::uint8* line, const int* left, const int* right, const juce::uint32* weight,
                                 juce::uint16* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const auto* a = line + left[i];
        const auto* b = line + right[i];
        const auto f = weight[i];
        const auto w = 256 - f;
        for (int byte = 0; byte < 3; ++byte)
            out[3 * i + byte] = (juce::uint16) (a[byte] * w + b[byte] * f);
    }
}

#if VUSK_X86_64
// The blend across with each pixel's four channels in one multiply-add of its two source pixels,
// interleaved, by the pair of weights: the same integers (at most 255 * 256), so the same levels.
__attribute__ ((target ("sse4.1"))) void acrossArgbSse41 (const juce::uint8* line, const int* left, const int* right,
                                                          const juce::uint32* weight, juce::uint16* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        juce::uint32 a, b;
        std::memcpy (&a, line + left[i], 4);
        std::memcpy (&b, line + right[i], 4);
        const auto f = weight[i];
        const auto pairs =
            _mm_cvtepu8_epi16 (_mm_unpacklo_epi8 (_mm_cvtsi32_si128 ((int) a), _mm_cvtsi32_si128 ((int) b)));
        const auto sums = _mm_madd_epi16 (pairs, _mm_set1_epi32 ((int) ((f << 16) | (256u - f))));
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (out + 4 * i), _mm_packus_epi32 (sums, sums));
    }
}
#endif

void acrossArgb (const juce::uint8* line, const int* left, const int* right, const juce::uint32* weight,
                 juce::uint16* out, int n) noexcept
{
#if VUSK_X86_64
    if (vusk::hasSse41())
        return acrossArgbSse41 (line, left, right, weight, out, n);
#endif
    acrossArgbPlain (line, left, right, weight, out, n);
}

} // namespace

LayerRenderCache::LayerRenderCache()
{
    entries.reserve (entryCapacity);
}

bool LayerRenderCache::servesContext (juce::Graphics& g)
{
    return deviceOf (g).has_value();
}

bool LayerRenderCache::coversWholePixels (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto device = deviceOf (g);
    if (! device)
        return false;
    const auto covered = area.transformedBy (*device);
    return covered == covered.getSmallestIntegerContainer().toFloat();
}

void LayerRenderCache::nextPaint()
{
    ++paintNumber;
    entries.erase (
        std::remove_if (entries.begin(), entries.end(),
                        [this] (const Entry& e)
                        { return paintNumber - e.lastPaint > (e.pixels.isValid() ? unusedPaints : candidatePaints); }),
        entries.end());
    // Columns asked for in two paints only were a growth that stood for two paints (the ripples do, in the
    // standalone), not a placement that comes back: kept as long as the others, they added up to a hundred
    // megabytes in the first ten seconds of drums.
    columns.erase (
        std::remove_if (columns.begin(), columns.end(),
                        [this] (const Columns& c)
                        { return paintNumber - c.lastPaint > (c.paints < 3 ? candidatePaints : unusedPaints); }),
        columns.end());
}

void LayerRenderCache::clear()
{
    entries.clear();
    columns.clear();
    opaqueChecked.clear();
    turnedFill.clear();
    clearMaps.clear();
    moved = {};
    movedOpaque = {};
    oneOff = {};
    scratch = {};
    for (auto* bytes : { &maskLevels, &maskAcrossDone, &maskRowLevels })
    {
        bytes->clear();
        bytes->shrink_to_fit();
    }
    maskAcross = {};
    opaqueRow = {};
}

size_t LayerRenderCache::columnBytes() const
{
    size_t bytes = oneOff.levels.capacity() * sizeof (juce::uint16);
    for (const auto& c : columns)
        bytes += c.levels.size() * sizeof (juce::uint16);
    return bytes;
}

int LayerRenderCache::renderedLayers() const
{
    return (int) std::count_if (entries.begin(), entries.end(), [] (const Entry& e) { return e.pixels.isValid(); });
}

size_t LayerRenderCache::renderedBytes() const
{
    size_t bytes = 0;
    for (const auto& e : entries)
        if (e.pixels.isValid())
            bytes += (size_t) e.pixels.getWidth() * (size_t) e.pixels.getHeight() * 4;
    return bytes;
}

bool LayerRenderCache::isOpaque (const juce::Image& image)
{
    for (const auto& [checked, opaque] : opaqueChecked)
        if (checked.getPixelData() == image.getPixelData())
            return opaque;

    bool opaque = image.isValid();
    if (opaque && image.hasAlphaChannel())
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        const auto alphaByte = image.getFormat() == juce::Image::ARGB ? juce::PixelARGB::indexA : 0;
        for (int y = 0; y < data.height && opaque; ++y)
        {
            const auto* line = data.getLinePointer (y) + alphaByte;
            for (int x = 0; x < data.width && opaque; ++x)
                opaque = line[x * data.pixelStride] == 255;
        }
    }
    if (opaqueChecked.size() >= opaqueRemembered)
        opaqueChecked.erase (opaqueChecked.begin());
    opaqueChecked.emplace_back (image, opaque);
    return opaque;
}

const LayerRenderCache::ClearMap& LayerRenderCache::clearMapOf (const juce::Image& image)
{
    for (const auto& m : clearMaps)
        if (m.source.getPixelData() == image.getPixelData())
            return m;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    ClearMap map { image, {}, ((data.width + blockColumns - 1) / blockColumns + 63) / 64 };
    map.bits.assign ((size_t) data.height * (size_t) map.words, 0);
    for (int y = 0; y < data.height; ++y)
    {
        const auto* line = data.getLinePointer (y);
        auto* bits = map.bits.data() + (size_t) y * (size_t) map.words;
        for (int b = 0; b * blockColumns < data.width; ++b)
        {
            juce::uint8 any = 0;
            const int end = juce::jmin (data.width, (b + 1) * blockColumns) * data.pixelStride;
            for (int i = b * blockColumns * data.pixelStride; i < end; ++i)
                any |= line[i];
            if (any != 0)
                bits[b >> 6] |= (juce::uint64) 1 << (b & 63);
        }
    }
    if (clearMaps.size() >= clearMapsRemembered)
        clearMaps.erase (clearMaps.begin());
    clearMaps.push_back (std::move (map));
    return clearMaps.back();
}

const juce::Image& LayerRenderCache::visiblePart (const juce::Image& image, juce::Point<int>& origin)
{
    return turnedFill.visiblePart (image, origin);
}

const LayerRenderCache::Entry* LayerRenderCache::rendered (const juce::Image& source,
                                                           const juce::AffineTransform& toDevice,
                                                           juce::Rectangle<int> visible)
{
    for (auto& e : entries)
    {
        if (e.source.getPixelData() != source.getPixelData() || e.toDevice != toDevice)
            continue;

        if (e.lastPaint != paintNumber)
            ++e.paints;

        // Asked for in a third paint, the layer holds still and is worth its own pixels (a bounce holds
        // for two ticks); but rendering it costs the whole layer, so only when most of it is being
        // painted anyway.
        if (! e.pixels.isValid() && e.paints >= 3 && e.lastPaint != paintNumber
            && mostOf (visible, areaOf (source, toDevice)))
        {
            const auto bounds = source.getBounds().toFloat().transformedBy (toDevice);
            const auto area = bounds.getSmallestIntegerContainer();
            if (! area.isEmpty() && (juce::int64) area.getWidth() * area.getHeight() <= maxPixels)
            {
                // An opaque layer that fills whole pixels stays opaque, and is then blitted as a copy.
                const bool opaqueCopy = ! source.hasAlphaChannel() && area.toFloat() == bounds;
                e.area = area;
                e.pixels =
                    newImage (opaqueCopy ? juce::Image::RGB : juce::Image::ARGB, area.getWidth(), area.getHeight());
                turnedFill.render (e.pixels, area, source, toDevice);
            }
        }
        e.lastPaint = paintNumber;
        return e.pixels.isValid() ? &e : nullptr;
    }

    if (entries.size() < entryCapacity)
        entries.push_back ({ source, toDevice, {}, {}, paintNumber, 1 });
    return nullptr;
}

void LayerRenderCache::draw (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> rect,
                             const juce::AffineTransform& toScreen, float opacity)
{
    if (! image.isValid())
        return;

    const auto placed = placementOf (image, rect);
    if (const auto device = deviceOf (g))
    {
        // A layer wholly outside the region being painted would draw nothing; it is not asked for either.
        if (! g.clipRegionIntersects (rect.transformedBy (toScreen).getSmallestIntegerContainer()))
            return;

        const auto toDevice = placed.followedBy (toScreen.followedBy (*device));
        // Where JUCE would blit the image as it is anyway, a copy would only cost memory.
        if (! JuceRenderer::blitsPlainly (toDevice))
        {
            const auto clip = clipOf (g, *device);
            if (const auto* e = rendered (image, toDevice, clip))
            {
                blit (g, *device, e->pixels, e->area.getPosition(), opacity);
                return;
            }
            if (drawAxisAligned (g, *device, image, toDevice, clip, opacity))
                return;

            turnedFill.draw (g, *device, image, placed, toScreen, toDevice, clip, opacity);
            return;
        }
    }

    // Art at the display's own density lands on whole pixels, and is blitted as JUCE would blit it.
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (toScreen);
    g.setOpacity (opacity);
    if (! FrameBlit::draw (g, image, placed))
        g.drawImageTransformed (image, placed);
}

void LayerRenderCache::fillColumns (Columns& c, juce::Range<int> rows)
{
    const int width = c.span.getLength();
    const int height = c.rows;
    // The one-off's storage only grows, so it is not moved every paint; rows are made as they are first read.
    const auto size = (size_t) width * (size_t) height * (size_t) c.channels;
    if (c.levels.size() < size)
        c.levels.resize (size);
    if (c.filled.size() != (size_t) height)
        c.filled.assign ((size_t) height, 0);
    int firstRow = rows.getStart();
    while (firstRow < rows.getEnd() && c.filled[(size_t) firstRow] != 0)
        ++firstRow;
    if (firstRow >= rows.getEnd())
        return;
    c.blockWords = ((width + blockColumns - 1) / blockColumns + 63) / 64;
    c.blocks.resize ((size_t) height * (size_t) c.blockWords);

    // The first half of JUCE's filter, the blend across, without its rounding; where a device column
    // falls outside the source, its nearest column whole.
    columnLeft.resize ((size_t) width);
    columnRight.resize ((size_t) width);
    columnWeight.resize ((size_t) width);
    const juce::Image::BitmapData in (c.source, juce::Image::BitmapData::readOnly);

    // Where JUCE samples along a whole row of the layer: its partly covered end pixels each alone, the
    // run between them stepped from one end to the other in whole 1/256 pixels.
    const auto left = ((float) -c.offset) / c.scale;
    const auto right = ((float) in.width - c.offset) / c.scale;
    const int runStart = juce::jmax (c.span.getStart(), (int) std::ceil (left));
    const int runEnd = juce::jmin (c.span.getEnd(), (int) std::floor (right));
    const int steps = juce::jmax (1, runEnd - runStart);
    JuceRenderer::SpanStepper run (JuceRenderer::centreOnAxis (c.scale, c.offset, (float) runStart),
                                   JuceRenderer::centreOnAxis (c.scale, c.offset, (float) runStart + (float) steps),
                                   steps, -128);

    for (int i = 0; i < width; ++i)
    {
        const int device = c.span.getStart() + i;
        int at = JuceRenderer::sampleOnAxis (c.scale, c.offset, device);
        if (device >= runStart && device < runEnd)
        {
            at = run.n;
            run.next();
        }
        const auto [from, f, inner] = JuceRenderer::axisSample (at, in.width);
        // Pixel offsets along the row; a whole left column reads itself twice, never past the row's end.
        columnLeft[(size_t) i] = from * in.pixelStride;
        columnRight[(size_t) i] = (f == 0 ? from : from + 1) * in.pixelStride;
        columnWeight[(size_t) i] = f;
    }

    const bool rgb = c.channels == 3;
    const int deviceBlocks = (width + blockColumns - 1) / blockColumns;
    const ClearMap* clearMap = nullptr;
    if (! rgb)
    {
        // A device column whose two source pixels are clear is clear: of a source row, only the blocks of
        // device columns that read a block not wholly clear are resampled.
        clearMap = &clearMapOf (c.source);
        blockSourceFirst.resize ((size_t) deviceBlocks);
        blockSourceLast.resize ((size_t) deviceBlocks);
        for (int b = 0; b < deviceBlocks; ++b)
        {
            const auto lastColumn = (size_t) juce::jmin (width, (b + 1) * blockColumns) - 1;
            blockSourceFirst[(size_t) b] = columnLeft[(size_t) (b * blockColumns)] / in.pixelStride / blockColumns;
            blockSourceLast[(size_t) b] = columnRight[lastColumn] / in.pixelStride / blockColumns;
        }
    }

    for (int y = firstRow; y < rows.getEnd(); ++y)
    {
        if (c.filled[(size_t) y] != 0)
            continue;
        c.filled[(size_t) y] = 1;
        auto* out = c.levels.data() + (size_t) y * (size_t) width * (size_t) c.channels;
        const auto* line = in.getLinePointer (y);
        if (rgb)
        {
            acrossRgb (line, columnLeft.data(), columnRight.data(), columnWeight.data(), out, width);
            continue;
        }

        const auto* sourceBits = clearMap->bits.data() + (size_t) y * (size_t) clearMap->words;
        const auto reads = [&] (int b)
        {
            for (int k = blockSourceFirst[(size_t) b]; k <= blockSourceLast[(size_t) b]; ++k)
                if (((sourceBits[k >> 6] >> (k & 63)) & 1) != 0)
                    return true;
            return false;
        };
        auto* blocks = c.blocks.data() + (size_t) y * (size_t) c.blockWords;
        std::fill (blocks, blocks + c.blockWords, (juce::uint64) 0);
        for (int b = 0; b < deviceBlocks;)
        {
            const int runFirst = b;
            const bool live = reads (b);
            while (++b < deviceBlocks && reads (b) == live)
            {
            }
            const int start = runFirst * blockColumns;
            const int end = juce::jmin (width, b * blockColumns);
            if (! live)
            {
                std::fill (out + 4 * start, out + 4 * end, (juce::uint16) 0);
                continue;
            }
            acrossArgb (line, columnLeft.data() + start, columnRight.data() + start, columnWeight.data() + start,
                        out + 4 * start, end - start);

            // Which of these blocks of columns are not wholly clear.
            for (int k = runFirst; k < b; ++k)
            {
                const auto* level = out + 4 * k * blockColumns;
                const auto* blockEnd = out + 4 * juce::jmin (width, (k + 1) * blockColumns);
                juce::uint64 any = 0;
                for (; level < blockEnd; level += 4)
                {
                    juce::uint64 four;
                    std::memcpy (&four, level, sizeof (four));
                    any |= four;
                }
                if (any != 0)
                    blocks[k >> 6] |= (juce::uint64) 1 << (k & 63);
            }
        }
    }
}

const LayerRenderCache::Columns*
LayerRenderCache::columnsFor (const juce::Image& source, const juce::AffineTransform& toDevice, juce::Range<int> rows)
{
    const auto fromDevice = toDevice.inverted();
    const auto span = areaOf (source, toDevice).getHorizontalRange();
    if (span.isEmpty() || (juce::int64) span.getLength() * source.getHeight() > maxPixels)
        return nullptr;

    Columns* found = nullptr;
    for (auto& c : columns)
        if (c.source.getPixelData() == source.getPixelData() && c.scale == fromDevice.mat00
            && c.offset == fromDevice.mat02)
            found = &c;

    if (found == nullptr && columns.size() < entryCapacity)
    {
        columns.push_back ({ source,
                             fromDevice.mat00,
                             fromDevice.mat02,
                             span,
                             source.getHeight(),
                             channelsOf (source),
                             {},
                             {},
                             {},
                             0,
                             paintNumber,
                             0 });
        found = &columns.back();
    }

    if (found != nullptr)
    {
        if (found->lastPaint != paintNumber || found->paints == 0)
            ++found->paints;
        found->lastPaint = paintNumber;

        // A placement asked for in a second paint holds (a bounce or a squash moves only down) and keeps
        // its columns, each row made when first read.
        if (found->paints >= 2)
        {
            fillColumns (*found, rows);
            return found;
        }
    }

    // One that changes every paint (a growth) has its columns made for this draw alone, over the rows it reads.
    oneOff.source = source;
    oneOff.scale = fromDevice.mat00;
    oneOff.offset = fromDevice.mat02;
    oneOff.span = span;
    oneOff.rows = source.getHeight();
    oneOff.channels = channelsOf (source);
    oneOff.filled.clear();
    fillColumns (oneOff, rows);
    oneOff.source = {};
    return &oneOff;
}

bool LayerRenderCache::drawAxisAligned (juce::Graphics& g, const juce::AffineTransform& device,
                                        const juce::Image& source, const juce::AffineTransform& toDevice,
                                        juce::Rectangle<int> clip, float opacity)
{
    if (! onlyScalesAndMoves (toDevice)
        || (source.getFormat() != juce::Image::ARGB && source.getFormat() != juce::Image::RGB))
        return false;

    const auto layerArea = areaOf (source, toDevice);
    const auto area = layerArea.getIntersection (clip);
    const int w = area.getWidth();
    const int h = area.getHeight();

    // The second half of the filter, the blend down: per device row, its two source rows and the weight
    // of the lower one; where a row falls outside the source, its nearest row whole.
    const auto fromDevice = toDevice.inverted();
    rowUpper.resize ((size_t) juce::jmax (0, h));
    rowWeight.resize ((size_t) juce::jmax (0, h));
    juce::Range<int> rows;
    for (int row = 0; row < h; ++row)
    {
        const auto [upper, f, inner] = JuceRenderer::axisSample (
            JuceRenderer::sampleOnAxis (fromDevice.mat11, fromDevice.mat12, area.getY() + row), source.getHeight());
        rowUpper[(size_t) row] = upper;
        rowWeight[(size_t) row] = f;
        const juce::Range<int> read (upper, upper + (inner ? 2 : 1));
        rows = row == 0 ? read : rows.getUnionWith (read);
    }

    const auto* c = columnsFor (source, toDevice, rows);
    if (c == nullptr)
        return false;
    if (area.isEmpty())
        return true;

    // An opaque layer is blitted as a copy rather than blended.
    const bool opaque = ! source.hasAlphaChannel();
    const int channels = c->channels;

    // A clear pixel blended is no change, so of a layer with clear parts only what is not clear is
    // resampled and blitted: per band of device rows, the runs of column blocks where either source row
    // behind any of its rows is not clear. The blit is clipped to the runs within the layer's outline,
    // which covers its edge pixels only partly as JUCE's fill of a transformed image does.
    shownBands.clear();
    bandRuns.clear();
    bandFirstRun.assign (1, 0);
    juce::Rectangle<int> shown;
    const auto outline = source.getBounds().toFloat().transformedBy (toDevice);
    {
        const int fromSpan = area.getX() - c->span.getStart();
        const juce::Range<int> areaColumns (0, w);
        const int words = c->blockWords;
        const int blocks = (c->span.getLength() + blockColumns - 1) / blockColumns;
        bandBlocks.resize ((size_t) words);
        pendingRuns.clear();
        int pendingTop = 0;
        const auto flush = [&] (int bottom)
        {
            for (const auto& run : pendingRuns)
            {
                const auto rect =
                    juce::Rectangle<int>::leftTopRightBottom (area.getX() + run.getStart(), area.getY() + pendingTop,
                                                              area.getX() + run.getEnd(), area.getY() + bottom);
                shownBands.addRectangle (rect.toFloat().getIntersection (outline));
                shown = shown.getUnion (rect);
            }
        };
        for (int top = 0; top < h; top += shownBand)
        {
            const int bottom = juce::jmin (h, top + shownBand);
            runs.clear();
            if (opaque)
            {
                runs.push_back (areaColumns);
            }
            else
            {
                std::fill (bandBlocks.begin(), bandBlocks.end(), (juce::uint64) 0);
                for (int row = top; row < bottom; ++row)
                {
                    const auto upper = (size_t) rowUpper[(size_t) row];
                    const auto lower = rowWeight[(size_t) row] != 0 ? upper + 1 : upper;
                    for (int k = 0; k < words; ++k)
                        bandBlocks[(size_t) k] |= c->blocks[upper * (size_t) words + (size_t) k]
                                                  | c->blocks[lower * (size_t) words + (size_t) k];
                }
                const auto set = [this] (int b) { return ((bandBlocks[(size_t) (b >> 6)] >> (b & 63)) & 1) != 0; };
                for (int b = 0; b < blocks;)
                {
                    if (! set (b))
                    {
                        ++b;
                        continue;
                    }
                    const int first = b;
                    while (b < blocks && set (b))
                        ++b;
                    // With a clear pixel either side: where a run of JUCE's fill starts, a pixel is blended
                    // at the opacity alone rather than at the run's level times it, which at full level differ.
                    const auto run = areaColumns.getIntersectionWith (
                        { first * blockColumns - 1 - fromSpan, b * blockColumns + 1 - fromSpan });
                    if (! run.isEmpty())
                        runs.push_back (run);
                }
            }
            bandRuns.insert (bandRuns.end(), runs.begin(), runs.end());
            bandFirstRun.push_back ((int) bandRuns.size());

            // Bands of the same runs one under another make one rectangle per run.
            if (runs != pendingRuns)
            {
                flush (top);
                pendingRuns = runs;
                pendingTop = top;
            }
        }
        flush (h);
    }
    if (shown.isEmpty())
        return true;

    // The rows are resampled down as the blit reaches them, over their band's runs, into one row that
    // stays in the cache rather than a whole image written and read again.
    const auto stride = (size_t) c->span.getLength() * (size_t) channels;
    const auto* levels = c->levels.data() + (size_t) ((area.getX() - c->span.getStart()) * channels);
    const int shownLeft = shown.getX() - area.getX(), shownTop = shown.getY() - area.getY();
    madeRow.resize ((size_t) (shown.getWidth() * channels));
    int lastRow = -1;
    const auto make = [&] (int y) -> const juce::uint8*
    {
        const int row = shownTop + y;
        if (row == lastRow)
            return madeRow.data();
        lastRow = row;
        const auto f = rowWeight[(size_t) row];
        const auto* upper = levels + (size_t) rowUpper[(size_t) row] * stride;
        const auto* lower = f != 0 ? upper + stride : upper;
        const int band = row / shownBand;
        for (int k = bandFirstRun[(size_t) band]; k < bandFirstRun[(size_t) band + 1]; ++k)
        {
            const auto run = bandRuns[(size_t) k];
            const auto at = (size_t) (run.getStart() * channels);
            blendRows (upper + at, lower + at, f, madeRow.data() + (run.getStart() - shownLeft) * channels,
                       run.getLength() * channels);
        }
        // The levels of a row further on are fetched while this one is blitted.
        const int ahead = row + prefetchRows;
        if (ahead < shownTop + shown.getHeight())
        {
            const auto aheadBand = ahead / shownBand;
            const auto* from = levels + (size_t) rowUpper[(size_t) ahead] * stride;
            const auto rowsAhead = rowWeight[(size_t) ahead] != 0 ? 2 : 1;
            for (int k = bandFirstRun[(size_t) aheadBand]; k < bandFirstRun[(size_t) aheadBand + 1]; ++k)
            {
                const auto run = bandRuns[(size_t) k];
                for (int r = 0; r < rowsAhead; ++r)
                {
                    const auto* begin = reinterpret_cast<const char*> (from + (size_t) r * stride
                                                                       + (size_t) (run.getStart() * channels));
                    const auto bytes = (size_t) (run.getLength() * channels) * sizeof (juce::uint16);
                    for (size_t b = 0; b < bytes; b += 64)
                        __builtin_prefetch (begin + b);
                }
            }
        }
        return madeRow.data();
    };

    // The clip is narrowed to what is shown first, so the bands' per-row table spans that alone.
    const auto toContext = device.inverted();
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (shown.toFloat().transformedBy (toContext).getSmallestIntegerContainer());
    g.reduceClipRegion (shownBands, toContext);
    g.setOpacity (opacity);
    const auto placed = placedAt (device, shown.getPosition());
    if (FrameBlit::draw (g,
                         FrameBlit::Rows { shown.getWidth(), shown.getHeight(),
                                           opaque ? juce::Image::RGB : juce::Image::ARGB, make },
                         placed))
        return true;

    // Where the fill can't write the frame itself (inside a transparency layer), JUCE draws the rows made
    // as an image.
    auto& target = opaque ? movedOpaque : moved;
    if (target.getWidth() < shown.getWidth() || target.getHeight() < shown.getHeight())
        target =
            newImage (opaque ? juce::Image::RGB : juce::Image::ARGB, juce::jmax (shown.getWidth(), target.getWidth()),
                      juce::jmax (shown.getHeight(), target.getHeight()));
    {
        juce::Image::BitmapData out (target, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < shown.getHeight(); ++y)
            std::memcpy (out.getLinePointer (y), make (y), madeRow.size());
    }
    g.drawImageTransformed (target.getClippedImage (shown.withZeroOrigin()), placed);
    return true;
}

void LayerRenderCache::drawMasked (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> rect,
                                   const juce::AffineTransform& toScreen, const juce::Image& mask,
                                   const juce::AffineTransform& maskToScreen)
{
    if (! image.isValid() || ! mask.isValid())
        return;

    const auto device = deviceOf (g);
    const auto maskToDevice = maskToScreen.followedBy (device.value_or (juce::AffineTransform()));

    // JUCE clips by a mask at exact device size with a plain copy, not the sampler used below.
    if (! device || maskToDevice.isOnlyTranslation() || maskToDevice.isSingularity())
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (mask, maskToScreen);
        draw (g, image, rect, toScreen, 1.0f);
        return;
    }

    const auto layerToDevice = placementOf (image, rect).followedBy (toScreen.followedBy (*device));
    const auto clip = clipOf (g, *device);
    const auto area =
        areaOf (image, layerToDevice).getIntersection (areaOf (mask, maskToDevice)).getIntersection (clip);
    if (area.isEmpty())
        return;

    composeMasked (g, *device, mask, maskToDevice, area, clip.getHorizontalRange(),
                   rendered (image, layerToDevice, area), image, layerToDevice);
}

void LayerRenderCache::composeMasked (juce::Graphics& g, const juce::AffineTransform& device, const juce::Image& mask,
                                      const juce::AffineTransform& maskToDevice, juce::Rectangle<int> area,
                                      juce::Range<int> clipRow, const Entry* layer, const juce::Image& source,
                                      const juce::AffineTransform& toDevice)
{
    const int w = area.getWidth();
    const int h = area.getHeight();
    if (scratch.getWidth() < w || scratch.getHeight() < h)
        scratch = newImage (juce::Image::ARGB, juce::jmax (w, scratch.getWidth()), juce::jmax (h, scratch.getHeight()));
    if (maskLevels.size() < (size_t) (w * h))
        maskLevels.resize ((size_t) (w * h));

    // The layer's pixels: rendered ones are read in place below; a moving layer is drawn here.
    if (layer == nullptr)
    {
        scratch.clear ({ 0, 0, w, h });
        juce::Graphics sg (scratch);
        sg.reduceClipRegion (0, 0, w, h);
        const auto toScratch = toDevice.translated ((float) -area.getX(), (float) -area.getY());
        // Where JUCE would blit it whole, so does this.
        if (JuceRenderer::blitsPlainly (toScratch)
            || ! drawAxisAligned (sg, {}, source, toScratch, { 0, 0, w, h }, 1.0f))
            sg.drawImageTransformed (source, toScratch);
    }

    // The mask's coverage as JUCE's image clip computes it: the mask's outline, times the mask sampled
    // by the same filler along the clip's whole rows (where a row starts and ends moves its samples),
    // a band of rows at a time.
    {
        const juce::Image::BitmapData maskData (mask, juce::Image::BitmapData::readOnly);
        const bool alongAxes = maskToDevice.mat01 == 0.0f && maskToDevice.mat10 == 0.0f && maskData.pixelStride == 1;
        if (alongAxes)
            startMaskRows (maskData, maskToDevice, area, clipRow);

        // Inside the mask's whole device pixels its outline covers everything, and the clip's levels
        // are the mask's own: a run of one level is drawn from its second pixel on as JUCE's image fill
        // draws a line, whole from 254.
        const auto outside = mask.getBounds().toFloat().transformedBy (maskToDevice);
        const auto inside = juce::Rectangle<int>::leftTopRightBottom (
            (int) std::ceil (outside.getX()), (int) std::ceil (outside.getY()), (int) std::floor (outside.getRight()),
            (int) std::floor (outside.getBottom()));
        if (alongAxes && inside.contains (area))
        {
            for (int y = 0; y < h; ++y)
            {
                auto* levels = maskLevels.data() + (size_t) (y * w);
                maskRow (maskData, maskToDevice, area.getY() + y, levels);
                const auto last = levels[w - 1];
                for (int x = w; --x > 0;)
                    if (levels[x] == 254 && levels[x - 1] == 254)
                        levels[x] = 255;
                // The outline's coverage ends a 256th of a pixel short of the area's right edge, as
                // JUCE's edge table keeps within its bounds.
                levels[w - 1] = (juce::uint8) ((255u * last) >> 8);
            }
        }
        else
        {
            std::fill (maskLevels.begin(), maskLevels.begin() + w * h, (juce::uint8) 0);
            juce::Path outline;
            auto outlineToDevice = maskToDevice;
            const auto cut = alongAxes && onlyScalesAndMoves (toDevice)
                                 ? maskOutlineOver (outside, source.getBounds().toFloat().transformedBy (toDevice))
                                 : outside;
            if (cut != outside)
            {
                outline.addRectangle (cut);
                outlineToDevice = {};
            }
            else
            {
                outline.addRectangle (0.0f, 0.0f, (float) mask.getWidth(), (float) mask.getHeight());
            }
            LevelWriter writer { maskLevels.data(), w, area.getX(), area.getY() };
            std::optional<JuceRenderer::MaskSampler> sampler;
            if (! alongAxes)
                sampler.emplace (maskData, maskToDevice);
            for (int top = area.getY(); top < area.getBottom(); top += maskBand)
            {
                const juce::Rectangle<int> band (area.getX(), top, w, juce::jmin (maskBand, area.getBottom() - top));
                juce::EdgeTable coverage (band, outline, outlineToDevice);
                for (int y = band.getY(); y < band.getBottom(); ++y)
                {
                    // Only the row's part under the layer: beyond it the outline lets nothing through either way.
                    if (alongAxes)
                    {
                        maskRow (maskData, maskToDevice, y, maskRowLevels.data());
                        coverage.clipLineToMask (area.getX(), y, maskRowLevels.data(), 1, w);
                    }
                    else
                    {
                        sampler->clipRow (coverage, clipRow.getStart(), y, clipRow.getLength());
                    }
                }
                coverage.iterate (writer);
            }
        }
    }

    {
        juce::Image::BitmapData out (scratch, juce::Image::BitmapData::readWrite);
        std::optional<juce::Image::BitmapData> in;
        if (layer != nullptr)
            in.emplace (layer->pixels, juce::Image::BitmapData::readOnly);
        const bool opaqueSource = layer != nullptr && in->pixelFormat == juce::Image::RGB;
        if (opaqueSource && opaqueRow.size() < (size_t) w)
            opaqueRow.resize ((size_t) w);
        for (int y = 0; y < h; ++y)
        {
            auto* target = reinterpret_cast<juce::uint32*> (out.getLinePointer (y));
            const auto* from = layer == nullptr ? out.getLinePointer (y)
                                                : in->getPixelPointer (area.getX() - layer->area.getX(),
                                                                       area.getY() - layer->area.getY() + y);
            const auto* pixels = reinterpret_cast<const juce::uint32*> (from);
            if (opaqueSource)
            {
                for (int x = 0; x < w; ++x)
                    opaqueRow[(size_t) x] = JuceRenderer::argbOf (from + x * in->pixelStride);
                pixels = opaqueRow.data();
            }
            maskPixels (pixels, maskLevels.data() + (size_t) (y * w), target, w);
        }
    }

    blit (g, device, scratch.getClippedImage ({ 0, 0, w, h }), area.getPosition(), 1.0f);
}

void LayerRenderCache::startMaskRows (const juce::Image::BitmapData& mask, const juce::AffineTransform& maskToDevice,
                                      juce::Rectangle<int> area, juce::Range<int> clipRow)
{
    // The columns JUCE's filler samples along the clip's row, stepped from the row's start as it does.
    auto along =
        JuceRenderer::spanStart (maskToDevice.inverted(), clipRow.getStart(), area.getY(), clipRow.getLength()).along;
    for (int x = clipRow.getStart(); x < area.getX(); ++x)
        along.next();

    const int w = area.getWidth();
    maskColumnLeft.resize ((size_t) w);
    maskColumnWeight.resize ((size_t) w);
    for (int i = 0; i < w; ++i, along.next())
    {
        const auto sample = JuceRenderer::axisSample (along.n, mask.width);
        maskColumnLeft[(size_t) i] = sample.first;
        maskColumnWeight[(size_t) i] = sample.weight;
    }

    maskStart = area.getX();
    maskWidth = w;
    maskAcross.resize ((size_t) w * (size_t) mask.height);
    maskAcrossDone.assign ((size_t) mask.height, 0);
    maskRowLevels.resize ((size_t) w);
}

const juce::uint16* LayerRenderCache::maskAcrossRow (const juce::Image::BitmapData& mask, int row)
{
    auto* out = maskAcross.data() + (size_t) row * (size_t) maskWidth;
    if (maskAcrossDone[(size_t) row] == 0)
    {
        // The first pass, across, kept unrounded.
        const auto* line = mask.getLinePointer (row);
        for (int i = 0; i < maskWidth; ++i)
        {
            const auto x = maskColumnLeft[(size_t) i];
            const auto f = maskColumnWeight[(size_t) i];
            out[i] = (juce::uint16) (line[x] * (256 - f) + (f == 0 ? 0u : line[x + 1] * f));
        }
        maskAcrossDone[(size_t) row] = 1;
    }
    return out;
}

void LayerRenderCache::maskRow (const juce::Image::BitmapData& mask, const juce::AffineTransform& maskToDevice, int y,
                                juce::uint8* out)
{
    // Down the rows the position holds along the whole row, the mask being moved only along the axes.
    const auto at = JuceRenderer::spanStart (maskToDevice.inverted(), maskStart, y, 1).down.n;
    const auto [upper, f, inner] = JuceRenderer::axisSample (at, mask.height);
    const auto* a = maskAcrossRow (mask, upper);
    const auto* b = inner ? maskAcrossRow (mask, upper + 1) : a;
    blendRows (a, b, f, out, maskWidth);
}
