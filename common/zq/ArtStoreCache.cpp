#include "ArtStoreCache.h"

namespace zq
{

const ArtStore* ArtStoreCache::forSource (const ArtSource& source)
{
    const juce::ScopedLock sl (lock);

    // The whole build runs under the lock, so two editors opening at once parse the
    // manifests only once.
    auto& store = stores[static_cast<const void*> (source.names)];

    if (store == nullptr)
        store = std::make_unique<ArtStore> (source);

    return store.get();
}

} // namespace zq
