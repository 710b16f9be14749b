// The mask compositor: a layer times JUCE's coverage of a mask over it, composed offscreen and blitted.
#include "EditorMaskCompositor.h"
#include "EditorAxisAlignedResampler.h"
#include "EditorJuceRenderer.h"
#include "CpuTargets.h"

#include <cmath>
#include <cstring>
#include <optional>

using namespace DevicePixels;

namespace
{
// Mask rows sampled per pass; keeps the per-pixel edge table of one pass small.
constexpr int maskBand = 16;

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
} // namespace

void MaskCompositor::draw (juce::Graphics& g, const juce::AffineTransform& device, const juce::Image& mask,
                           const juce::AffineTransform& maskToDevice, juce::Rectangle<int> area,
                           juce::Range<int> clipRow, const HeldLayers::Held* held, const juce::Image& source,
                           const juce::AffineTransform& toDevice, AxisAlignedResampler& axisAligned)
{
    const int w = area.getWidth();
    const int h = area.getHeight();
    lastUsed = now;
    composed.makeRoom (juce::Image::ARGB, w, h);
    auto& scratch = composed.image();
    if (levels.size() < (size_t) (w * h))
        levels.resize ((size_t) (w * h));

    // The layer's pixels: held ones are read in place below; a moving layer is drawn here.
    if (held == nullptr)
    {
        scratch.clear ({ 0, 0, w, h });
        juce::Graphics sg (scratch);
        sg.reduceClipRegion (0, 0, w, h);
        const auto toScratch = toDevice.translated ((float) -area.getX(), (float) -area.getY());
        // Where JUCE would blit it whole, so does this.
        if (JuceRenderer::blitsPlainly (toScratch)
            || ! axisAligned.draw (sg, {}, source, toScratch, { 0, 0, w, h }, 1.0f))
            sg.drawImageTransformed (source, toScratch);
    }

    coverage (mask, maskToDevice, area, clipRow, source, toDevice);

    {
        juce::Image::BitmapData out (scratch, juce::Image::BitmapData::readWrite);
        std::optional<juce::Image::BitmapData> in;
        if (held != nullptr)
            in.emplace (held->pixels, juce::Image::BitmapData::readOnly);
        const bool opaqueSource = held != nullptr && in->pixelFormat == juce::Image::RGB;
        if (opaqueSource && opaqueRow.size() < (size_t) w)
            opaqueRow.resize ((size_t) w);
        for (int y = 0; y < h; ++y)
        {
            auto* target = reinterpret_cast<juce::uint32*> (out.getLinePointer (y));
            const auto* from = held == nullptr ? out.getLinePointer (y)
                                               : in->getPixelPointer (area.getX() - held->area.getX(),
                                                                      area.getY() - held->area.getY() + y);
            const auto* pixels = reinterpret_cast<const juce::uint32*> (from);
            if (opaqueSource)
            {
                for (int x = 0; x < w; ++x)
                    opaqueRow[(size_t) x] = JuceRenderer::argbOf (from + x * in->pixelStride);
                pixels = opaqueRow.data();
            }
            maskPixels (pixels, levels.data() + (size_t) (y * w), target, w);
        }
    }

    blit (g, device, scratch.getClippedImage ({ 0, 0, w, h }), area.getPosition(), 1.0f);
}

void MaskCompositor::coverage (const juce::Image& mask, const juce::AffineTransform& maskToDevice,
                               juce::Rectangle<int> area, juce::Range<int> clipRow, const juce::Image& source,
                               const juce::AffineTransform& toDevice)
{
    // As JUCE's image clip computes it (EdgeTableRegion::clipToImageAlpha): the mask's outline, times the
    // mask sampled by the same filler along the clip's whole rows (where a row starts and ends moves its
    // samples), a band of rows at a time.
    const int w = area.getWidth();
    const int h = area.getHeight();
    const juce::Image::BitmapData maskData (mask, juce::Image::BitmapData::readOnly);
    const bool alongAxes = maskToDevice.mat01 == 0.0f && maskToDevice.mat10 == 0.0f && maskData.pixelStride == 1;
    if (alongAxes)
        startMaskRows (maskData, maskToDevice, area, clipRow);

    // Inside the mask's whole device pixels its outline covers everything, and the clip's levels are the
    // mask's own: a run of one level is drawn from its second pixel on as EdgeTable::iterate hands out a
    // line, whole from 254 (JuceRenderer::runLevel).
    const auto outside = mask.getBounds().toFloat().transformedBy (maskToDevice);
    const auto inside = juce::Rectangle<int>::leftTopRightBottom (
        (int) std::ceil (outside.getX()), (int) std::ceil (outside.getY()), (int) std::floor (outside.getRight()),
        (int) std::floor (outside.getBottom()));
    if (alongAxes && inside.contains (area))
    {
        for (int y = 0; y < h; ++y)
        {
            auto* row = levels.data() + (size_t) (y * w);
            maskRow (maskData, maskToDevice, area.getY() + y, row);
            const auto last = row[w - 1];
            for (int x = w; --x > 0;)
                if (row[x] == 254 && row[x - 1] == 254)
                    row[x] = 255;
            // The outline's coverage ends a 256th of a pixel short of the area's right edge, as JUCE's
            // edge table keeps within its bounds.
            row[w - 1] = (juce::uint8) ((255u * last) >> 8);
        }
        return;
    }

    std::fill (levels.begin(), levels.begin() + w * h, (juce::uint8) 0);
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
    LevelWriter writer { levels.data(), w, area.getX(), area.getY() };
    std::optional<JuceRenderer::MaskSampler> sampler;
    if (! alongAxes)
        sampler.emplace (maskData, maskToDevice);
    for (int top = area.getY(); top < area.getBottom(); top += maskBand)
    {
        const juce::Rectangle<int> band (area.getX(), top, w, juce::jmin (maskBand, area.getBottom() - top));
        juce::EdgeTable table (band, outline, outlineToDevice);
        for (int y = band.getY(); y < band.getBottom(); ++y)
        {
            // Only the row's part under the layer: beyond it the outline lets nothing through either way.
            if (alongAxes)
            {
                maskRow (maskData, maskToDevice, y, maskRowLevels.data());
                table.clipLineToMask (area.getX(), y, maskRowLevels.data(), 1, w);
            }
            else
            {
                sampler->clipRow (table, clipRow.getStart(), y, clipRow.getLength());
            }
        }
        table.iterate (writer);
    }
}

void MaskCompositor::startMaskRows (const juce::Image::BitmapData& mask, const juce::AffineTransform& maskToDevice,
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

const juce::uint16* MaskCompositor::maskAcrossRow (const juce::Image::BitmapData& mask, int row)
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

void MaskCompositor::maskRow (const juce::Image::BitmapData& mask, const juce::AffineTransform& maskToDevice, int y,
                              juce::uint8* out)
{
    // Down the rows the position holds along the whole row, the mask being moved only along the axes.
    const auto at = JuceRenderer::spanStart (maskToDevice.inverted(), maskStart, y, 1).down.n;
    const auto [upper, f, inner] = JuceRenderer::axisSample (at, mask.height);
    const auto* a = maskAcrossRow (mask, upper);
    const auto* b = inner ? maskAcrossRow (mask, upper + 1) : a;
    AxisAlignedResampler::blendRows (a, b, f, out, maskWidth);
}

void MaskCompositor::letGoUnused (double time)
{
    now = time;
    if (now - lastUsed > unusedSeconds)
        clear();
}

size_t MaskCompositor::bytes() const
{
    return composed.bytes() + levels.bytes() + maskAcross.bytes();
}

void MaskCompositor::clear()
{
    composed.release();
    levels = {};
    maskAcross = {};
    opaqueRow = {};
    maskColumnLeft = {};
    maskColumnWeight = {};
    maskAcrossDone = {};
    maskRowLevels = {};
}
