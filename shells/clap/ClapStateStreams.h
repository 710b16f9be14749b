#pragma once

#include <juce_core/juce_core.h>

#include <clap/stream.h>

namespace clapshell
{

// Writes all of data to the host's stream; false if the stream fails or stops taking bytes.
bool writeWholly (const clap_ostream_t*, const juce::MemoryBlock& data);

// Reads the host's stream to its end into data; false on a stream error or past maxBytes.
bool readWholly (const clap_istream_t*, juce::MemoryBlock& data, size_t maxBytes);

} // namespace clapshell
