#pragma once

#include "FakeArt.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

// The scene's layers as flat colours, one colour per layer, each image the size of the layer's rectangle
// in the shipped manifest (times its density), with that manifest. Pixel probes then tell which layer
// landed where, without golden images.
class SceneArt
{
public:
    // densities: which of 1, 2 and 3 to store; without: layers to leave out ("panel" too).
    explicit SceneArt (std::initializer_list<int> densities = { 1 }, const juce::StringArray& without = {});

    zq::ArtSource source() { return art.source(); }
    FakeArt& fake() { return art; }

    // The colour a layer is drawn in.
    static juce::Colour colourOf (const juce::String& layer);
    // The manifest key that places a layer.
    static juce::String rectKeyOf (const juce::String& layer);
    // Every layer of the scene: the editor's own list, "panel" and "logo" last.
    static const juce::StringArray& layers();
    // The shipped "art.json".
    static juce::String manifestText();

private:
    FakeArt art;
};
