// Held layers: still layers rendered once at their device pixels and blitted from then on.
#include "EditorHeldLayers.h"
#include "EditorTurnedLayerFill.h"

#include <algorithm>

using namespace DevicePixels;

namespace
{
bool mostOf (juce::Rectangle<int> part, juce::Rectangle<int> whole)
{
    const auto covered = part.getIntersection (whole);
    return 2 * (juce::int64) covered.getWidth() * covered.getHeight()
           >= (juce::int64) whole.getWidth() * whole.getHeight();
}
} // namespace

HeldLayers::HeldLayers()
{
    entries.reserve (entryCapacity);
}

const HeldLayers::Held* HeldLayers::find (const juce::Image& source, const juce::AffineTransform& toDevice,
                                          juce::Rectangle<int> visible, TurnedLayerFill& fill)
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
        if (! e.held.pixels.isValid() && e.paints >= 3 && e.lastPaint != paintNumber
            && mostOf (visible, areaOf (source, toDevice)))
        {
            const auto bounds = source.getBounds().toFloat().transformedBy (toDevice);
            const auto area = bounds.getSmallestIntegerContainer();
            if (! area.isEmpty() && (juce::int64) area.getWidth() * area.getHeight() <= maxPixels)
            {
                // An opaque layer that fills whole pixels stays opaque, and is then blitted as a copy.
                const bool opaqueCopy = ! source.hasAlphaChannel() && area.toFloat() == bounds;
                e.held.area = area;
                e.held.pixels =
                    newImage (opaqueCopy ? juce::Image::RGB : juce::Image::ARGB, area.getWidth(), area.getHeight());
                fill.render (e.held.pixels, area, source, toDevice);
            }
        }
        e.lastPaint = paintNumber;
        return e.held.pixels.isValid() ? &e.held : nullptr;
    }

    if (entries.size() < entryCapacity)
        entries.push_back ({ source, toDevice, {}, paintNumber, 1 });
    return nullptr;
}

void HeldLayers::nextPaint()
{
    ++paintNumber;
    entries.erase (std::remove_if (entries.begin(), entries.end(),
                                   [this] (const Entry& e) {
                                       return paintNumber - e.lastPaint
                                              > (e.held.pixels.isValid() ? unusedPaints : candidatePaints);
                                   }),
                   entries.end());
}

void HeldLayers::clear()
{
    entries.clear();
}

int HeldLayers::heldLayers() const
{
    return (int) std::count_if (entries.begin(), entries.end(),
                                [] (const Entry& e) { return e.held.pixels.isValid(); });
}

size_t HeldLayers::heldBytes() const
{
    size_t bytes = 0;
    for (const auto& e : entries)
        if (e.held.pixels.isValid())
            bytes += (size_t) e.held.pixels.getWidth() * (size_t) e.held.pixels.getHeight() * 4;
    return bytes;
}
