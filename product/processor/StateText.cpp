#include "StateText.h"
#include "PluginProcessor.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
// The characters of juce::MemoryBlock::toBase64Encoding, in order of their six-bit values.
constexpr const char* table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

bool isTableCharacter (char c)
{
    return c != 0 && std::strchr (table, c) != nullptr;
}
} // namespace

bool readStateText (const char* text, size_t length, juce::MemoryBlock& state)
{
    if (text == nullptr)
        return false;
    length = (size_t) (std::find (text, text + length, 0) - text);

    // JUCE writes the count as an unsigned 32-bit number: at most ten digits.
    size_t i = 0;
    juce::uint64 count = 0;
    for (; i < length && i <= 10 && text[i] >= '0' && text[i] <= '9'; ++i)
        count = count * 10 + (juce::uint64) (text[i] - '0');
    if (i == 0 || i > 10 || i >= length || text[i] != '.' || count > (juce::uint64) std::numeric_limits<int>::max())
        return false;

    const char* body = text + i + 1;
    const size_t bodyLength = length - i - 1;
    if (! std::all_of (body, body + bodyLength, isTableCharacter))
        return false;

    // toBase64Encoding writes count * 8 / 6 + 3 characters; fewer than the count needs cannot hold it.
    const juce::uint64 bits = count * 8;
    if ((juce::uint64) bodyLength * 6 < bits || (juce::uint64) bodyLength > bits / 6 + 3)
        return false;

    juce::MemoryBlock decoded;
    if (! decoded.fromBase64Encoding (juce::String (text, length)) || decoded.getSize() != (size_t) count)
        return false;
    state.swapWith (decoded);
    return true;
}

bool isRestorableStateText (const char* text, size_t length)
{
    juce::MemoryBlock state;
    return readStateText (text, length, state) && isRestorableState (state.getData(), (int) state.getSize());
}

bool restoreFromStateText (juce::AudioProcessor& processor, const char* text, size_t length)
{
    juce::MemoryBlock state;
    if (! readStateText (text, length, state) || ! isRestorableState (state.getData(), (int) state.getSize()))
        return false;
    processor.setStateInformation (state.getData(), (int) state.getSize());
    return true;
}
