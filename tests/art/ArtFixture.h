#pragma once

#include "zq/ArtSource.h"

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

// A small art bundle built in memory: each layer's densities are solid images of
// 4d x 3d pixels coloured by density, so a test can tell which density was drawn.
namespace artfixture
{

juce::Colour densityColour (int density);
juce::MemoryBlock makePng (int width, int height, juce::Colour colour);

// Layers:
//   twoOnly (2x), oneThree (1x, 3x), oneTwo (1x, 2x), all (1x, 2x, 3x),
//   flaky (1x, 2x, 3x; the 2x bytes can be broken and mended), broken (1x that never decodes),
//   strip (1x, 30 x 10: three 10-pixel frames red, green, blue), bar (1x, 20 x 6 white),
//   dup (listed as "dup1x_png" then "dup_1x_png": the second, green, wins), panel (1x).
// Also "common_json", "art_json", "charset_json" (manifests), "notes_txt", and
// "ghost1x_png", which is listed but has no bytes.
zq::ArtSource source();

// Breaks or mends the 2x bytes of "flaky" in place (same address and size).
void setFlakyBroken (bool broken);

} // namespace artfixture
