#pragma once

// The standalone program's settings file (~/.config/Vusk.settings), looked at before JUCE reads it. JUCE's
// parser recurses once per level, so a file nested deep enough ended every start on a stack overflow, and a
// file it cannot read was reset and overwritten without a word. Each problem is said once on the given
// stream, with what was reset and where the old file went.

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <ostream>

namespace standalone
{
// How deep a settings file may nest: Vusk writes four levels (the audio device's setup under a value).
constexpr int maxSettingsNesting = 32;

// The settings for the window to use. A file that is not a whole settings document (cut, another root,
// bytes that are not UTF-8 text, empty, nested too deep) is moved to "<name>.damaged" beside it first, and
// the settings start empty; when it cannot be moved the settings start empty and are never written over
// it, and saveProblemSaid is set. Values JUCE would take for XML that is not whole are removed, and an input
// mute other than the "0" or "1" Vusk writes is set to muted; the file is copied to "<name>.damaged" before
// such a change.
std::unique_ptr<juce::PropertiesFile> openSettings (const juce::PropertiesFile::Options& options, std::ostream& log,
                                                    bool& saveProblemSaid);

// Why the settings file cannot be written: a directory in its place, a folder that is not writable or
// cannot be made, a read-only file. Empty when nothing is seen to stand in the way.
juce::String whyNotWritable (const juce::File& settingsFile);

// Keeps a copy of the settings file as "<name>.damaged"; false, with the reason, when it cannot.
bool keepDamagedCopy (const juce::File& settingsFile, bool move, juce::String& where, juce::String& whyNot);
} // namespace standalone
