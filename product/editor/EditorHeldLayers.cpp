// Held layers: still layers rendered once at their device pixels and blitted from then on.
#include "EditorHeldLayers.h"
#include "EditorTurnedLayerFill.h"

#include <algorithm>

using namespace DevicePixels;

namespace
{
// Held pixels are kept to this many frames' worth of the largest area painted: a sweep of the knob holds
// each room at each squash it stands still at for a few paints, which otherwise added up to hundreds of
// megabytes at a pixel scale of 2.
constexpr size_t heldFrames = 8;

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
        largestVisible = juce::jmax (largestVisible, (size_t) visible.getWidth() * (size_t) visible.getHeight());

        // Asked for in a third paint, the layer holds still and is worth its own pixels (a bounce holds
        // for two ticks); but rendering it costs the whole layer, so only when most of it is being
        // painted anyway.
        if (! e.held.pixels.isValid() && e.paints >= 3 && e.lastPaint != paintNumber
            && mostOf (visible, areaOf (source, toDevice)))
        {
            const auto bounds = source.getBounds().toFloat().transformedBy (toDevice);
            const auto area = bounds.getSmallestIntegerContainer();
            if (! area.isEmpty() && (juce::int64) area.getWidth() * area.getHeight() <= maxPixels
                && makeRoomFor ((size_t) area.getWidth() * (size_t) area.getHeight() * 4))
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
        e.lastUsed = now;
        return e.held.pixels.isValid() ? &e.held : nullptr;
    }

    if (entries.size() < entryCapacity)
        entries.push_back ({ source, toDevice, {}, paintNumber, 1, now });
    return nullptr;
}

bool HeldLayers::makeRoomFor (size_t bytes)
{
    // The layers used least lately go first; none that this paint has drawn.
    const auto budget = heldFrames * largestVisible * 4;
    for (auto held = heldBytes(); held + bytes > budget;)
    {
        Entry* oldest = nullptr;
        for (auto& e : entries)
            if (e.held.pixels.isValid() && e.lastPaint != paintNumber
                && (oldest == nullptr || e.lastUsed < oldest->lastUsed))
                oldest = &e;
        if (oldest == nullptr)
            return false;
        held -= bytesOf (oldest->held.pixels);
        // Back to a candidate, so that it is held again only once it holds still again.
        oldest->held = {};
        oldest->paints = 0;
    }
    return true;
}

void HeldLayers::letGoUnused (double time)
{
    now = time;
    entries.erase (std::remove_if (entries.begin(), entries.end(),
                                   [this] (const Entry& e)
                                   {
                                       return now - e.lastUsed > unusedSeconds
                                              || (! e.held.pixels.isValid()
                                                  && paintNumber - e.lastPaint > candidatePaints);
                                   }),
                   entries.end());
}

void HeldLayers::clear()
{
    entries.clear();
    largestVisible = 0;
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
            bytes += bytesOf (e.held.pixels);
    return bytes;
}
