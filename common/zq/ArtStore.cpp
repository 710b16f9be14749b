#include "ArtStore.h"
#include "ResourceNames.h"

namespace zq
{

ArtStore::ArtStore (const ArtSource& source)
{
    if (source.names == nullptr || source.count <= 0 || source.getResource == nullptr)
        return;

    // The shared manifest first, so that the product's own one overrides it.
    for (const char* prefix : { "common", "art" })
    {
        for (int i = 0; i < source.count; ++i)
        {
            if (source.names[i] == nullptr)
                continue;

            juce::String base, ext;
            int scale = 1;

            if (! splitResourceName (juce::String::fromUTF8 (source.names[i]), base, scale, ext) || ext != "json"
                || base != prefix)
                continue;

            int size = 0;

            if (const char* data = source.getResource (source.names[i], size))
                manifest.addLayer (data, size);
        }
    }

    for (int i = 0; i < source.count; ++i)
    {
        if (source.names[i] == nullptr)
            continue;

        juce::String base, ext;
        int scale = 1;

        if (! splitResourceName (juce::String::fromUTF8 (source.names[i]), base, scale, ext) || ext != "png")
            continue;

        int size = 0;
        const char* data = source.getResource (source.names[i], size);

        if (data == nullptr || size <= 0)
            continue;

        auto& image = images[base.toStdString()];

        if (image == nullptr)
            image = std::make_unique<ArtImage>();

        image->addResource (scale, data, size);
    }
}

const ArtImage* ArtStore::find (const juce::String& name) const
{
    const auto it = images.find (name.toStdString());

    if (it == images.end() || ! it->second->hasArt())
        return nullptr;

    return it->second.get();
}

Skin ArtStore::makeSkin() const
{
    Skin skin;
    skin.knob = find ("knob");
    skin.toggle = find ("toggle");
    skin.button = find ("button");
    skin.lamp = find ("lamp");
    skin.bezel = find ("bezel");
    skin.glyphs = find ("glyphs");
    skin.panel = find ("panel");
    skin.lettering = find ("lettering");
    skin.selector = find ("selector");
    skin.manifest = manifest;
    skin.store = this;
    skin.scale = 1.0f;
    return skin;
}

std::int64_t ArtStore::releaseDecoded() const
{
    std::int64_t freed = 0;

    for (const auto& entry : images)
        freed += entry.second->releaseDecoded();

    return freed;
}

std::int64_t ArtStore::decodedBytes() const
{
    std::int64_t bytes = 0;

    for (const auto& entry : images)
        bytes += entry.second->decodedBytes();

    return bytes;
}

} // namespace zq
