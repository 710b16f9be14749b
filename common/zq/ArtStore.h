#pragma once

#include "ArtImage.h"
#include "ArtManifest.h"
#include "ArtSource.h"
#include "Skin.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace zq
{

// Every layer of one art source by name, and its manifest ("common.json" under "art.json").
// Built once; afterwards only the layers' decoded images change.
class ArtStore
{
public:
    explicit ArtStore (const ArtSource& source);

    // The layer, or null when it is absent or has no art.
    const ArtImage* find (const juce::String& name) const;

    Skin makeSkin() const;

    // Drops the decoded images of every layer; returns the bytes freed.
    std::int64_t releaseDecoded() const;
    // The bytes of every layer's decoded images.
    std::int64_t decodedBytes() const;

    const ArtManifest& getManifest() const noexcept { return manifest; }
    int getNumLayers() const noexcept { return (int) images.size(); }

private:
    std::map<std::string, std::unique_ptr<ArtImage>> images;
    ArtManifest manifest;

    JUCE_DECLARE_NON_COPYABLE (ArtStore)
};

} // namespace zq
