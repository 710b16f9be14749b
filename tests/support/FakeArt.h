#pragma once

#include "zq/ArtSource.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <string>
#include <vector>

// An art bundle built in memory for one test: PNG layers at chosen densities and the two manifests.
// Several may live at once; each has its own name list, so the store cache tells them apart.
class FakeArt
{
public:
    FakeArt();
    ~FakeArt();

    FakeArt& image (const juce::String& layer, int density, const juce::Image& picture);
    FakeArt& solid (const juce::String& layer, int density, int width, int height, juce::Colour colour);
    // A horizontal film strip of equal frames, one colour each.
    FakeArt& strip (const juce::String& layer, int density, int frameWidth, int height,
                    const std::vector<juce::Colour>& frames);
    // "common" or "art".
    FakeArt& json (const juce::String& manifest, const juce::String& text);

    zq::ArtSource source();

    static juce::Image solidImage (int width, int height, juce::Colour colour);

private:
    friend struct FakeArtLookup;
    const char* find (const char* name, int& size) const;
    void add (const juce::String& name, juce::MemoryBlock bytes);

    int slot = -1;
    std::map<std::string, juce::MemoryBlock> data;
    std::vector<std::string> names;
    std::vector<const char*> namePointers;

    JUCE_DECLARE_NON_COPYABLE (FakeArt)
};
