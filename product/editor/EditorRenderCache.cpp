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

void LayerRenderCache::nextPaint()
{
    heldLayers.nextPaint();
    axisAligned.nextPaint();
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
            if (const auto* held = heldLayers.find (image, toDevice, clip, turnedFill))
            {
                blit (g, *device, held->pixels, held->area.getPosition(), opacity);
                return;
            }
            if (axisAligned.draw (g, *device, image, toDevice, clip, opacity))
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

    maskCompositor.draw (g, *device, mask, maskToDevice, area, clip.getHorizontalRange(),
                         heldLayers.find (image, layerToDevice, area, turnedFill), image, layerToDevice, axisAligned);
}
