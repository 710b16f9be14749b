#pragma once

#include <juce_core/juce_core.h>

namespace zq
{

// Splits a bundle resource name such as "room1001x_png" into its layer ("room100"), pixel
// density (1) and lower-case extension ("png"). Returns false when the name has no usable
// "_" or the layer name comes out empty; `ext` may already be written in the latter case.
bool splitResourceName (const juce::String& resourceName, juce::String& base, int& scale, juce::String& ext);

// Looks up a resource's input file name through a bundle's generated lookup. The generated
// function compares the name with strcmp, so a null name would crash it: this refuses null
// names and null lookups instead and returns null.
using OriginalFilenameLookup = const char* (*) (const char* name);
const char* originalFilename (OriginalFilenameLookup lookup, const char* resourceName);

} // namespace zq
