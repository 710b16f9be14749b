// The axis-aligned resampler: JUCE's bilinear filter in its two halves, across into kept columns and
// down into the frame, over what is not clear.
#include "EditorAxisAlignedResampler.h"
#include "EditorFrameBlit.h"
#include "EditorJuceRenderer.h"
#include "CpuTargets.h"

#include <algorithm>
#include <cstring>

#if VUSK_X86_64
#include <smmintrin.h>
#endif

using namespace DevicePixels;

namespace
{
// Sources whose clear blocks are remembered: every layer of the scene at one density.
constexpr size_t clearMapsRemembered = 64;
// How many columns' storage is kept for the next placements' once let go, and for how long at most.
constexpr size_t spareCount = 4;
constexpr double spareSeconds = 0.25;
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

// (u w + l f + 2^15) >> 16, the rounding of JuceRenderer::fourPixelAverage, worked out in 16-bit lanes,
// sixteen to an AVX2 step: the levels (at most 255 * 256) split into high and low bytes, whose sums with
// weights adding to 256 each stay within 16 bits, and whose whole sum over 256 does too, so the casts
// below lose nothing.
VUSK_AVX2_CLONES void AxisAlignedResampler::blendRows (const juce::uint16* upper, const juce::uint16* lower,
                                                       juce::uint32 f, juce::uint8* out, int n) noexcept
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

void AxisAlignedResampler::letGoUnused (double time)
{
    now = time;
    // Columns asked for in two paints only were a growth that stood for two paints (the ripples do, in the
    // standalone), not a placement that comes back: kept as long as the others, they added up to a hundred
    // megabytes in the first ten seconds of drums.
    const auto unused = [this] (const Columns& c)
    { return now - c.lastUsed > unusedSeconds || (c.paints < 3 && paintNumber - c.lastPaint > candidatePaints); };
    spareLevels.erase (std::remove_if (spareLevels.begin(), spareLevels.end(),
                                       [this] (const Spare& spare) {
                                           return paintNumber - spare.paint > candidatePaints
                                                  || now - spare.time > spareSeconds;
                                       }),
                       spareLevels.end());
    // A growth's columns, let go a few paints after it has grown on, make the storage of the next ones.
    for (auto& c : columns)
        if (unused (c) && c.paints < 3 && c.levels.capacity() > 0 && spareLevels.size() < spareCount)
            spareLevels.push_back ({ std::move (c.levels), paintNumber, now });
    columns.erase (std::remove_if (columns.begin(), columns.end(), unused), columns.end());
    if (now - scratchUsed > unusedSeconds)
    {
        oneOff = {};
        moved.release();
        movedOpaque.release();
    }
}

void AxisAlignedResampler::clear()
{
    columns.clear();
    oneOff = {};
    spareLevels.clear();
    clearMaps.clear();
    moved.release();
    movedOpaque.release();
}

size_t AxisAlignedResampler::columnBytes() const
{
    size_t bytes = oneOff.levels.capacity() * sizeof (juce::uint16);
    for (const auto& c : columns)
        bytes += c.levels.size() * sizeof (juce::uint16);
    return bytes;
}

size_t AxisAlignedResampler::scratchBytes() const
{
    size_t bytes = moved.bytes() + movedOpaque.bytes();
    for (const auto& spare : spareLevels)
        bytes += spare.levels.bytes();
    return bytes;
}

bool AxisAlignedResampler::draw (juce::Graphics& g, const juce::AffineTransform& device, const juce::Image& source,
                                 const juce::AffineTransform& toDevice, juce::Rectangle<int> clip, float opacity)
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
    scratchUsed = now;
    auto& rowsMade = opaque ? movedOpaque : moved;
    rowsMade.makeRoom (opaque ? juce::Image::RGB : juce::Image::ARGB, shown.getWidth(), shown.getHeight());
    const auto& target = rowsMade.image();
    {
        juce::Image::BitmapData out (target, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < shown.getHeight(); ++y)
            std::memcpy (out.getLinePointer (y), make (y), madeRow.size());
    }
    g.drawImageTransformed (target.getClippedImage (shown.withZeroOrigin()), placed);
    return true;
}

const AxisAlignedResampler::Columns* AxisAlignedResampler::columnsFor (const juce::Image& source,
                                                                       const juce::AffineTransform& toDevice,
                                                                       juce::Range<int> rows)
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
                             0,
                             now });
        found = &columns.back();
    }

    if (found != nullptr)
    {
        if (found->lastPaint != paintNumber || found->paints == 0)
            ++found->paints;
        found->lastPaint = paintNumber;
        found->lastUsed = now;

        // A placement asked for in a second paint holds (a bounce or a squash moves only down) and keeps
        // its columns, each row made when first read.
        if (found->paints >= 2)
        {
            fillColumns (*found, rows);
            return found;
        }
    }

    // One that changes every paint (a growth) has its columns made for this draw alone, over the rows it reads.
    scratchUsed = now;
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

void AxisAlignedResampler::fillColumns (Columns& c, juce::Range<int> rows)
{
    const int width = c.span.getLength();
    const int height = c.rows;
    // The one-off's storage only grows, so it is not moved every paint; rows are made as they are first read.
    const auto size = (size_t) width * (size_t) height * (size_t) c.channels;
    if (c.levels.capacity() == 0 && ! spareLevels.empty())
    {
        // Rows are made before they are read, so storage used before serves as well as new: the smallest
        // that holds them, else the largest, grown.
        const auto fit = [size] (const Spare& a, const Spare& b)
        {
            const bool aHolds = a.levels.capacity() >= size, bHolds = b.levels.capacity() >= size;
            return aHolds != bHolds ? aHolds
                                    : (aHolds ? a.levels.capacity() < b.levels.capacity()
                                              : a.levels.capacity() > b.levels.capacity());
        };
        const auto spare = std::min_element (spareLevels.begin(), spareLevels.end(), fit);
        c.levels = std::move (spare->levels);
        c.levels.resize (size);
        spareLevels.erase (spare);
    }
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

const AxisAlignedResampler::ClearMap& AxisAlignedResampler::clearMapOf (const juce::Image& image)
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
