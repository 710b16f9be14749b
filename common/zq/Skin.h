#pragma once

#include "ArtManifest.h"

namespace zq
{

class ArtImage;
class ArtStore;

// What widgets and product scenes draw from. A plain value kept by each editor; its
// pointers belong to the store, which lives while the editor holds the store cache.
struct Skin
{
    const ArtImage* knob = nullptr;
    const ArtImage* toggle = nullptr;
    const ArtImage* button = nullptr;
    const ArtImage* lamp = nullptr;
    const ArtImage* bezel = nullptr;
    const ArtImage* glyphs = nullptr;
    const ArtImage* panel = nullptr;
    const ArtImage* lettering = nullptr;
    const ArtImage* selector = nullptr;

    ArtManifest manifest;
    const ArtStore* store = nullptr;

    // Design pixels to logical window pixels; the editor keeps it current.
    float scale = 1.0f;

    // Any layer by name; null without a store or without such a layer.
    const ArtImage* art (const juce::String& name) const;

    // Physical pixels per design pixel for drawing into g.
    float pixelScale (juce::Graphics& g) const;
};

} // namespace zq
