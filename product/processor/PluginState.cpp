// Saved state and the deferred hand-over of a restored part level to the audio side.
#include "PluginProcessor.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
const juce::Identifier partLevelDbId { "partLevelDb" };
const juce::Identifier partSecondsId { "partSeconds" };
constexpr double defaultPartLevelDb = -24.0;

bool clampRestoredLevel (double& levelDb, double& seconds)
{
    if (! std::isfinite (levelDb) || ! (seconds > 0.0))
        return false;
    levelDb = juce::jlimit (-80.0, 6.0, levelDb);
    seconds = juce::jmin (seconds, 10.0);
    return true;
}

// Only a whole, plain number counts: JUCE's own reading takes "abc" as 0 and "60x" as 60.
double readNumber (const juce::XmlElement& e, const juce::Identifier& name, double whenAbsent)
{
    if (! e.hasAttribute (name.toString()))
        return whenAbsent;
    const auto text = e.getStringAttribute (name.toString()).toStdString();
    double value = 0.0;
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
    const bool whole = error == std::errc() && end == text.data() + text.size() && ! text.empty();
    return whole && (std::isnormal (value) || value == 0.0) ? value : std::nan ("");
}

// The parameter tree a restore hands to JUCE: for each parameter the last child of the root whose "id"
// names it (the one JUCE itself would take), with its value when that is a number. Nothing else of the
// restored text is carried over, so attributes and children that Vusk does not read are gone by the next
// save (JUCE writes each attribute by a linear search, and a state with many of them made every save take
// a minute), and none of them is decoded (JUCE turns a "base64:" attribute into a block of the size its
// text claims). A parameter that no child names keeps its value, as under JUCE; a child without a usable
// value sets the default.
juce::ValueTree knownParameters (const juce::XmlElement& root, const juce::AudioProcessor& processor)
{
    juce::XmlElement known (VuskProcessor::stateType);
    for (auto* parameter : processor.getParameters())
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;
        const juce::XmlElement* named = nullptr;
        for (const auto* child : root.getChildIterator())
            if (child->getStringAttribute ("id") == ranged->paramID)
                named = child;
        if (named == nullptr)
            continue;

        auto* param = known.createNewChildElement ("PARAM");
        param->setAttribute ("id", ranged->paramID);
        const double value = readNumber (*named, "value", std::nan (""));
        if (std::isfinite (value))
            param->setAttribute ("value", value);
    }
    return juce::ValueTree::fromXml (known);
}
} // namespace

namespace
{
bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool startsName (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || (unsigned char) c >= 0x80;
}

bool isNameChar (char c)
{
    return startsName (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// JUCE's UTF-8 reader trusts a lead byte's count of continuation bytes and can step over the text's end.
bool isUtf8 (const char* text, size_t length)
{
    const auto* b = reinterpret_cast<const unsigned char*> (text);
    for (size_t i = 0; i < length;)
    {
        const unsigned char c = b[i];
        int more = 0;
        unsigned char low = 0x80, high = 0xbf;
        if (c < 0x80)
            more = 0;
        else if (c >= 0xc2 && c <= 0xdf)
            more = 1;
        else if (c >= 0xe0 && c <= 0xef)
        {
            more = 2;
            low = c == 0xe0 ? 0xa0 : 0x80;
            high = c == 0xed ? 0x9f : 0xbf;
        }
        else if (c >= 0xf0 && c <= 0xf4)
        {
            more = 3;
            low = c == 0xf0 ? 0x90 : 0x80;
            high = c == 0xf4 ? 0x8f : 0xbf;
        }
        else
            return false;

        if ((size_t) more >= length - i)
            return false;
        for (int k = 1; k <= more; ++k)
        {
            const unsigned char next = b[i + (size_t) k];
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xbf))
                return false;
        }
        i += (size_t) more + 1;
    }
    return true;
}

// The text from 'from' up to and including the first 'what', or 0 when the text ends first.
size_t skipPast (const char* text, size_t length, size_t from, const char* what)
{
    const size_t n = std::strlen (what);
    for (size_t i = from; i + n <= length; ++i)
        if (std::memcmp (text + i, what, n) == 0)
            return i + n;
    return 0;
}
} // namespace

bool isWholeXmlDocument (const char* text, size_t length, int maxNesting)
{
    // JUCE reads the text only up to a zero byte, which would cut it where this look does not.
    if (text == nullptr || maxNesting < 1 || std::memchr (text, 0, length) != nullptr || ! isUtf8 (text, length))
        return false;

    // The names of the open elements, for matching their closing tags.
    std::vector<std::pair<size_t, size_t>> open;
    open.reserve ((size_t) maxNesting);
    bool rootSeen = false;
    size_t i = 0;

    while (i < length)
    {
        const char c = text[i];
        if (c != '<')
        {
            // Outside the root only white space may stand.
            if (open.empty() && ! isSpace (c))
                return false;
            ++i;
            continue;
        }

        const char* rest = text + i;
        const size_t left = length - i;
        const auto startsWith = [&] (const char* s)
        { return left >= std::strlen (s) && std::memcmp (rest, s, std::strlen (s)) == 0; };

        if (startsWith ("<!--"))
        {
            i = skipPast (text, length, i + 4, "-->");
        }
        else if (startsWith ("<![CDATA["))
        {
            if (open.empty())
                return false;
            i = skipPast (text, length, i + 9, "]]>");
        }
        else if (startsWith ("<?"))
        {
            i = skipPast (text, length, i + 2, "?>");
        }
        else if (startsWith ("<!"))
        {
            // A document type, before the root only; its internal subset may hold '>' inside brackets.
            if (rootSeen || ! open.empty())
                return false;
            int brackets = 0;
            size_t j = i + 2;
            for (; j < length && text[j] != 0; ++j)
            {
                if (text[j] == '[')
                    ++brackets;
                else if (text[j] == ']')
                    --brackets;
                else if (text[j] == '>' && brackets <= 0)
                    break;
            }
            i = j < length && text[j] == '>' ? j + 1 : 0;
        }
        else if (startsWith ("</"))
        {
            size_t j = i + 2;
            while (j < length && isNameChar (text[j]))
                ++j;
            if (open.empty() || j - (i + 2) != open.back().second
                || std::memcmp (text + i + 2, text + open.back().first, open.back().second) != 0)
                return false;
            while (j < length && isSpace (text[j]))
                ++j;
            if (j >= length || text[j] != '>')
                return false;
            open.pop_back();
            rootSeen = open.empty();
            i = j + 1;
        }
        else
        {
            if (rootSeen || left < 2 || ! startsName (rest[1]))
                return false;
            const size_t nameStart = i + 1;
            size_t j = nameStart;
            while (j < length && isNameChar (text[j]))
                ++j;
            const size_t nameLength = j - nameStart;

            char quote = 0;
            for (; j < length && text[j] != 0; ++j)
            {
                if (quote != 0)
                {
                    if (text[j] == quote)
                        quote = 0;
                }
                else if (text[j] == '"' || text[j] == '\'')
                    quote = text[j];
                else if (text[j] == '<')
                    return false;
                else if (text[j] == '>')
                    break;
            }
            if (j >= length || text[j] != '>')
                return false;

            if (text[j - 1] != '/')
            {
                if ((int) open.size() >= maxNesting)
                    return false;
                open.emplace_back (nameStart, nameLength);
            }
            else if (open.empty())
            {
                rootSeen = true;
            }
            i = j + 1;
            continue;
        }

        if (i == 0)
            return false;
    }

    return rootSeen && open.empty();
}

void VuskProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto xml = apvts.copyState().createXml();
    if (xml == nullptr)
        return;

    double seconds = lastPartSeconds.load (std::memory_order_relaxed);
    double levelDb = lastPartLevelDb.load (std::memory_order_relaxed);

    // A restore that no block has taken yet is still the state the user expects saved.
    if (restorePending.load (std::memory_order_acquire))
    {
        double pendingLevel = pendingPartLevelDb.load (std::memory_order_relaxed);
        double pendingSeconds = pendingPartSeconds.load (std::memory_order_relaxed);
        if (clampRestoredLevel (pendingLevel, pendingSeconds))
        {
            levelDb = pendingLevel;
            seconds = pendingSeconds;
        }
    }

    if (seconds > 0.0)
    {
        xml->setAttribute (partLevelDbId, levelDb);
        xml->setAttribute (partSecondsId, seconds);
    }
    copyXmlToBinary (*xml, destData);
}

void VuskProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = readRestorableXml (data, sizeInBytes);
    if (xml == nullptr)
        return;

    const double seconds = readNumber (*xml, partSecondsId, 0.0);
    if (seconds > 0.0)
    {
        pendingPartLevelDb.store (readNumber (*xml, partLevelDbId, defaultPartLevelDb), std::memory_order_relaxed);
        pendingPartSeconds.store (seconds, std::memory_order_relaxed);
        restorePending.store (true, std::memory_order_release);
    }

    apvts.replaceState (knownParameters (*xml, *this));
}

std::unique_ptr<juce::XmlElement> readWholeXmlFromBinary (const void* data, int sizeInBytes)
{
    // JUCE reads a cut block as far as it goes, and a cut XML text can still parse as some element.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != 0x21324356)
        return nullptr;
    const auto textLength = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if ((juce::uint64) textLength > (juce::uint64) sizeInBytes - 8)
        return nullptr;

    // The parser recurses once per level, so a deep text would overflow the stack before it is refused.
    if (! isWholeXmlDocument (static_cast<const char*> (data) + 8, textLength, maxStateNesting))
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
}

std::unique_ptr<juce::XmlElement> readRestorableXml (const void* data, int sizeInBytes)
{
    auto xml = readWholeXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (VuskProcessor::stateType))
        return nullptr;
    return xml;
}

bool isRestorableState (const void* data, int sizeInBytes)
{
    return readRestorableXml (data, sizeInBytes) != nullptr;
}

void VuskProcessor::takeRestore()
{
    if (restorePending.exchange (false, std::memory_order_acq_rel))
        applyPendingRestore();
}

void VuskProcessor::applyPendingRestore()
{
    double levelDb = pendingPartLevelDb.load (std::memory_order_relaxed);
    double seconds = pendingPartSeconds.load (std::memory_order_relaxed);
    if (! clampRestoredLevel (levelDb, seconds))
        return;

    engine.applyRestoredLevel (levelDb, seconds);

    // Published at once, so a save before the next block keeps the restored level.
    lastPartLevelDb.store (engine.learnedLevelDb, std::memory_order_relaxed);
    lastPartSeconds.store (engine.learnedSeconds, std::memory_order_relaxed);
}
