#include "ArtFixture.h"

#include "zq/ArtStoreCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace
{

TEST (ArtStore, BuildsLayersAndStacksCommonUnderArt)
{
    const zq::ArtStore store (artfixture::source());

    // twoOnly, oneThree, oneTwo, all, flaky, broken, strip, bar, dup, panel; no ghost, no JSON.
    EXPECT_EQ (store.getNumLayers(), 10);
    EXPECT_EQ (store.find ("ghost"), nullptr);
    EXPECT_EQ (store.find ("common"), nullptr);
    EXPECT_EQ (store.find ("notes"), nullptr);
    EXPECT_EQ (store.find ("al"), nullptr);

    ASSERT_NE (store.find ("all"), nullptr);
    EXPECT_EQ (store.find ("all")->getMaxScale(), 3); // "all_2x_png" counts as the same layer

    // A later resource of the same layer and density replaces the earlier one.
    ASSERT_NE (store.find ("dup"), nullptr);
    EXPECT_EQ (store.find ("dup")->forScale (1.0f).getPixelAt (0, 0), juce::Colours::lime);

    const auto& m = store.getManifest();
    ASSERT_EQ (m.layers.size(), 2u);       // charset_json is never read
    EXPECT_EQ (m.frames ("lamp", 0), 5);   // art.json over common.json
    EXPECT_EQ (m.frames ("toggle", 0), 2); // common.json below still answers
    EXPECT_EQ (m.rect ("logo", {}), juce::Rectangle<float> (1, 2, 3, 4));
    EXPECT_NEAR (m.knobAngles ({}).getEnd(), 2.618f, 1.0e-3f);
}

TEST (ArtStore, IncompleteSourcesGiveEmptyStores)
{
    const auto full = artfixture::source();

    for (auto source :
         { zq::ArtSource {}, zq::ArtSource { full.names, 0, full.getResource },
           zq::ArtSource { full.names, -1, full.getResource }, zq::ArtSource { full.names, full.count, nullptr },
           zq::ArtSource { nullptr, full.count, full.getResource } })
    {
        const zq::ArtStore store (source);
        EXPECT_EQ (store.getNumLayers(), 0);
        EXPECT_TRUE (store.getManifest().layers.empty());
        EXPECT_EQ (store.makeSkin().panel, nullptr);
    }
}

TEST (Skin, HoldsTheWellKnownLayersAndTheManifest)
{
    const zq::ArtStore store (artfixture::source());
    auto skin = store.makeSkin();

    EXPECT_EQ (skin.panel, store.find ("panel"));
    EXPECT_NE (skin.panel, nullptr);
    for (auto* absent :
         { skin.knob, skin.toggle, skin.button, skin.lamp, skin.bezel, skin.glyphs, skin.lettering, skin.selector })
        EXPECT_EQ (absent, nullptr);

    EXPECT_EQ (skin.store, &store);
    EXPECT_EQ (skin.scale, 1.0f);
    EXPECT_EQ (skin.manifest.frames ("lamp", 0), 5);
    EXPECT_EQ (skin.art ("strip"), store.find ("strip"));
    EXPECT_EQ (skin.art ("ghost"), nullptr);
    EXPECT_EQ (zq::Skin().art ("strip"), nullptr);

    // Physical pixels per design pixel: the context's scale times the UI scale.
    juce::Image canvas (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (canvas);
    skin.scale = 1.5f;
    EXPECT_FLOAT_EQ (skin.pixelScale (g), 1.5f);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    EXPECT_FLOAT_EQ (skin.pixelScale (g), 3.0f);
}

using CachePointer = juce::SharedResourcePointer<zq::ArtStoreCache>;

TEST (ArtStoreCache, SharedByItsUsersAndFreedAfterTheLast)
{
    const auto source = artfixture::source();
    juce::Image decoded;

    {
        auto first = std::make_unique<CachePointer>();
        auto second = std::make_unique<CachePointer>();

        const auto* store = (*first)->forSource (source);
        ASSERT_NE (store, nullptr);
        EXPECT_EQ ((*second)->forSource (source), store);

        // Same list, other count and lookup: still the same store.
        EXPECT_EQ ((*second)->forSource ({ source.names, 1, nullptr }), store);

        // Sources without a list share one empty store.
        const auto* empty = (*first)->forSource ({});
        EXPECT_NE (empty, store);
        EXPECT_EQ (empty->getNumLayers(), 0);
        EXPECT_EQ ((*second)->forSource ({}), empty);

        decoded = store->find ("all")->forScale (1.0f);
        ASSERT_TRUE (decoded.isValid());
        EXPECT_EQ (decoded.getReferenceCount(), 2);

        first.reset(); // the other user keeps the cache and its decoded art
        EXPECT_EQ (decoded.getReferenceCount(), 2);
        EXPECT_EQ ((*second)->forSource (source), store);
    }

    // The last user freed every store and every decoded image.
    EXPECT_EQ (decoded.getReferenceCount(), 1);

    // A later user starts afresh and decodes again.
    CachePointer later;
    const auto* fresh = later->forSource (source);
    EXPECT_EQ (fresh->releaseDecoded(), 0);
    EXPECT_TRUE (fresh->find ("all")->forScale (1.0f).isValid());
    EXPECT_EQ (fresh->releaseDecoded(), 4 * 3 * 4);
}

TEST (ArtStoreCache, BuildsEachStoreOnceUnderConcurrentRequests)
{
    CachePointer cache;
    const auto source = artfixture::source();
    std::atomic<const zq::ArtStore*> seen[4] {};
    std::vector<std::unique_ptr<juce::Thread>> threads;

    struct Asker : juce::Thread
    {
        Asker (zq::ArtStoreCache& c, zq::ArtSource s, std::atomic<const zq::ArtStore*>& r)
            : juce::Thread ("asker"),
              cache (c),
              source (s),
              result (r)
        {
        }
        void run() override { result = cache.forSource (source); }
        zq::ArtStoreCache& cache;
        zq::ArtSource source;
        std::atomic<const zq::ArtStore*>& result;
    };

    for (auto& s : seen)
        threads.push_back (std::make_unique<Asker> (*cache, source, s));
    for (auto& t : threads)
        t->startThread();
    for (auto& t : threads)
        t->stopThread (5000);

    for (auto& s : seen)
        EXPECT_EQ (s.load(), cache->forSource (source));
}

} // namespace
