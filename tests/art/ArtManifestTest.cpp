#include "zq/ArtManifest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace
{

zq::ArtManifest manifestOf (std::initializer_list<const char*> jsonLayers)
{
    zq::ArtManifest m;

    for (auto* text : jsonLayers)
        m.addLayer (text, (int) std::strlen (text));

    return m;
}

const char* const older = R"({"frames": {"lamp": 3, "button": 2},
                              "layout": {"content": [0, 0, 560, 420], "logo": [510, 370, 44, 44]},
                              "knob": {"startDegrees": -150, "endDegrees": 150},
                              "glyphs": {"order": "0123"},
                              "design": {"width": 560, "height": 420}})";

TEST (ArtManifest, AddsOnlyJsonObjects)
{
    struct Case
    {
        const char* text;
        int size;
        size_t layers;
    };
    const Case cases[] = {
        { R"({"a": 1})", -1, 1 },
        { R"([1, 2, 3])", -1, 0 }, // an array is not a layer
        { "{ nope", -1, 0 },       // does not parse
        { "42", -1, 0 },
        { "", -1, 0 },
        { R"({"a": 1})", 0, 0 },        // no bytes
        { R"({"a": 1}garbage)", 8, 1 }, // only size bytes are read; no terminator needed
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        zq::ArtManifest m;
        m.addLayer (c.text, c.size < 0 ? (int) std::strlen (c.text) : c.size);
        EXPECT_EQ (m.layers.size(), c.layers);
    }

    zq::ArtManifest m;
    m.addLayer (nullptr, 10);
    EXPECT_TRUE (m.layers.empty());
}

TEST (ArtManifest, LookupWalksDottedPathsNewestLayerFirst)
{
    const char* const newer = R"({"frames": {"lamp": 7, "button": null}, "layout": {"content": 5}})";
    const auto m = manifestOf ({ older, newer });

    struct Case
    {
        const char* path;
        juce::var expected;
    };
    const Case cases[] = {
        { "frames.lamp", 7 },       // newest layer wins
        { "frames.button", 2 },     // null in the newer layer falls through
        { "layout.content", 5 },    // the newer value wins even with another type
        { "layout.content.0", {} }, // never indexes into an array
        { "layout.logo.0", {} },    { "knob.startDegrees", -150 }, { "frames.missing", {} }, { "frames..lamp", {} },
        { "missing", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        const auto v = m.lookup (c.path);
        EXPECT_EQ (v.isVoid(), c.expected.isVoid());

        if (! c.expected.isVoid())
        {
            EXPECT_EQ ((int) v, (int) c.expected);
        }
    }

    // No tokens: the newest layer itself.
    EXPECT_TRUE (m.lookup ({}).getDynamicObject() == m.layers.back().getDynamicObject());
}

TEST (ArtManifest, EmptyManifestGivesFallbacks)
{
    const zq::ArtManifest m;
    const juce::Rectangle<float> fallback (1, 2, 3, 4);

    EXPECT_TRUE (m.lookup ("frames.lamp").isVoid());
    EXPECT_EQ (m.rect ("logo", fallback), fallback);
    EXPECT_FALSE (m.hasRect ("logo"));
    EXPECT_EQ (m.frames ("lamp", -3), -3); // an absent count keeps even a fallback below 1
    EXPECT_EQ (m.glyphOrder ("0123456789.-+ "), "0123456789.-+ ");
    EXPECT_EQ (m.knobAngles ({ -1.0f, 1.0f }), juce::Range<float> (-1.0f, 1.0f));
    EXPECT_EQ (m.designSize ({ 7, 8 }), juce::Point<int> (7, 8));
}

TEST (ArtManifest, RectanglesNeedFourNumbers)
{
    const auto m = manifestOf ({ R"({"layout": {
        "four": [1, 2, 3, 4], "five": [1, 2, 3, 4, 5], "three": [1, 2, 3],
        "text": "1 2 3 4", "strings": ["1.5", "2", "x", 4], "object": {"x": 1}}})" });
    const juce::Rectangle<float> fallback (9, 9, 9, 9);

    struct Case
    {
        const char* name;
        bool has;
        juce::Rectangle<float> expected;
    };
    const Case cases[] = {
        { "four", true, { 1, 2, 3, 4 } },       { "five", true, { 1, 2, 3, 4 } },
        { "strings", true, { 1.5f, 2, 0, 4 } }, // converted as juce::var does
        { "three", false, fallback },           { "text", false, fallback },
        { "object", false, fallback },          { "absent", false, fallback },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (m.hasRect (c.name), c.has);
        EXPECT_EQ (m.rect (c.name, fallback), c.expected);
    }
}

TEST (ArtManifest, FrameCountsAreAtLeastOne)
{
    const auto m =
        manifestOf ({ R"({"frames": {"three": 3, "zero": 0, "negative": -4, "text": "6", "word": "many"}})" });

    struct Case
    {
        const char* name;
        int fallback;
        int expected;
    };
    const Case cases[] = {
        { "three", 9, 3 }, { "zero", 9, 1 },   { "negative", 9, 1 }, { "text", 9, 6 },
        { "word", 9, 1 },  { "absent", 9, 9 }, { "absent", 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (m.frames (c.name, c.fallback), c.expected);
    }
}

TEST (ArtManifest, KnobAnglesNeedBothEnds)
{
    const juce::Range<float> fallback (-1.0f, 1.0f);

    struct Case
    {
        const char* json;
        float start;
        float end;
    };
    const Case cases[] = {
        { R"({"knob": {"startDegrees": -150, "endDegrees": 150}})", -2.6179938f, 2.6179938f },
        { R"({"knob": {"startDegrees": 150, "endDegrees": -150}})", 2.6179938f, 2.6179938f }, // empty range
        { R"({"knob": {"startDegrees": -150}})", -1.0f, 1.0f },
        { R"({"knob": {"endDegrees": 150}})", -1.0f, 1.0f },
        { R"({"knob": {"startDegrees": 0, "endDegrees": null}})", -1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        const auto r = manifestOf ({ c.json }).knobAngles (fallback);
        EXPECT_NEAR (r.getStart(), c.start, 1.0e-5f);
        EXPECT_NEAR (r.getEnd(), c.end, 1.0e-5f);
    }
}

TEST (ArtManifest, TextAndDesignSize)
{
    const auto m = manifestOf ({ older, R"({"design": {"height": null}})" });
    EXPECT_EQ (m.glyphOrder ("x"), "0123");
    EXPECT_EQ (m.designSize ({}), juce::Point<int> (560, 420));

    const auto halfDesign = manifestOf ({ R"({"design": {"width": 560}})" });
    EXPECT_EQ (halfDesign.designSize ({ 1, 2 }), juce::Point<int> (1, 2));
}

TEST (ArtManifest, CopiesShareTheParsedLayers)
{
    const auto m = manifestOf ({ older });
    const auto copy = m;
    ASSERT_EQ (copy.layers.size(), 1u);
    EXPECT_EQ (copy.layers[0].getDynamicObject(), m.layers[0].getDynamicObject());
    EXPECT_EQ (copy.frames ("lamp", 1), 3);
}

} // namespace
