#pragma once

#include <juce_core/juce_core.h>

namespace artgen
{
// Regenerates everything into `scratch`, compares it byte for byte with the
// files committed under `root` and checks the bundle's contract (PNG formats
// and sizes, manifest sizes and keys). Prints one line per failure and a
// summary; returns the process exit code.
int verify (const juce::File& root, const juce::File& scratch);
} // namespace artgen
