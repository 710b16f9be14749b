// The embedded ZQArt bundle as the product ships it.
#include "zq/ArtStore.h"
#include "zq/ResourceNames.h"

#include <ZQArt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{

struct LayerSize
{
    const char* layer;
    int width, height;
    bool fullFrame; // RGB without alpha
};

// 1x sizes in design pixels.
const LayerSize layerSizes[] = {
    { "panel", 560, 420, true },
    { "room0", 560, 420, true },
    { "room20", 560, 420, true },
    { "room50", 560, 420, true },
    { "room75", 560, 420, true },
    { "room100", 560, 420, true },
    { "armsCymbalHit", 138, 110, false },
    { "armsCymbalMid", 138, 110, false },
    { "armsHit", 138, 110, false },
    { "armsSilence", 138, 110, false },
    { "armsTomMid", 138, 110, false },
    { "armsTomUp", 138, 110, false },
    { "head0", 95, 80, false },
    { "head20", 95, 80, false },
    { "head35", 95, 80, false },
    { "head50", 95, 80, false },
    { "head75", 95, 80, false },
    { "head100", 95, 80, false },
    { "cymbal", 49, 24, false },
    { "cymbalL", 49, 24, false },
    { "cymbalR", 49, 24, false },
    { "micShakeL", 66, 41, false },
    { "micShakeR", 66, 41, false },
    { "micL", 84, 167, false },
    { "micR", 85, 167, false },
    { "lip100", 283, 157, false },
    { "lip50", 286, 47, false },
    { "lip75", 286, 45, false },
    { "ripples", 369, 68, false },
    { "body", 110, 166, false },
    { "blink", 27, 20, false },
    { "wince", 90, 59, false },
    { "sweat", 149, 81, false },
    { "kickLeg", 68, 106, false },
    { "kit", 66, 73, false },
    { "tomL", 34, 29, false },
    { "tomR", 37, 29, false },
    { "kickBoom", 50, 47, false },
    { "flash", 25, 13, false },
    { "hose", 102, 100, false },
    { "puff", 95, 148, false },
    { "lampLit", 78, 81, false },
    { "dial", 46, 46, false },
    { "logo", 44, 44, false },
};

struct Entry
{
    std::string file, resource;
    int density = 0; // 0 for the manifests
    const LayerSize* size = nullptr;
};

// JUCE's resource naming: "." becomes "_", anything but letters, digits and "_" goes.
std::string resourceNameOf (const std::string& file)
{
    std::string name;

    for (char c : file)
    {
        if (c == '.')
            name += '_';
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            name += c;
    }

    return name;
}

// The product's files in file-name order, then the shared ones.
std::vector<Entry> expectedEntries()
{
    std::vector<Entry> product, shared;

    for (const auto& s : layerSizes)
        for (int d = 1; d <= 3; ++d)
        {
            Entry e { std::string (s.layer) + "@" + std::to_string (d) + "x.png", {}, d, &s };
            (std::string (s.layer) == "logo" ? shared : product).push_back (e);
        }

    product.push_back ({ "art.json", {}, 0, nullptr });
    std::sort (product.begin(), product.end(), [] (auto& a, auto& b) { return a.file < b.file; });

    product.push_back ({ "charset.json", {}, 0, nullptr });
    product.push_back ({ "common.json", {}, 0, nullptr });
    product.insert (product.end(), shared.begin(), shared.end());

    for (auto& e : product)
        e.resource = resourceNameOf (e.file);

    return product;
}

std::uint32_t be32 (const unsigned char* p)
{
    return (std::uint32_t) p[0] << 24 | (std::uint32_t) p[1] << 16 | (std::uint32_t) p[2] << 8 | p[3];
}

std::uint32_t nameHash (const char* name)
{
    std::uint32_t h = 0;

    for (; *name != 0; ++name)
        h = 31u * h + (std::uint32_t) (std::int32_t) (signed char) *name;

    return h;
}

zq::ArtSource bundle()
{
    return { ZQArt::namedResourceList, ZQArt::namedResourceListSize, &ZQArt::getNamedResource };
}

TEST (Bundle, EveryResourceInOrderWithItsBytes)
{
    const auto expected = expectedEntries();
    ASSERT_EQ (expected.size(), 135u);
    ASSERT_EQ (ZQArt::namedResourceListSize, 135);

    std::set<std::uint32_t> hashes;

    for (int i = 0; i < 135; ++i)
    {
        const auto& e = expected[(size_t) i];
        SCOPED_TRACE (e.file);

        ASSERT_STREQ (ZQArt::namedResourceList[i], e.resource.c_str());
        EXPECT_STREQ (ZQArt::originalFilenames[i], e.file.c_str());
        EXPECT_STREQ (zq::originalFilename (&ZQArt::getNamedResourceOriginalFilename, e.resource.c_str()),
                      e.file.c_str());
        hashes.insert (nameHash (e.resource.c_str()));

        int size = -1;
        const auto* bytes = reinterpret_cast<const unsigned char*> (ZQArt::getNamedResource (e.resource.c_str(), size));
        ASSERT_NE (bytes, nullptr);

        if (e.size == nullptr)
            continue;

        // PNG signature, then IHDR: width, height, bit depth, colour type, compression, filter, interlace.
        ASSERT_GT (size, 33);
        EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes), 8), std::string ("\x89PNG\r\n\x1a\n", 8));
        EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes) + 12, 4), "IHDR");
        EXPECT_EQ (be32 (bytes + 16), (std::uint32_t) (e.size->width * e.density));
        EXPECT_EQ (be32 (bytes + 20), (std::uint32_t) (e.size->height * e.density));
        EXPECT_EQ (bytes[24], 8);
        EXPECT_EQ (bytes[25], e.size->fullFrame ? 2 : 6);
        EXPECT_EQ (bytes[28], 0);
    }

    EXPECT_EQ (hashes.size(), 135u); // the lookup's switch needs distinct hashes
    EXPECT_EQ (nameHash ("panel1x_png"), 0x10A6D355u);
    EXPECT_EQ (nameHash ("logo1x_png"), 0x6E79F5BCu);
}

TEST (Bundle, ManifestsHaveTheirSizesAndParse)
{
    struct Case
    {
        const char* name;
        int size;
    };
    const Case cases[] = { { "art_json", 4272 }, { "common_json", 662 }, { "charset_json", 1016 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int size = 0;
        const char* bytes = ZQArt::getNamedResource (c.name, size);
        ASSERT_NE (bytes, nullptr);
        EXPECT_EQ (size, c.size);

        zq::ArtManifest m;
        m.addLayer (bytes, size);
        EXPECT_EQ (m.layers.size(), 1u);
    }

    int size = 0;
    const char* charsetBytes = ZQArt::getNamedResource ("charset_json", size);
    zq::ArtManifest charset;
    charset.addLayer (charsetBytes, size);
    EXPECT_TRUE (charset.lookup ("sheet.title").isString());
    auto* pieces = charset.lookup ("sheet.pieces").getArray();
    ASSERT_NE (pieces, nullptr);
    ASSERT_EQ (pieces->size(), 1);
    const auto& piece = pieces->getReference (0);
    EXPECT_EQ (piece["name"].toString(), "glyphs");
    EXPECT_EQ ((int) piece["frames"], 41);
    EXPECT_EQ (piece["chars"].toString(), "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

TEST (Bundle, NullEmptyAndUnknownNamesFindNothing)
{
    for (const char* name : { (const char*) nullptr, "", "panel", "panel4x_png", "Panel1x_png", "art.json" })
    {
        SCOPED_TRACE (name == nullptr ? "null" : name);
        int size = 123;
        EXPECT_EQ (ZQArt::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
        EXPECT_EQ (zq::originalFilename (&ZQArt::getNamedResourceOriginalFilename, name), nullptr);
        EXPECT_EQ (ZQArt::getNamedResourceOriginalFilename (name), nullptr); // the bundle's own lookup too
    }
}

TEST (Bundle, StoreReadsTheSharedAndProductManifests)
{
    const zq::ArtStore store (bundle());
    EXPECT_EQ (store.getNumLayers(), 44);

    const auto skin = store.makeSkin();
    EXPECT_NE (skin.panel, nullptr);
    EXPECT_EQ (skin.panel->getMaxScale(), 3);
    for (auto* absent :
         { skin.knob, skin.toggle, skin.button, skin.lamp, skin.bezel, skin.glyphs, skin.lettering, skin.selector })
        EXPECT_EQ (absent, nullptr);

    const auto& m = store.getManifest();
    ASSERT_EQ (m.layers.size(), 2u);
    EXPECT_EQ (m.designSize ({}), juce::Point<int> (560, 420));
    EXPECT_EQ (m.rect ("content", {}), juce::Rectangle<float> (0, 0, 560, 420));
    EXPECT_EQ (m.rect ("logo", {}), juce::Rectangle<float> (510, 370, 44, 44));
    EXPECT_EQ (m.frames ("toggle", 0), 2);
    EXPECT_EQ (m.frames ("button", 0), 2);
    EXPECT_EQ (m.frames ("lamp", 0), 3);
    EXPECT_EQ (m.frames ("selector", 0), 3);
    EXPECT_EQ (m.glyphOrder ({}), "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_NEAR (m.knobAngles ({}).getStart(), -2.6180f, 1.0e-4f);
    EXPECT_NEAR (m.knobAngles ({}).getEnd(), 2.6180f, 1.0e-4f);

    // A small layer decodes at the density the scale asks for.
    const auto* dial = store.find ("dial");
    ASSERT_NE (dial, nullptr);
    EXPECT_EQ (dial->forScale (1.5f).getWidth(), 92);
    EXPECT_EQ (dial->designSize(), juce::Point<int> (46, 46));
}

} // namespace
