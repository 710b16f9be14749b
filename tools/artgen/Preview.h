#pragma once

#include "Layers.h"
#include <map>

// Previews for readers of the repository (not part of the bundle): the scene
// composed from the layers at their manifest places, and a contact sheet.
namespace artgen
{
using ImageSet = std::map<juce::String, juce::Image>; // layer name -> image at one density

// The six room states side by side, each with a different moment of playing.
juce::Image composeStates (const ImageSet& at1x);

// The drummer and kit at 3x in the middle state, mid-stroke.
juce::Image composeDetail (const ImageSet& at3x);

// The face overlays over "head35": wince and blink, at 2x.
juce::Image composeFaces (const ImageSet& at2x);

// Every layer at 1x on a checkerboard, the full frames at half size first.
juce::Image contactSheet (const ImageSet& at1x, const juce::StringArray& order);
} // namespace artgen
