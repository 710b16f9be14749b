// Background decoding of the scene art for one density, so that painting finds the layers decoded.
#include "PluginEditor.h"

#include "zq/ArtImage.h"
#include "zq/ResourceNames.h"

namespace
{
// Takes a decoded layer on the message thread.
using Delivery = void (*) (VuskEditor&, const juce::String& layer, const juce::Image& image, int level);

// Decodes one layer on the art thread. It holds plain values only and never touches the editor: the
// safe pointer is just carried back and resolved on the message thread. One layer a job keeps every
// job short, so the editor can always wait for a running one instead of having it killed.
class DecodeJob final : public juce::ThreadPoolJob
{
public:
    DecodeJob (juce::Component::SafePointer<VuskEditor> owner, Delivery deliverTo, const juce::String& layerName,
               const char* bytes, int byteCount, int densityLevel)
        : juce::ThreadPoolJob ("Vusk art decode"),
          editor (std::move (owner)),
          deliver (deliverTo),
          layer (layerName),
          data (bytes),
          size (byteCount),
          level (densityLevel)
    {
    }

    JobStatus runJob() override
    {
        juce::Thread::setCurrentThreadName ("Vusk art");
        if (shouldExit())
            return jobHasFinished;

        auto image = zq::ArtImage::decodeBytes (data, (size_t) size);

        // Told to stop while decoding: the density changed or the editor is closing; nobody wants it.
        if (shouldExit())
            return jobHasFinished;

        juce::MessageManager::callAsync (
            [editor = editor, deliver = deliver, layer = layer, image = std::move (image), level = level]
            {
                if (auto* e = editor.getComponent())
                    deliver (*e, layer, image, level);
            });
        return jobHasFinished;
    }

private:
    const juce::Component::SafePointer<VuskEditor> editor;
    const Delivery deliver;
    const juce::String layer;
    const char* const data;
    const int size;
    const int level;
};
} // namespace

const zq::ArtImage* VuskEditor::sharedArt (const juce::String& layer) const
{
    // The middle room is the panel, which the base paints from the store as well: as two images the render
    // cache holds the base's copy and resamples the room's afresh when a dissolve starts from it, and one
    // image would change which of those paints the dissolve's first frame. It keeps a copy of its own.
    return layer == roomName (2) ? nullptr : skin.art (layer);
}

void VuskEditor::warmArt (int level)
{
    // Jobs not started go; a running one is one layer long and is let finish.
    artPool.removeAllJobs (true, 2000);
    warmCache.clear();
    warmLevel = level;

    if (source.names == nullptr || source.getResource == nullptr)
        return;

    // Written here so that it may reach the cache; the jobs only carry it back to the message thread.
    const Delivery deliver = [] (VuskEditor& e, const juce::String& layer, const juce::Image& image, int forLevel)
    {
        // A result of an earlier density, or a layer that did not decode, stays out of the cache.
        if (forLevel != e.warmLevel || ! image.isValid())
            return;

        // The toolkit's store holds a layer's pixels once for every editor: where a paint or another editor
        // decoded them first, those are taken and this copy goes.
        const auto* art = e.sharedArt (layer);
        const auto& kept = art != nullptr ? art->adopt (forLevel, image) : image;
        e.warmCache[layer] = kept.isValid() ? kept : image;

        // Drawn once, small, so that whatever the renderer prepares on first use is done now, not in the
        // next paint.
        juce::Image touch (juce::Image::ARGB, 2, 2, true);
        juce::Graphics g (touch);
        g.drawImage (e.warmCache[layer], { 0.0f, 0.0f, 2.0f, 2.0f }, juce::RectanglePlacement::stretchToFit);
    };

    const juce::Component::SafePointer<VuskEditor> self (this);

    for (int i = 0; i < source.count; ++i)
    {
        juce::String layer, extension;
        int density = 0;
        if (! zq::splitResourceName (source.names[i], layer, density, extension) || density != level
            || extension != "png")
            continue;

        // Decoded already (by a paint before the warming, or another editor): nothing to decode again.
        if (const auto* art = sharedArt (layer); art != nullptr && art->slot (level).image.isValid())
        {
            deliver (*this, layer, art->slot (level).image, level);
            continue;
        }

        int size = 0;
        const auto* bytes = source.getResource (source.names[i], size);
        if (bytes == nullptr || size <= 0)
            continue;

        artPool.addJob (new DecodeJob (self, deliver, layer, bytes, size, level), true);
    }
}
