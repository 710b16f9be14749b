#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace zq
{

// The art's JSON manifests as a stack of parsed objects. Lookups take dotted paths
// ("layout.logo", "knob.startDegrees") and the newest layer that holds a non-null value wins.
// Copies share the parsed objects.
class ArtManifest
{
public:
    // Parses size bytes of UTF-8 JSON and appends them when they hold an object.
    void addLayer (const void* data, int size);

    // The value at a dotted path; void when no layer has it.
    juce::var lookup (const juce::String& path) const;

    // "layout." + name as [x, y, width, height] in design pixels.
    juce::Rectangle<float> rect (const juce::String& name, juce::Rectangle<float> fallback) const;
    bool hasRect (const juce::String& name) const;

    // "frames." + name, at least 1 when present.
    int frames (const juce::String& name, int fallback) const;

    // "glyphs.order".
    juce::String glyphOrder (const juce::String& fallback) const;

    // "knob.startDegrees" .. "knob.endDegrees", in radians.
    juce::Range<float> knobAngles (juce::Range<float> fallback) const;

    // "design.width" x "design.height".
    juce::Point<int> designSize (juce::Point<int> fallback) const;

    // Oldest first.
    std::vector<juce::var> layers;
};

} // namespace zq
