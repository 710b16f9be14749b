#include "Verify.h"
#include "Generate.h"
#include "Layers.h"
#include "Layout.h"

namespace artgen
{
namespace
{
struct Tally
{
    int passed = 0, failed = 0;

    void check (bool ok, const juce::String& what)
    {
        if (ok)
            ++passed;
        else
        {
            ++failed;
            std::cout << "FAILED: " << what << std::endl;
        }
    }
};

juce::uint32 bigEndian32 (const juce::MemoryBlock& b, size_t at)
{
    auto* p = static_cast<const juce::uint8*> (b.getData()) + at;
    return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | p[3];
}

// The committed PNG's header: size, 8 bits, colour type, no interlace.
void checkPng (Tally& t, const juce::String& path, const juce::MemoryBlock& bytes, juce::Rectangle<int> r, int density,
               bool opaque)
{
    static const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    const bool header = bytes.getSize() > 33 && std::memcmp (bytes.getData(), signature, 8) == 0
                        && std::memcmp (static_cast<const char*> (bytes.getData()) + 12, "IHDR", 4) == 0;
    t.check (header, path + " is a PNG");
    if (! header)
        return;
    const auto* p = static_cast<const juce::uint8*> (bytes.getData());
    t.check ((int) bigEndian32 (bytes, 16) == r.getWidth() * density
                 && (int) bigEndian32 (bytes, 20) == r.getHeight() * density,
             path + " is " + juce::String (density) + " times its rectangle");
    t.check (p[24] == 8 && p[25] == (opaque ? 2 : 6) && p[28] == 0,
             path + " is 8-bit " + (opaque ? "RGB" : "RGBA") + ", not interlaced");
}

void checkManifests (Tally& t, const juce::File& root)
{
    const std::pair<const char*, int> sizes[] = {
        { "product/art/art.json", artManifestBytes },
        { "common/common.json", commonManifestBytes },
        { "common/art/charset.json", charsetManifestBytes },
    };
    for (const auto& [path, size] : sizes)
    {
        const auto file = root.getChildFile (path);
        t.check (file.getSize() == size, juce::String (path) + " has " + juce::String (size) + " bytes");
        t.check (juce::JSON::parse (file.loadFileAsString()).isObject(), juce::String (path) + " is a JSON object");
    }

    const auto art = juce::JSON::parse (root.getChildFile ("product/art/art.json").loadFileAsString());
    t.check ((int) art["design"]["width"] == 560 && (int) art["design"]["height"] == 420, "art.json design size");
    for (const auto& e : layoutEntries())
    {
        const auto v = art["layout"][e.key];
        bool ok = v.isArray() && v.size() == 4;
        const auto expected = rect (e.key);
        const float want[] = { expected.getX(), expected.getY(), expected.getWidth(), expected.getHeight() };
        for (int i = 0; ok && i < 4; ++i)
            ok = std::abs ((float) v[i] - want[i]) < 1.0e-4f;
        t.check (ok, juce::String ("art.json layout.") + e.key);
    }

    const auto common = juce::JSON::parse (root.getChildFile ("common/common.json").loadFileAsString());
    t.check ((int) common["frames"]["toggle"] == 2 && (int) common["frames"]["button"] == 2
                 && (int) common["frames"]["lamp"] == 3 && (int) common["frames"]["selector"] == 3
                 && common["glyphs"]["order"].toString() == "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                 && (int) common["knob"]["startDegrees"] == -150 && (int) common["knob"]["endDegrees"] == 150,
             "common.json values");

    const auto charset = juce::JSON::parse (root.getChildFile ("common/art/charset.json").loadFileAsString());
    const auto piece = charset["sheet"]["pieces"][0];
    t.check (charset["sheet"]["title"].isString() && charset["sheet"]["pieces"].size() == 1
                 && piece["name"].toString() == "glyphs" && std::abs ((double) piece["aspect"] - 0.62) < 1e-9
                 && (int) piece["mm"] == 18 && (int) piece["frames"] == 41
                 && piece["chars"].toString() == "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                 && piece["note"].isString(),
             "charset.json sheet");
}
} // namespace

int verify (const juce::File& root, const juce::File& scratch)
{
    Tally t;
    const auto generated = generateAll (true);

    scratch.deleteRecursively();
    juce::String error;
    t.check (writeAll (generated, scratch, error), "regenerate into " + scratch.getFullPathName() + " " + error);

    for (const auto& [path, bytes] : generated)
    {
        juce::MemoryBlock committed, fresh;
        const bool present = root.getChildFile (path).loadFileAsData (committed);
        scratch.getChildFile (path).loadFileAsData (fresh);
        t.check (present && committed == fresh, path + " matches its regenerated copy");
    }

    // Nothing stale may sit beside the generated art: juce_add_binary_data embeds what it is given.
    for (const auto& dir : { "product/art", "common/art" })
        for (const auto& f : root.getChildFile (dir).findChildFiles (juce::File::findFiles, false, "*.png;*.json"))
        {
            const auto rel = f.getRelativePathFrom (root).replaceCharacter ('\\', '/');
            t.check (generated.count (rel) == 1, rel + " is produced by artgen");
        }

    for (const auto& layer : productLayers())
        for (int density = 1; density <= 3; ++density)
        {
            const auto path = "product/art/" + layer.name + "@" + juce::String (density) + "x.png";
            juce::MemoryBlock bytes;
            root.getChildFile (path).loadFileAsData (bytes);
            checkPng (t, path, bytes, pixelRect (layer.rectKey), density, layer.opaque);
        }
    for (int density = 1; density <= 3; ++density)
    {
        const auto path = "common/art/logo@" + juce::String (density) + "x.png";
        juce::MemoryBlock bytes;
        root.getChildFile (path).loadFileAsData (bytes);
        checkPng (t, path, bytes, pixelRect ("logo"), density, false);
    }

    checkManifests (t, root);
    t.check (bundleFiles().size() == 135, "the bundle lists 135 files");

    std::cout << t.passed << " passed, " << t.failed << " failed" << std::endl;
    return t.failed == 0 ? 0 : 1;
}
} // namespace artgen
