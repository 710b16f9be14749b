// The memory-block text the LV2 plug-in and the standalone program keep the state in.

#include "ProcessorFixture.h"
#include "StateText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
juce::MemoryBlock savedState (float knobValue)
{
    auto p = fixture::makeProcessor();
    fixture::setKnob (*p, knobValue);
    juce::MemoryBlock block;
    p->getStateInformation (block);
    return block;
}

std::string textOf (const juce::MemoryBlock& block)
{
    return block.toBase64Encoding().toStdString();
}

float knob (VuskProcessor& p)
{
    return p.apvts.getRawParameterValue ("vusk")->load();
}
} // namespace

TEST (StateText, ReadsWhatJuceWritesAndNothingElse)
{
    const auto state = savedState (80.0f);
    const auto good = textOf (state);
    const auto dot = good.find ('.');
    const auto body = good.substr (dot + 1);
    const auto count = std::to_string (state.getSize());

    std::string badCharacter = good;
    badCharacter[dot + 5] = '@'; // JUCE's reader takes it as a zero

    const struct
    {
        const char* name;
        std::string text;
        bool readable;
    } cases[] = {
        { "as JUCE writes it", good, true },
        { "with the zero byte a host keeps after it", good + std::string (1, '\0') + "junk", true },
        { "an empty block", "0...", true },
        { "count -5", "-5." + body, false },
        { "count -1", "-1." + body, false },
        { "count 2000000000", "2000000000." + body, false },
        { "count 2000000000, nothing after the dot", "2000000000.", false },
        { "count larger than 32 bits", "99999999999." + body, false },
        { "count one too large", std::to_string (state.getSize() + 1) + "." + body, false },
        { "count edited down to match a cut", std::to_string (state.getSize() / 2) + "." + body, false },
        { "body cut", count + "." + body.substr (0, body.size() / 2), false },
        { "count with a sign", "+" + count + "." + body, false },
        { "count with a space", " " + count + "." + body, false },
        { "count that is not a number", "abc." + body, false },
        { "no count", "." + body, false },
        { "no dot", count, false },
        { "a character outside JUCE's table", badCharacter, false },
        { "a line break inside", good.substr (0, dot + 9) + "\n" + good.substr (dot + 9), false },
        { "empty", "", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryBlock read ("x", 1);
        EXPECT_EQ (readStateText (c.text.data(), c.text.size(), read), c.readable);
        if (c.readable)
        {
            EXPECT_EQ (read, c.name == std::string ("an empty block") ? juce::MemoryBlock() : state);
        }
        else
        {
            EXPECT_EQ (read, juce::MemoryBlock ("x", 1)) << "refused, yet changed";
        }
    }
    juce::MemoryBlock read;
    EXPECT_FALSE (readStateText (nullptr, 10, read));
}

TEST (StateText, RestoresOnlyStatesTheProcessorTakes)
{
    const auto good = textOf (savedState (80.0f));

    juce::MemoryBlock otherRoot;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OTHER"), otherRoot);
    auto cut = savedState (80.0f);
    cut.setSize (cut.getSize() / 2);

    const struct
    {
        const char* name;
        std::string text;
        bool restores;
    } cases[] = { { "a saved state", good, true },
                  { "another root", textOf (otherRoot), false },
                  { "a cut block in a whole text", textOf (cut), false },
                  { "a damaged count", "-5." + good.substr (good.find ('.') + 1), false },
                  { "random text", "Vusk", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = fixture::makeProcessor();
        fixture::setKnob (*p, 20.0f);
        EXPECT_EQ (isRestorableStateText (c.text.data(), c.text.size()), c.restores);
        EXPECT_EQ (restoreFromStateText (*p, c.text.data(), c.text.size()), c.restores);
        EXPECT_FLOAT_EQ (knob (*p), c.restores ? 80.0f : 20.0f);
    }
}
