// The render cache's facade: which part draws a layer, and what the painting code asks of it besides.
#include "EditorRenderCache.h"
#include "EditorFrameBlit.h"
#include "EditorJuceRenderer.h"

#include <cmath>
#include <optional>

using namespace DevicePixels;

namespace
{
// Images whose opacity is remembered: the panel and the rooms at one density, and a few more.
constexpr size_t opaqueRemembered = 16;

// JUCE's own drawing of a layer (its placement under toScreen), written by the frame fill where JUCE
// would blit it plainly: art at the display's own density lands on whole pixels.
void drawStraight (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& placed,
                   const juce::AffineTransform& toScreen, float opacity)
{
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (toScreen);
    g.setOpacity (opacity);
    if (! FrameBlit::draw (g, image, placed))
        g.drawImageTransformed (image, placed);
}

// Whether a layer's pixels are its device pixels as they are: moved by whole pixels only, in a format
// the compositor reads.
bool landsOnWholePixels (const juce::Image& image, const juce::AffineTransform& toDevice)
{
    return toDevice.isOnlyTranslation() && toDevice.mat02 == std::floor (toDevice.mat02)
           && toDevice.mat12 == std::floor (toDevice.mat12)
           && (image.getFormat() == juce::Image::ARGB || image.getFormat() == juce::Image::RGB);
}
} // namespace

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

void LayerRenderCache::nextPaint (double now)
{
    // Two parts also let go of what only a paint or two asked for, counted in paints.
    heldLayers.nextPaint();
    axisAligned.nextPaint();
    letGoUnused (now);
}

void LayerRenderCache::letGoUnused (double now)
{
    heldLayers.letGoUnused (now);
    axisAligned.letGoUnused (now);
    turnedFill.letGoUnused (now);
    maskCompositor.letGoUnused (now);
    zq::PageBlock::trimKept();
}

LayerRenderCache::~LayerRenderCache()
{
    // What the parts free is kept for recycling, which nothing would trim once the editor is gone.
    clear();
    zq::PageBlock::giveBackKept();
}

void LayerRenderCache::clear()
{
    heldLayers.clear();
    opaqueChecked.clear();
    turnedFill.clear();
    axisAligned.clear();
    maskCompositor.clear();
}

size_t LayerRenderCache::columnBytes() const
{
    return axisAligned.columnBytes();
}

size_t LayerRenderCache::scratchBytes() const
{
    return axisAligned.scratchBytes() + turnedFill.scratchBytes() + maskCompositor.bytes();
}

size_t LayerRenderCache::bytes() const
{
    return renderedBytes() + columnBytes() + scratchBytes();
}

int LayerRenderCache::renderedLayers() const
{
    return heldLayers.heldLayers();
}

size_t LayerRenderCache::renderedBytes() const
{
    return heldLayers.heldBytes();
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

const juce::Image& LayerRenderCache::visiblePart (const juce::Image& image, juce::Point<int>& origin)
{
    return turnedFill.visiblePart (image, origin);
}

void LayerRenderCache::draw (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> rect,
                             const juce::AffineTransform& toScreen, float opacity)
{
    if (! image.isValid())
        return;

    const auto placed = placementOf (image, rect);
    const auto device = deviceOf (g);
    // A layer wholly outside the region being painted would draw nothing; it is not asked for either.
    if (device && ! g.clipRegionIntersects (rect.transformedBy (toScreen).getSmallestIntegerContainer()))
        return;

    // Which part draws it: JUCE's own call where the parts can't take the context, or where JUCE blits the
    // image as it is anyway (a copy would only cost memory); else the held pixels once the layer holds
    // still; else the axis-aligned resampler where it only scales and moves; else the turned-layer fill.
    const auto toDevice = device ? placed.followedBy (toScreen.followedBy (*device)) : juce::AffineTransform();
    if (! device || JuceRenderer::blitsPlainly (toDevice))
        return drawStraight (g, image, placed, toScreen, opacity);

    const auto clip = clipOf (g, *device);
    if (const auto* held = heldLayers.find (image, toDevice, clip, turnedFill))
        return blit (g, *device, held->pixels, held->area.getPosition(), opacity);
    if (axisAligned.draw (g, *device, image, toDevice, clip, opacity))
        return;
    turnedFill.draw (g, *device, image, placed, toScreen, toDevice, clip, opacity);
}

void LayerRenderCache::drawMasked (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> rect,
                                   const juce::AffineTransform& toScreen, const juce::Image& mask,
                                   const juce::AffineTransform& maskToScreen)
{
    if (! image.isValid() || ! mask.isValid())
        return;

    // Which part draws it: JUCE's own clip by the mask where the parts can't take the context, or where
    // JUCE clips by the mask at its exact device size with a plain copy rather than the sampler the
    // compositor follows; else the mask compositor, over the layer's own pixels where they land on whole
    // device pixels as they are (a held copy would be the same pixels), over the held pixels when the
    // layer holds still.
    const auto device = deviceOf (g);
    const auto maskToDevice = maskToScreen.followedBy (device.value_or (juce::AffineTransform()));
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

    std::optional<HeldLayers::Held> inPlace;
    if (landsOnWholePixels (image, layerToDevice))
        inPlace = HeldLayers::Held { areaOf (image, layerToDevice), image };
    maskCompositor.draw (g, *device, mask, maskToDevice, area, clip.getHorizontalRange(),
                         inPlace ? &*inPlace : heldLayers.find (image, layerToDevice, area, turnedFill), image,
                         layerToDevice, axisAligned);
}
