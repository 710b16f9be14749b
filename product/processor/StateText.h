#pragma once

// JUCE's memory-block text of a saved state, as the LV2 plug-in and the standalone program keep it: the
// byte count in decimal, a dot, then six bits per character from JUCE's own 64-character table
// (juce::MemoryBlock::toBase64Encoding). JUCE's reader allocates whatever the count says before it looks
// at the rest, so a damaged count ("-5.", "2000000000.") throws or asks for gigabytes; these read it only
// once the text has been checked.

#include <juce_audio_processors/juce_audio_processors.h>

// Decodes text (length bytes, or up to a zero byte) into state when it is such a text exactly: a count of
// plain digits, a body of table characters only, and a body as long as JUCE writes for that count. Nothing
// is allocated from a count the body cannot hold. False, state untouched, otherwise.
bool readStateText (const char* text, size_t length, juce::MemoryBlock& state);

// Whether the text decodes to a state the processor takes (isRestorableState).
bool isRestorableStateText (const char* text, size_t length);

// Restores processor from the text when it holds a state the processor takes; false, and nothing changed,
// otherwise.
bool restoreFromStateText (juce::AudioProcessor& processor, const char* text, size_t length);
