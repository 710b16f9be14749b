#pragma once

#include <juce_graphics/juce_graphics.h>
#include <vector>

// The scene layout: where every layer sits in the 560 x 420 design space, the
// pivots the editor turns layers about, and the per-state tuning scalars. The
// same table draws the art and writes "art.json", so the two cannot disagree.
namespace artgen
{
struct LayoutEntry
{
    const char* key;
    const char* value; // JSON array text exactly as written to the manifest
};

const std::vector<LayoutEntry>& layoutEntries();

// Knob value of each room state; also the number in per-state names.
constexpr int stateValues[6] = { 0, 20, 35, 50, 75, 100 };

juce::Rectangle<float> rect (const juce::String& key);
juce::Rectangle<int> pixelRect (const juce::String& key);
juce::Point<float> point (const juce::String& key);
float scalar (const juce::String& key);
float stateScalar (const char* prefix, int state);

// The manifests, byte for byte as committed.
juce::String artManifest();
juce::String commonManifest();
juce::String charsetManifest();

constexpr int artManifestBytes = 4272;
constexpr int commonManifestBytes = 662;
constexpr int charsetManifestBytes = 1016;
} // namespace artgen
