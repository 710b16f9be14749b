// Background warming: every layer of one density decoded on the art thread into the editor's cache,
// results kept only for the density being warmed, each layer's pixels held once, and an editor that can
// close at any time.
#include "EditorProbe.h"
#include "MessagePump.h"
#include "PluginProcessor.h"
#include "SceneArt.h"
#include "Snapshot.h"

#include "zq/ArtImage.h"
#include "zq/PageMemory.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Layers a warmed density holds: every layer the editor draws.
size_t layerCount()
{
    return (size_t) VuskEditor::artLayers().size();
}

std::unique_ptr<VuskEditor> openEditor (VuskProcessor& processor, const zq::ArtSource& source)
{
    auto editor = std::make_unique<VuskEditor> (processor, source);
    editor->setSize (560, 420);
    // Only the test's own steps run; the timer's ticks would otherwise come with every pump.
    VuskEditorProbe (*editor).animTimer().stopTimer();
    return editor;
}

juce::StringArray keysOf (const std::map<juce::String, juce::Image>& cache)
{
    juce::StringArray keys;
    for (const auto& entry : cache)
        keys.add (entry.first);
    return keys;
}

bool poolIdle (VuskEditorProbe& probe)
{
    return probe.artPool().getNumJobs() == 0;
}

// Every image of the cache has the size of its layer's rectangle at the density.
void expectDensity (VuskEditor& editor, const std::map<juce::String, juce::Image>& cache, int density)
{
    for (const auto& [layer, image] : cache)
    {
        const auto r = editor.rect (SceneArt::rectKeyOf (layer));
        EXPECT_EQ (image.getWidth(), juce::roundToInt (r.getWidth() * (float) density)) << layer;
        EXPECT_EQ (image.getHeight(), juce::roundToInt (r.getHeight() * (float) density)) << layer;
    }
}

// The scene art with one layer's PNG damaged in its signature, so that no image format takes it.
// (A PNG damaged further in makes Debian's JUCE with the system libpng crash inside the decoder, in the
// toolkit's decode as much as in ours; that is not what this checks.)
struct BrokenLayer
{
    static inline zq::ArtSource inner;
    static inline const char* broken = nullptr;
    static inline std::vector<const char*> names;
    static inline juce::MemoryBlock damaged;

    static const char* lookup (const char* name, int& size)
    {
        if (juce::String (name) != broken)
            return inner.getResource (name, size);
        if (damaged.isEmpty())
            if (const auto* bytes = inner.getResource (name, size); bytes != nullptr && size > 4)
            {
                damaged.replaceAll (bytes, (size_t) size);
                damaged[3] = 'X';
            }
        size = (int) damaged.getSize();
        return size > 0 ? static_cast<const char*> (damaged.getData()) : nullptr;
    }

    static zq::ArtSource wrap (const zq::ArtSource& scene, const char* layerResource)
    {
        inner = scene;
        broken = layerResource;
        damaged.reset();
        // A list of its own, so the store cache keeps this source apart from the scene art's.
        names.assign (scene.names, scene.names + scene.count);
        return { names.data(), (int) names.size(), &lookup };
    }
};

// Collects what JUCE logs, such as a thread stopped by force.
struct LogCapture : juce::Logger
{
    LogCapture() { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::StringArray lines;
};
} // namespace

TEST (WarmingTest, FirstPaintWarmsEveryShippedLayerOfItsDensity)
{
    VuskProcessor processor;
    auto editor = openEditor (processor, VuskEditor::artSource());
    ASSERT_TRUE (editor->hasFace());
    VuskEditorProbe probe (*editor);
    EXPECT_EQ (probe.warmLevel(), 0);

    snapshot::of (*editor); // pixel scale 1
    EXPECT_EQ (probe.warmLevel(), 1);
    ASSERT_TRUE (pump::until ([&] { return poolIdle (probe) && probe.warmCache().size() >= layerCount(); }));
    pump::during (50);

    auto keys = keysOf (probe.warmCache());
    auto expected = SceneArt::layers();
    keys.sort (false);
    expected.sort (false);
    EXPECT_EQ (keys, expected);
    EXPECT_EQ (probe.warmCache().size(), layerCount());
    expectDensity (*editor, probe.warmCache(), 1);
}

TEST (WarmingTest, EachLayerIsHeldOnceForThePaintTheWarmingAndEveryEditor)
{
    VuskProcessor processor;
    auto first = openEditor (processor, VuskEditor::artSource());
    VuskEditorProbe probe (*first);

    // The first paint decodes what it draws before the warming has it. Only the middle room, which is the
    // panel the base paints too, keeps a copy of its own.
    snapshot::of (*first);
    ASSERT_TRUE (pump::until ([&] { return poolIdle (probe) && probe.warmCache().size() >= layerCount(); }));
    pump::during (50);
    const auto middleRoom = VuskEditor::roomName (2);
    const auto& skin = first->getSkin();
    for (const auto& [layer, image] : probe.warmCache())
    {
        EXPECT_EQ (image.getPixelData() == skin.art (layer)->slot (1).image.getPixelData(), layer != middleRoom)
            << layer;
        EXPECT_TRUE (zq::isPaged (image)) << layer;
    }

    // A second editor on the same art finds every other layer decoded at once, the same pixels.
    auto second = openEditor (processor, VuskEditor::artSource());
    VuskEditorProbe other (*second);
    other.warmArt (1);
    EXPECT_EQ (other.warmCache().size(), layerCount() - 1);
    EXPECT_EQ (other.warmCache().count (middleRoom), 0u);
    ASSERT_TRUE (pump::until ([&] { return poolIdle (other) && other.warmCache().size() >= layerCount(); }));
    for (const auto& [layer, image] : other.warmCache())
    {
        if (layer != middleRoom)
        {
            EXPECT_EQ (image.getPixelData(), probe.warmCache()[layer].getPixelData()) << layer;
        }
    }
}

TEST (WarmingTest, DensityChangeDropsTheOldImagesAndTheirLateResults)
{
    VuskProcessor processor;
    auto editor = openEditor (processor, VuskEditor::artSource());
    VuskEditorProbe probe (*editor);

    // Midway through level 1: some images taken, some results posted and not yet taken, jobs still
    // queued. Then the display's scale doubles.
    probe.warmArt (1);
    while (probe.artPool().getNumJobs() > 40)
        juce::Thread::sleep (1);
    pump::during (1);
    ASSERT_FALSE (probe.warmCache().empty());
    const auto taken = probe.warmCache().size();
    while ((size_t) probe.artPool().getNumJobs() + taken > 40)
        juce::Thread::sleep (1);
    EXPECT_GT (probe.artPool().getNumJobs(), 0);

    probe.warmArt (2);
    EXPECT_EQ (probe.warmLevel(), 2);
    EXPECT_TRUE (probe.warmCache().empty());

    ASSERT_TRUE (pump::until ([&] { return poolIdle (probe) && probe.warmCache().size() >= layerCount(); }, 60000));
    pump::during (50);
    EXPECT_EQ (probe.warmCache().size(), layerCount());
    expectDensity (*editor, probe.warmCache(), 2);
}

TEST (WarmingTest, LateResultsOfTheDensityLeftBehindStayOut)
{
    // Art at 1x only: warming density 2 finds nothing to decode, so whatever reaches the cache after the
    // change can only be a late 1x result.
    VuskProcessor processor;
    SceneArt art ({ 1 });
    auto editor = openEditor (processor, art.source());
    VuskEditorProbe probe (*editor);

    snapshot::of (*editor);
    ASSERT_EQ (probe.warmLevel(), 1);
    // Every 1x layer decoded: those the paint decoded itself taken at once, the others posted back and
    // not taken yet.
    while (! poolIdle (probe))
        juce::Thread::sleep (1);
    ASSERT_LT (probe.warmCache().size(), layerCount());

    // The editor moves to a display of scale 2.
    snapshot::of (*editor, 2.0f);
    ASSERT_EQ (probe.warmLevel(), 2);
    pump::during (300);
    EXPECT_TRUE (probe.warmCache().empty()) << probe.warmCache().size() << " stale images";
}

TEST (WarmingTest, BackToTheSameDensityTakesTheEarlierResults)
{
    VuskProcessor processor;
    SceneArt art ({ 1, 2 });
    auto editor = openEditor (processor, art.source());
    VuskEditorProbe probe (*editor);

    // 1, then 2, then 1 again before any result arrived: the first round's images are as good.
    probe.warmArt (1);
    while (! poolIdle (probe))
        juce::Thread::sleep (1);
    probe.warmArt (2);
    probe.warmArt (1);
    while (! poolIdle (probe))
        juce::Thread::sleep (1);
    // Both rounds posted level-1 images; a level-2 one that got out in between is dropped.
    ASSERT_TRUE (pump::until ([&] { return probe.warmCache().size() >= layerCount(); }));
    expectDensity (*editor, probe.warmCache(), 1);
}

TEST (WarmingTest, LayerThatDoesNotDecodeGetsNoEntryAndTheSceneStillPaints)
{
    VuskProcessor processor;
    SceneArt art ({ 1 });
    auto editor = openEditor (processor, BrokenLayer::wrap (art.source(), "tomL1x_png"));
    ASSERT_TRUE (editor->hasFace()); // the bytes are there; only decoding them fails
    VuskEditorProbe probe (*editor);

    const auto image = snapshot::of (*editor);
    ASSERT_TRUE (pump::until ([&] { return poolIdle (probe) && probe.warmCache().size() >= layerCount() - 1; }));
    pump::during (50);
    EXPECT_EQ (probe.warmCache().size(), layerCount() - 1);
    EXPECT_EQ (probe.warmCache().count ("tomL"), 0u);

    // The kit shows where the tom would be; its neighbour is drawn as ever.
    EXPECT_EQ (image.getPixelAt (260, 225), SceneArt::colourOf ("kit"));
    EXPECT_EQ (image.getPixelAt (310, 225), SceneArt::colourOf ("tomR"));
}

TEST (WarmingTest, ClosingWhileDecodesAreQueuedIsQuickAndNothingReachesTheClosedEditor)
{
    LogCapture log;
    VuskProcessor processor;
    auto editor = openEditor (processor, VuskEditor::artSource());
    VuskEditorProbe probe (*editor);

    snapshot::of (*editor);
    // Moved to a display of scale 3: the largest layers are queued, one of them decoding.
    probe.warmArt (3);
    ASSERT_GT (probe.artPool().getNumJobs(), 10);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    editor.reset();
    const auto closing = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_LT (closing, 1000.0);

    // A new editor, quite possibly at the same address, waiting for the same density: the closed
    // editor's late results must not land in it.
    editor = openEditor (processor, VuskEditor::artSource());
    VuskEditorProbe fresh (*editor);
    fresh.warmLevel() = 3;
    pump::during (300);
    EXPECT_TRUE (fresh.warmCache().empty());

    for (const auto& line : log.lines)
        EXPECT_FALSE (line.containsIgnoreCase ("killing")) << line;
}
