#pragma once

#include "ArtStore.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

namespace zq
{

// One store per art source for the whole process. Hold it through
// juce::SharedResourcePointer<ArtStoreCache>: the last holder to go frees every store and
// every decoded image with it.
class ArtStoreCache
{
public:
    ArtStoreCache() = default;

    // The store of that source (never null), built on first request. Sources are told
    // apart by the address of their name list alone.
    const ArtStore* forSource (const ArtSource& source);

private:
    juce::CriticalSection lock;
    std::map<const void*, std::unique_ptr<ArtStore>> stores;

    JUCE_DECLARE_NON_COPYABLE (ArtStoreCache)
};

} // namespace zq
