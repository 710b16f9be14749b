#include "Generate.h"
#include "Layers.h"
#include "Layout.h"
#include "Preview.h"

namespace artgen
{
namespace
{
const juce::String productDir = "product/art/";
const juce::String commonArtDir = "common/art/";

juce::String pngName (const juce::String& layer, int density)
{
    return layer + "@" + juce::String (density) + "x.png";
}

juce::MemoryBlock textBlock (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

// Plain byte order, as a directory listing in the C locale sorts.
juce::StringArray productFileNames()
{
    juce::StringArray names;
    for (const auto& layer : productLayers())
        for (int density = 1; density <= 3; ++density)
            names.add (pngName (layer.name, density));
    names.add ("art.json");
    std::sort (names.begin(), names.end(),
               [] (const juce::String& a, const juce::String& b)
               { return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) < 0; });
    return names;
}

juce::String bundleCMake()
{
    juce::String s;
    s << "# Written by tools/artgen (regenerate instead of editing). The embedded art\n"
      << "# bundle ZQArt: the product's layers and manifest in file-name order, then\n"
      << "# the maker's shared manifests and logo. The order is the bundle's name order.\n"
      << "set(zq_art_files\n";
    for (const auto& file : bundleFiles())
    {
        if (file.startsWith (productDir))
            s << "    " << file.fromFirstOccurrenceOf (productDir, false, false) << "\n";
        else
            s << "    ../../" << file << "\n";
    }
    s << ")\n\n"
      << "juce_add_binary_data(ZQArt NAMESPACE ZQArt HEADER_NAME ZQArt.h SOURCES ${zq_art_files})\n"
      << "zq_null_safe_resource_lookup(ZQArt)\n"
      << "target_link_libraries(vusk_product INTERFACE ZQArt)\n\n"
      << "# juceaide only watches its list of inputs; reconfigure (and so re-embed)\n"
      << "# whenever an art file itself changes.\n"
      << "list(TRANSFORM zq_art_files PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)\n"
      << "set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zq_art_files})\n";
    return s;
}
} // namespace

juce::StringArray bundleFiles()
{
    juce::StringArray files;
    for (const auto& name : productFileNames())
        files.add (productDir + name);
    files.add (commonArtDir + "charset.json");
    files.add ("common/common.json");
    for (int density = 1; density <= 3; ++density)
        files.add (commonArtDir + pngName ("logo", density));
    return files;
}

FileSet generateAll (bool withPreviews)
{
    FileSet files;
    ImageSet byDensity[4];
    juce::StringArray order;

    auto render = [&] (const Layer& layer, const juce::String& dir)
    {
        order.add (layer.name);
        for (int density = 1; density <= 3; ++density)
        {
            auto image = renderLayer (layer, density);
            files[dir + pngName (layer.name, density)] = encodePng (image);
            byDensity[density][layer.name] = image;
        }
    };
    for (const auto& layer : productLayers())
        render (layer, productDir);
    render (logoLayer(), commonArtDir);

    files[productDir + "art.json"] = textBlock (artManifest());
    files["common/common.json"] = textBlock (commonManifest());
    files[commonArtDir + "charset.json"] = textBlock (charsetManifest());
    files[productDir + "CMakeLists.txt"] = textBlock (bundleCMake());

    if (withPreviews)
    {
        files["docs/art/scene-states.png"] = encodePng (composeStates (byDensity[1]));
        files["docs/art/drummer-3x.png"] = encodePng (composeDetail (byDensity[3]));
        files["docs/art/faces-2x.png"] = encodePng (composeFaces (byDensity[2]));
        files["docs/art/layers.png"] = encodePng (contactSheet (byDensity[1], order));
    }
    return files;
}

bool writeAll (const FileSet& files, const juce::File& root, juce::String& error)
{
    for (const auto& [path, bytes] : files)
    {
        const auto file = root.getChildFile (path);
        if (! file.getParentDirectory().createDirectory() || ! file.replaceWithData (bytes.getData(), bytes.getSize()))
        {
            error = "cannot write " + file.getFullPathName();
            return false;
        }
    }
    return true;
}
} // namespace artgen
