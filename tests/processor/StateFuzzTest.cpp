// Damaged states in both forms the shells keep them: the raw block (CLAP) and JUCE's memory-block text (LV2,
// standalone). Seeded random byte counts, text bodies, nesting and cuts with matching length fields; a
// refused state must leave the processor as it was. Meant to run under AddressSanitizer (VUSK_ASAN) too.
// VUSK_STATE_FUZZ_CASES sets the number of cases (5,000 by default), VUSK_STATE_FUZZ_SEED the seed.

#include "ProcessorFixture.h"
#include "StateText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

namespace
{
using Bytes = std::string;
constexpr const char* table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

long fromEnvironment (const char* name, long fallback)
{
    const char* text = std::getenv (name);
    return text != nullptr && *text != 0 ? std::strtol (text, nullptr, 10) : fallback;
}

Bytes binaryOf (const Bytes& text, juce::uint32 lengthField)
{
    Bytes b = "VC2!";
    for (int shift = 0; shift < 32; shift += 8)
        b += (char) (lengthField >> shift);
    return b + text + '\0';
}

Bytes textOf (const Bytes& bytes)
{
    return juce::MemoryBlock (bytes.data(), bytes.size()).toBase64Encoding().toStdString();
}

class Generator
{
public:
    explicit Generator (unsigned seed) : random (seed) {}

    int below (int n) { return n > 1 ? std::uniform_int_distribution<int> (0, n - 1) (random) : 0; }
    bool chance (int percent) { return below (100) < percent; }

    // Some XML: a saved state, or random elements nested up to `maxDepth`, with attributes, comments,
    // CDATA, text and now and then markup characters where they do not belong.
    Bytes xml (int maxDepth)
    {
        Bytes x = chance (80) ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?> " : "";
        if (chance (30))
            return x + R"(<STATE partLevelDb="-30" partSeconds="3"><PARAM id="vusk" value="80"/></STATE>)";
        element (x, chance (70) ? "STATE" : name(), 0, maxDepth);
        return x;
    }

    Bytes name()
    {
        static const char* const names[] = { "STATE", "PARAM", "a", "OTHER", "x:y", "_", "é" };
        return names[below (7)];
    }

    void element (Bytes& x, const Bytes& tag, int depth, int maxDepth)
    {
        x += "<" + tag;
        for (int i = below (3); i > 0; --i)
        {
            static const char* const attributes[] = { R"( id="vusk")",           R"( value="35")", R"( value="nan")",
                                                      R"( partSeconds="1e400")", R"( q='>/<')",    R"( a="&amp;")" };
            x += attributes[below (6)];
        }
        if (depth >= maxDepth || chance (25))
        {
            x += "/>";
            return;
        }
        x += ">";
        for (int i = below (4); i > 0; --i)
        {
            switch (below (5))
            {
                case 0: x += "<!-- c -->"; break;
                case 1: x += "<![CDATA[</STATE>]]>"; break;
                case 2: x += "text &lt; > "; break;
                default: element (x, name(), depth + 1, maxDepth); break;
            }
        }
        x += "</" + tag + ">";
    }

    // A valid or nearly valid XML text, sometimes nested far too deep, sometimes cut.
    Bytes xmlText()
    {
        Bytes x;
        if (chance (5))
        {
            const int levels = chance (50) ? 30000 : maxStateNesting + below (5) - 2;
            x = "<STATE>";
            for (int i = 0; i < levels; ++i)
                x += "<a>";
            for (int i = 0; i < levels; ++i)
                x += "</a>";
            x += "</STATE>";
        }
        else
        {
            x = xml (below (6));
        }
        if (chance (30) && ! x.empty())
            x.resize ((size_t) below ((int) x.size()));
        if (chance (10) && ! x.empty())
            x[(size_t) below ((int) x.size())] = (char) below (256);
        return x;
    }

    juce::uint32 lengthField (size_t textLength)
    {
        switch (below (8))
        {
            case 0: return 0xffffffffu; // -1
            case 1: return 0xfffffffbu; // -5
            case 2: return 2000000000u;
            case 3: return (juce::uint32) random();
            case 4: return (juce::uint32) textLength + (juce::uint32) below (5) - 2;
            default: return (juce::uint32) textLength; // matches, cut or not
        }
    }

    Bytes block()
    {
        const auto text = xmlText();
        auto b = binaryOf (text, lengthField (text.size()));
        if (chance (20))
            b.resize ((size_t) below ((int) b.size() + 1));
        if (chance (10) && ! b.empty())
            b[(size_t) below ((int) b.size())] ^= (char) (1 << below (8));
        return b;
    }

    // The memory-block text of a block, its count and body edited now and then.
    Bytes stateText()
    {
        auto text = textOf (block());
        const auto dot = text.find ('.');
        auto count = text.substr (0, dot);
        auto body = text.substr (dot + 1);

        switch (below (10))
        {
            case 0: count = "-5"; break;
            case 1: count = "-1"; break;
            case 2: count = "2000000000"; break;
            case 3: count = std::to_string ((long) random() % 100000 - 1000); break;
            case 4: count = std::to_string (std::stol (count) + below (9) - 4); break;
            case 5: count = "+" + count; break;
            case 6: count = "0" + count; break;
            default: break;
        }
        for (int i = chance (30) ? below (4) + 1 : 0; i > 0 && ! body.empty(); --i)
        {
            const auto at = (size_t) below ((int) body.size());
            switch (below (4))
            {
                case 0: body[at] = table[below (64)]; break;
                case 1: body[at] = (char) below (256); break;
                case 2: body.erase (at, 1); break;
                default: body.insert (at, 1, table[below (64)]); break;
            }
        }
        if (chance (15))
            body.resize ((size_t) below ((int) body.size() + 1));
        text = (chance (3) ? Bytes() : count + (chance (97) ? "." : "")) + body;
        if (chance (10))
            text += '\0';
        return text;
    }

private:
    std::mt19937 random;
};

juce::MemoryBlock save (VuskProcessor& p)
{
    juce::MemoryBlock b;
    p.getStateInformation (b);
    return b;
}
} // namespace

TEST (StateFuzz, DamagedBlocksAndTextsAreRefusedOrTakenWhole)
{
    const long cases = fromEnvironment ("VUSK_STATE_FUZZ_CASES", 5000);
    const auto seed = (unsigned) fromEnvironment ("VUSK_STATE_FUZZ_SEED", 16);
    Generator generate (seed);
    auto p = fixture::makeProcessor();
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    long taken = 0;

    for (long i = 0; i < cases; ++i)
    {
        SCOPED_TRACE ("case " + std::to_string (i) + ", seed " + std::to_string (seed));
        const bool asText = generate.chance (50);
        const auto before = save (*p);

        bool restorable;
        if (asText)
        {
            const auto text = generate.stateText();
            juce::MemoryBlock decoded;
            if (readStateText (text.data(), text.size(), decoded))
            {
                // Nothing was allocated that the text cannot hold.
                ASSERT_LE (decoded.getSize() * 8, text.size() * 6);
            }
            restorable = restoreFromStateText (*p, text.data(), text.size());
            ASSERT_EQ (restorable, isRestorableStateText (text.data(), text.size()));
        }
        else
        {
            const auto block = generate.block();
            restorable = isRestorableState (block.data(), (int) block.size());
            p->setStateInformation (block.data(), (int) block.size());
        }

        if (! restorable)
        {
            ASSERT_EQ (save (*p), before);
        }
        taken += restorable ? 1 : 0;

        if (i % 16 == 0)
        {
            buffer.clear();
            p->processBlock (buffer, midi);
        }
    }
    std::cout << "[ state fuzz ] " << cases << " cases, seed " << seed << ", " << taken << " taken" << std::endl;
    EXPECT_GT (taken, 0) << "no case was whole: the generator tests only the refusals";
}
