#include "zq/ResourceNames.h"

#include <gtest/gtest.h>

namespace
{

struct SplitCase
{
    const char* name;
    bool result;
    const char* base;
    int scale;
    const char* ext;
};

// "keep" and -7 mark outputs that must stay untouched.
const SplitCase splitCases[] = {
    { "room1001x_png", true, "room100", 1, "png" },
    { "head753x_png", true, "head75", 3, "png" },
    { "head1001x_png", true, "head100", 1, "png" }, // only the digit before "x" is the density
    { "art_json", true, "art", 1, "json" },
    { "panel_2x_PNG", true, "panel", 2, "png" }, // underscore form, any-case extension
    { "x3x_png", true, "x", 3, "png" },
    { "2x_png", true, "2x", 1, "png" },         // too short to carry a density
    { "knob2X_png", true, "knob2X", 1, "png" }, // the density's x is lower case
    { "knob4x_png", true, "knob4x", 1, "png" },
    { "lamp_0x_png", true, "lamp_0x", 1, "png" },
    { "a_b_c", true, "a_b", 1, "c" },
    { "name_", true, "name", 1, "" },
    { "_2x_png", false, "", 2, "png" }, // empty layer, extension already written
    { "_png", false, "keep", -7, "keep" },
    { "png", false, "keep", -7, "keep" },
    { "", false, "keep", -7, "keep" },
};

TEST (ResourceNames, SplitsNamesIntoLayerDensityAndExtension)
{
    for (const auto& c : splitCases)
    {
        SCOPED_TRACE (c.name);
        juce::String base ("keep"), ext ("keep");
        int scale = -7;

        EXPECT_EQ (zq::splitResourceName (c.name, base, scale, ext), c.result);
        EXPECT_EQ (base, juce::String (c.base));
        EXPECT_EQ (scale, c.scale);
        EXPECT_EQ (ext, juce::String (c.ext));
    }
}

int lookups = 0;

const char* recordingLookup (const char* name)
{
    ++lookups;
    return juce::String (name) == "art_json" ? "art.json" : nullptr;
}

TEST (ResourceNames, OriginalFilenameNeverPassesNullToTheGeneratedLookup)
{
    lookups = 0;
    EXPECT_EQ (zq::originalFilename (&recordingLookup, nullptr), nullptr);
    EXPECT_EQ (zq::originalFilename (nullptr, "art_json"), nullptr);
    EXPECT_EQ (lookups, 0);

    EXPECT_STREQ (zq::originalFilename (&recordingLookup, "art_json"), "art.json");
    EXPECT_EQ (zq::originalFilename (&recordingLookup, "nope"), nullptr);
    EXPECT_EQ (lookups, 2);
}

} // namespace
