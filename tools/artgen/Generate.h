#pragma once

#include <juce_core/juce_core.h>
#include <map>

namespace artgen
{
// Every generated file by its path relative to the repository root.
using FileSet = std::map<juce::String, juce::MemoryBlock>;

// The resource names in bundle order: the product's files by file name, then
// the shared manifests and the logo.
juce::StringArray bundleFiles();

// Renders all layers at 1x, 2x and 3x, writes the manifests and the bundle's
// CMake list, and (when asked) the previews under docs/art.
FileSet generateAll (bool withPreviews);

bool writeAll (const FileSet& files, const juce::File& root, juce::String& error);
} // namespace artgen
