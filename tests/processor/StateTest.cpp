#include "ProcessorFixture.h"
#include "CrowdedState.h"
#include "SmallStack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include <pthread.h>

namespace
{
struct SavedLevel
{
    double levelDb, seconds;
};

juce::MemoryBlock save (VuskProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void load (VuskProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

juce::MemoryBlock stateWith (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}

std::optional<SavedLevel> savedLevel (VuskProcessor& p)
{
    const auto block = save (p);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    EXPECT_NE (xml, nullptr);
    if (xml == nullptr || ! xml->hasAttribute ("partSeconds"))
        return std::nullopt;
    return SavedLevel { xml->getDoubleAttribute ("partLevelDb"), xml->getDoubleAttribute ("partSeconds") };
}

float knob (VuskProcessor& p)
{
    return p.apvts.getRawParameterValue ("vusk")->load();
}

void processSilence (VuskProcessor& p, int numSamples = 512)
{
    juce::AudioBuffer<float> b (2, numSamples);
    b.clear();
    juce::MidiBuffer midi;
    p.processBlock (b, midi);
}
} // namespace

TEST (State, NewInstanceSavesTheParameterOnly)
{
    VuskProcessor p;
    const auto block = save (p);
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ (block.getSize(), 8u + length + 1u);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("STATE"));
    EXPECT_FALSE (xml->hasAttribute ("partLevelDb") || xml->hasAttribute ("partSeconds"));
    auto* param = xml->getChildByAttribute ("id", "vusk");
    ASSERT_NE (param, nullptr);
    EXPECT_EQ (param->getDoubleAttribute ("value"), 35.0);
}

TEST (State, RestoreProtocolTable)
{
    struct Case
    {
        const char* name;
        const char* xml;
        float expectKnob;
        std::optional<SavedLevel> expectLevel; // after a processed block
    };
    const Case cases[] = {
        { "level and seconds clamped low",
          R"(<STATE partLevelDb="-90" partSeconds="12"><PARAM id="vusk" value="60"/></STATE>)", 60.0f,
          SavedLevel { -80.0, 10.0 } },
        { "level clamped high", R"(<STATE partLevelDb="9" partSeconds="5"><PARAM id="vusk" value="60"/></STATE>)",
          60.0f, SavedLevel { 6.0, 5.0 } },
        { "zero seconds: parameter only",
          R"(<STATE partLevelDb="-30" partSeconds="0"><PARAM id="vusk" value="70"/></STATE>)", 70.0f, std::nullopt },
        { "negative seconds: parameter only",
          R"(<STATE partLevelDb="-30" partSeconds="-2"><PARAM id="vusk" value="70"/></STATE>)", 70.0f, std::nullopt },
        { "no level: -24 dB", R"(<STATE partSeconds="3"><PARAM id="vusk" value="20"/></STATE>)", 20.0f,
          SavedLevel { -24.0, 3.0 } },
        { "no attributes", R"(<STATE><PARAM id="vusk" value="20"/></STATE>)", 20.0f, std::nullopt },
        { "another root changes nothing",
          R"(<OTHER partLevelDb="-30" partSeconds="3"><PARAM id="vusk" value="90"/></OTHER>)", 35.0f, std::nullopt },
        { "non-finite knob keeps the default",
          R"(<STATE partLevelDb="-30" partSeconds="3"><PARAM id="vusk" value="nan"/></STATE>)", 35.0f,
          SavedLevel { -30.0, 3.0 } },
        { "infinite knob keeps the default", R"(<STATE><PARAM id="vusk" value="inf"/></STATE>)", 35.0f, std::nullopt },
        { "non-finite level is dropped",
          R"(<STATE partLevelDb="nan" partSeconds="3"><PARAM id="vusk" value="40"/></STATE>)", 40.0f, std::nullopt },
        { "knob out of range is clamped", R"(<STATE><PARAM id="vusk" value="250"/></STATE>)", 100.0f, std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = fixture::makeProcessor();
        load (*p, stateWith (c.xml));
        EXPECT_FLOAT_EQ (knob (*p), c.expectKnob);
        EXPECT_EQ (p->apvts.state.hasProperty ("partLevelDb") || p->apvts.state.hasProperty ("partSeconds"), false);
        processSilence (*p);
        const auto level = savedLevel (*p);
        ASSERT_EQ (level.has_value(), c.expectLevel.has_value());
        if (level)
        {
            EXPECT_DOUBLE_EQ (level->levelDb, c.expectLevel->levelDb);
            EXPECT_DOUBLE_EQ (level->seconds, c.expectLevel->seconds);
        }
    }
}

TEST (State, LaterRestoreWinsAndPreparationTakesIt)
{
    auto p = fixture::makeProcessor();
    load (*p, stateWith (R"(<STATE partLevelDb="-40" partSeconds="2"><PARAM id="vusk" value="35"/></STATE>)"));
    load (*p, stateWith (R"(<STATE partLevelDb="-12" partSeconds="4"><PARAM id="vusk" value="35"/></STATE>)"));
    p->prepareToPlay (44100.0, 256);
    const auto level = savedLevel (*p);
    ASSERT_TRUE (level.has_value());
    EXPECT_DOUBLE_EQ (level->levelDb, -12.0);
    EXPECT_DOUBLE_EQ (level->seconds, 4.0);
}

TEST (State, RestoreWhileBypassedWaitsForTheNextProcessedBlock)
{
    const auto restored =
        stateWith (R"(<STATE partLevelDb="-40" partSeconds="5"><PARAM id="vusk" value="50"/></STATE>)");
    auto run = [&] (bool restore, bool bypassFirst)
    {
        auto p = fixture::makeProcessor();
        if (restore)
            load (*p, restored);
        else
            fixture::setKnob (*p, 50.0f);
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> b (2, 256);
        if (bypassFirst)
        {
            fixture::fill (b, 0);
            p->processBlockBypassed (b, midi);
        }
        fixture::fill (b, 0);
        p->processBlock (b, midi);
        return juce::AudioBuffer<float> (b);
    };
    const auto bypassedThenProcessed = run (true, true), processed = run (true, false), unrestored = run (false, false);
    bool differsFromUnrestored = false;
    for (int i = 0; i < 256; ++i)
    {
        ASSERT_EQ (bypassedThenProcessed.getSample (0, i), processed.getSample (0, i));
        differsFromUnrestored |= processed.getSample (0, i) != unrestored.getSample (0, i);
    }
    EXPECT_TRUE (differsFromUnrestored); // the +12 dB trim of a -40 dB part is audible
}

TEST (State, SaveLoadSaveGivesIdenticalBytes)
{
    auto a = fixture::makeProcessor();
    fixture::setKnob (*a, 72.3f);
    juce::AudioBuffer<float> b (2, 512);
    juce::MidiBuffer midi;
    for (long start = 0; start < 48000; start += 512)
    {
        fixture::fill (b, start);
        a->processBlock (b, midi);
    }
    const auto first = save (*a);
    ASSERT_TRUE (savedLevel (*a).has_value());

    VuskProcessor fresh; // restored and saved again before any block has run
    load (fresh, first);
    EXPECT_EQ (save (fresh), first);

    fresh.prepareToPlay (48000.0, 512);
    EXPECT_EQ (save (fresh), first);
    processSilence (fresh);
    EXPECT_EQ (save (fresh), first);
}

TEST (State, DamagedBlocksChangeNothing)
{
    std::mt19937 random (7);
    auto noise = [&] (size_t size)
    {
        juce::MemoryBlock m (size);
        for (size_t i = 0; i < size; ++i)
            static_cast<uint8_t*> (m.getData())[i] = (uint8_t) random();
        return m;
    };
    auto valid = stateWith (R"(<STATE partLevelDb="-30" partSeconds="3"><PARAM id="vusk" value="80"/></STATE>)");
    juce::MemoryBlock headerOnly (valid.getData(), 8);
    juce::MemoryBlock lyingLength (valid);
    static_cast<uint8_t*> (lyingLength.getData())[7] = 0x7f; // claims a huge text

    const juce::MemoryBlock cases[] = {
        {}, noise (1), noise (64), noise (1 << 20), headerOnly, lyingLength, stateWith ("<OTHER/>")
    };
    for (const auto& block : cases)
    {
        auto p = fixture::makeProcessor();
        const auto before = save (*p);
        p->setStateInformation (block.getData(), (int) block.getSize());
        processSilence (*p);
        EXPECT_EQ (save (*p), before) << block.getSize();
    }
    auto p = fixture::makeProcessor();
    p->setStateInformation (nullptr, 0);
    SUCCEED();
}

TEST (State, EveryCutOfAStateIsRefusedWhole)
{
    // JUCE parses many cuts of the text into an element: "<STA/>", a "STATE" that carries the level but
    // not the knob, or the whole tree when only the closing tag is cut. None of them may change anything.
    const auto valid = stateWith (R"(<STATE partLevelDb="-30" partSeconds="3"><PARAM id="vusk" value="80"/></STATE>)");
    const auto textEnd = valid.getSize() - 1; // the zero byte after the text
    for (size_t length = 0; length < textEnd; ++length)
    {
        SCOPED_TRACE (length);
        EXPECT_EQ (readWholeXmlFromBinary (valid.getData(), (int) length), nullptr);
        auto p = fixture::makeProcessor();
        const auto before = save (*p);
        p->setStateInformation (valid.getData(), (int) length);
        processSilence (*p);
        EXPECT_EQ (save (*p), before);
    }

    // Without its zero byte the text is still whole.
    auto p = fixture::makeProcessor();
    p->setStateInformation (valid.getData(), (int) textEnd);
    EXPECT_FLOAT_EQ (knob (*p), 80.0f);
}

TEST (State, AttributeTextsThatAreNotWholeNumbersActLikeNan)
{
    // Each text in each numeric attribute must give exactly what "nan" there gives: the knob keeps its
    // default, the level restore is dropped, and the text is never saved again.
    const char* const texts[] = { "", "abc", "1e-320", "1e400", "60x", "0x10", " 60", "+60", "-30dB", "inf" };
    const auto stateOf = [] (const juce::String& level, const juce::String& seconds, const juce::String& value)
    {
        return stateWith ("<STATE partLevelDb=\"" + level + "\" partSeconds=\"" + seconds
                          + "\"><PARAM id=\"vusk\" value=\"" + value + "\"/></STATE>");
    };
    const auto after = [] (const juce::MemoryBlock& state)
    {
        auto p = fixture::makeProcessor();
        load (*p, state);
        const float restoredKnob = knob (*p);
        processSilence (*p);
        return std::make_pair (restoredKnob, save (*p));
    };

    for (const auto* text : texts)
    {
        SCOPED_TRACE (juce::String ("\"") + text + "\"");
        const auto [valueKnob, valueSaved] = after (stateOf ("-30", "3", text));
        EXPECT_FLOAT_EQ (valueKnob, 35.0f);
        EXPECT_EQ (valueSaved, after (stateOf ("-30", "3", "nan")).second);

        const auto [levelKnob, levelSaved] = after (stateOf (text, "3", "60"));
        EXPECT_FLOAT_EQ (levelKnob, 60.0f);
        EXPECT_EQ (levelSaved, after (stateOf ("nan", "3", "60")).second);

        const auto [secondsKnob, secondsSaved] = after (stateOf ("-30", text, "60"));
        EXPECT_FLOAT_EQ (secondsKnob, 60.0f);
        EXPECT_EQ (secondsSaved, after (stateOf ("-30", "nan", "60")).second);
    }

    // Whole numbers in other spellings still count.
    const auto [knobValue, saved] = after (stateOf ("-3.0e1", "3.000", "6e1"));
    EXPECT_FLOAT_EQ (knobValue, 60.0f);
    EXPECT_EQ (saved, after (stateOf ("-30", "3", "60")).second);
}

TEST (State, ConcurrentSaveRestoreAndMetersWhileProcessing)
{
    // Run under ThreadSanitizer (VUSK_TSAN) this shows the threads share nothing unguarded.
    auto p = fixture::makeProcessor();
    const auto stateA = stateWith (R"(<STATE partLevelDb="-30" partSeconds="3"><PARAM id="vusk" value="80"/></STATE>)");
    const auto stateB = stateWith (R"(<STATE partLevelDb="-18" partSeconds="9"><PARAM id="vusk" value="20"/></STATE>)");
    std::atomic<bool> running { true };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> b (2, 256);
            juce::MidiBuffer midi;
            long position = 0;
            while (running.load())
            {
                fixture::fill (b, position);
                if ((position / 256) % 7 == 3)
                    p->processBlockBypassed (b, midi);
                else
                    p->processBlock (b, midi);
                position += 256;
            }
        });
    std::thread meters (
        [&]
        {
            int lastSeen = 0;
            while (running.load())
            {
                const int counter = p->blockCounter.load();
                if (counter != lastSeen)
                {
                    lastSeen = counter;
                    EXPECT_GE (p->grPeakDb.exchange (0.0f), 0.0f);
                    EXPECT_GE (p->bandLowPeak.exchange (0.0f), 0.0f);
                    p->bandMidPeak.exchange (0.0f);
                    p->bandHighPeak.exchange (0.0f);
                }
                std::this_thread::yield();
            }
        });

    for (int i = 0; i < 300; ++i)
    {
        load (*p, i % 2 == 0 ? stateA : stateB);
        const auto saved = save (*p);
        ASSERT_GT (saved.getSize(), 8u);
    }
    running.store (false);
    audio.join();
    meters.join();
}

namespace
{
juce::MemoryBlock binaryOf (const std::string& text, juce::uint32 lengthField)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) lengthField);
    out.write (text.data(), text.size());
    out.writeByte (0);
    return block;
}

std::string nested (int levels, const std::string& inner = {})
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "<a>";
    text += inner;
    for (int i = 0; i < levels; ++i)
        text += "</a>";
    return text;
}
} // namespace

TEST (State, WholeDocumentShapes)
{
    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const struct
    {
        const char* name;
        std::string text;
        bool whole;
    } cases[] = {
        { "a saved state", header + R"(<STATE partLevelDb="-30" partSeconds="3"><PARAM id="vusk" value="80"/></STATE>)",
          true },
        { "empty root", "<STATE/>", true },
        { "white space, a comment and a processing instruction around the root",
          " \n<!-- x --><?p?>\t<STATE/>\n<!-- y -->\r\n", true },
        { "quotes holding markup characters", R"(<STATE a="x/>" b='<!--'><PARAM c=">"/></STATE>)", true },
        { "CDATA and text inside the root", "<STATE>a > b<![CDATA[</STATE><x>]]></STATE>", true },
        { "a document type with an internal subset", "<!DOCTYPE STATE [<!ENTITY e \"x\">]><STATE/>", true },
        { "nested as deep as allowed", nested (maxStateNesting), true },
        { "one level deeper than allowed", nested (maxStateNesting + 1), false },
        { "30,000 levels", nested (30000), false },
        { "nothing", "", false },
        { "white space only", "  \n", false },
        { "the header only", header, false },
        { "cut right after the root's name", header + "<STATE", false },
        { "cut inside an attribute", header + R"(<STATE partLevelDb="-3)", false },
        { "cut before the root's end", header + R"(<STATE><PARAM id="vusk" value="80"/>)", false },
        { "cut inside the closing tag", header + R"(<STATE><PARAM id="vusk" value="80"/></STA)", false },
        { "closing tag of another element", "<STATE><PARAM></STATE></PARAM>", false },
        { "a closing tag too many", "<STATE></STATE></STATE>", false },
        { "two roots", "<STATE/><STATE/>", false },
        { "text after the root", "<STATE/>junk", false },
        { "text before the root", "junk<STATE/>", false },
        { "an open comment", "<STATE><!-- x </STATE>", false },
        { "an open CDATA section", "<STATE><![CDATA[ x </STATE>", false },
        { "CDATA outside the root", "<![CDATA[x]]><STATE/>", false },
        { "an open quote", R"(<STATE a="x></STATE>)", false },
        { "a tag that is not a name", "<STATE>< x/></STATE>", false },
        { "a zero byte inside", std::string ("<STATE>\0</STATE>", 16), false },
        { "a zero byte inside a comment", std::string ("<STATE><!--\0--></STATE>", 23), false },
        { "UTF-8 in names, values and text", "<STATE \xc3\xa9='\xe2\x82\xac'>\xf0\x9f\x98\x80</STATE>", true },
        { "a byte that is not UTF-8", "<STAT\xfc/>", false },
        { "a lead byte without its continuation", "<STATE a='\xc3'/>", false },
        { "a lead byte at the end", "<STATE/>\xe2\x82", false },
        { "an overlong encoding", "<STATE a='\xc0\xaf'/>", false },
        { "a surrogate", "<STATE a='\xed\xa0\x80'/>", false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (isWholeXmlDocument (c.text.data(), c.text.size(), maxStateNesting), c.whole) << c.name;
        if (c.whole && c.text.back() == '>')
        {
            EXPECT_FALSE (isWholeXmlDocument (c.text.data(), c.text.size() - 1, maxStateNesting))
                << c.name << ", last character cut";
        }
    }
    EXPECT_FALSE (isWholeXmlDocument (nullptr, 0, maxStateNesting));
}

TEST (State, CutTextsWithAMatchingLengthFieldChangeNothing)
{
    // An edited length field makes the block look whole; the text itself is what was cut.
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             R"(<STATE partLevelDb="-30" partSeconds="3"><PARAM id="vusk" value="80"/></STATE>)";
    const size_t cuts[] = { text.find ("<STATE") + 6, text.find ("partSeconds"), text.find ("</STATE>"),
                            text.size() - 1 };
    for (const auto cut : cuts)
    {
        SCOPED_TRACE (text.substr (0, cut));
        const auto block = binaryOf (text.substr (0, cut), (juce::uint32) cut);
        auto p = fixture::makeProcessor();
        fixture::setKnob (*p, 60.0f);
        const auto before = save (*p);
        EXPECT_FALSE (isRestorableState (block.getData(), (int) block.getSize()));
        load (*p, block);
        EXPECT_FLOAT_EQ (knob (*p), 60.0f);
        processSilence (*p);
        EXPECT_EQ (save (*p), before);
    }

    const auto whole = binaryOf (text, (juce::uint32) text.size());
    EXPECT_TRUE (isRestorableState (whole.getData(), (int) whole.getSize()));
    const auto otherRoot = binaryOf ("<OTHER/>", 8);
    EXPECT_FALSE (isRestorableState (otherRoot.getData(), (int) otherRoot.getSize()));
}

TEST (State, DeeplyNestedStatesAreRefusedOnASmallStack)
{
    const auto deep = nested (30000, R"(<PARAM id="vusk" value="90"/>)");
    const juce::MemoryBlock blocks[] = { binaryOf ("<STATE>" + deep + "</STATE>", (juce::uint32) deep.size() + 15),
                                         binaryOf (deep, (juce::uint32) deep.size()) };
    for (const auto& block : blocks)
    {
        auto p = fixture::makeProcessor();
        fixture::setKnob (*p, 60.0f);
        const auto before = save (*p);
        onSmallStack (256 * 1024, [&] { load (*p, block); });
        EXPECT_FLOAT_EQ (knob (*p), 60.0f);
        EXPECT_EQ (save (*p), before);
    }
}

TEST (State, AZeroByteInsideTheTextIsRefused)
{
    // JUCE's parser reads the text only up to the zero byte, so it would take a cut text for the whole.
    const std::string texts[] = { std::string ("<STATE a='&#x\0'><PARAM id=\"vusk\" value=\"90\"/></STATE>", 53),
                                  std::string ("<STATE><!--\0--><PARAM id=\"vusk\" value=\"90\"/></STATE>", 52) };
    for (const auto& text : texts)
    {
        const auto block = binaryOf (text, (juce::uint32) text.size());
        auto p = fixture::makeProcessor();
        fixture::setKnob (*p, 60.0f);
        const auto before = save (*p);
        load (*p, block);
        EXPECT_FLOAT_EQ (knob (*p), 60.0f);
        EXPECT_EQ (save (*p), before);
    }
}

namespace
{
// The XML text of a save, as the block carries it.
std::string savedXml (VuskProcessor& p)
{
    const auto block = save (p);
    const auto* bytes = static_cast<const char*> (block.getData());
    if (block.getSize() < 8 || juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)
        return {};
    return std::string (bytes + 8, juce::ByteOrder::littleEndianInt (bytes + 4));
}
} // namespace

TEST (State, WellFormedStatesLoadAndSaveAsTheyAlwaysHave)
{
    // States as this and earlier versions wrote them, and odd shapes JUCE itself takes. The knob and the
    // saved text are what they were before the restore kept only what Vusk reads; only a second "PARAM"
    // of the knob is no longer saved back.
    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    const std::string level = R"( partLevelDb="-30.0" partSeconds="3.0")";
    const struct
    {
        const char* name;
        std::string xml;
        float knob;
        std::string saved; // before any block has run
    } cases[] = {
        { "this version's state", header + "<STATE" + level + R"(><PARAM id="vusk" value="72.3"/></STATE>)", 72.3f,
          header + "<STATE" + level + R"(><PARAM id="vusk" value="72.3"/></STATE>)" },
        { "an early state: no header, whole-number value", R"(<STATE><PARAM id="vusk" value="80"/></STATE>)", 80.0f,
          header + R"(<STATE><PARAM id="vusk" value="80.0"/></STATE>)" },
        { "seconds without a level", R"(<STATE partSeconds="2"><PARAM id="vusk" value="20"/></STATE>)", 20.0f,
          header + R"(<STATE partLevelDb="-24.0" partSeconds="2.0"><PARAM id="vusk" value="20.0"/></STATE>)" },
        { "a knob beyond the range", R"(<STATE><PARAM id="vusk" value="250"/></STATE>)", 100.0f,
          header + R"(<STATE><PARAM id="vusk" value="100.0"/></STATE>)" },
        { "a knob between steps", R"(<STATE><PARAM id="vusk" value="41.26"/></STATE>)", 41.3f,
          header + R"(<STATE><PARAM id="vusk" value="41.29999923706055"/></STATE>)" },
        { "no value: the default", R"(<STATE><PARAM id="vusk"/></STATE>)", 35.0f,
          header + R"(<STATE><PARAM id="vusk" value="35.0"/></STATE>)" },
        { "no knob: the default, as JUCE gives it", "<STATE/>", 35.0f,
          header + R"(<STATE><PARAM id="vusk" value="35.0"/></STATE>)" },
        { "two knobs: the last one, saved once",
          R"(<STATE><PARAM id="vusk" value="20"/><PARAM id="vusk" value="90"/></STATE>)", 90.0f,
          header + R"(<STATE><PARAM id="vusk" value="90.0"/></STATE>)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VuskProcessor p;
        fixture::setKnob (p, 60.0f);
        load (p, stateWith (c.xml));
        EXPECT_FLOAT_EQ (knob (p), c.knob);
        EXPECT_EQ (savedXml (p), c.saved);
    }
}

TEST (State, ACrowdedStateKeepsOnlyWhatVuskReads)
{
    const auto crowded = stateWith (crowdedStateXml (100000));
    const auto plain =
        stateWith (R"(<STATE partLevelDb="-30.0" partSeconds="3.0"><PARAM id="vusk" value="80.0"/></STATE>)");

    VuskProcessor p;
    const auto loadStart = juce::Time::getMillisecondCounterHiRes();
    load (p, crowded);
    const auto saveStart = juce::Time::getMillisecondCounterHiRes();
    const auto saved = save (p);
    const auto saveEnd = juce::Time::getMillisecondCounterHiRes();
    std::cout << "100,000 attributes: load " << juce::roundToInt (saveStart - loadStart) << " ms, save "
              << juce::roundToInt (saveEnd - saveStart) << " ms" << std::endl;

    EXPECT_FLOAT_EQ (knob (p), 80.0f);
    VuskProcessor reference;
    load (reference, plain);
    EXPECT_EQ (saved, save (reference)) << savedXml (p).substr (0, 300);
    EXPECT_EQ (p.apvts.state.getNumProperties(), 0);
    ASSERT_EQ (p.apvts.state.getNumChildren(), 1);
    EXPECT_EQ (p.apvts.state.getChild (0).getNumProperties(), 2);

    // The learned level is restored from it as from the plain state.
    p.prepareToPlay (48000.0, 512);
    reference.prepareToPlay (48000.0, 512);
    processSilence (p);
    processSilence (reference);
    EXPECT_EQ (save (p), save (reference));
}

TEST (State, AKnobThatIsNotANumberIsNeverKept)
{
    // Finite values map and snap exactly as JUCE's own range would.
    const auto range = VuskProcessor::knobRange();
    const juce::NormalisableRange<float> juceRange (0.0f, 100.0f, 0.1f, 1.0f);
    std::mt19937 random (29);
    std::uniform_real_distribution<float> anywhere (-50.0f, 150.0f);
    std::vector<float> values { 0.0f,
                                -0.0f,
                                0.05f,
                                0.04999f,
                                35.0f,
                                99.95f,
                                100.0f,
                                1e30f,
                                -1e30f,
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::denorm_min() };
    for (int i = 0; i < 100000; ++i)
        values.push_back (anywhere (random));
    for (const float v : values)
    {
        ASSERT_EQ (range.snapToLegalValue (v), juceRange.snapToLegalValue (v)) << v;
        ASSERT_EQ (range.convertTo0to1 (v), juceRange.convertTo0to1 (v)) << v;
        const float proportion = (v + 50.0f) / 200.0f;
        ASSERT_EQ (range.convertFrom0to1 (proportion), juceRange.convertFrom0to1 (proportion)) << proportion;
    }
    EXPECT_EQ (range.snapToLegalValue (std::nanf ("")), 35.0f);
    EXPECT_EQ (range.interval, juceRange.interval);
    EXPECT_EQ (range.skew, juceRange.skew);

    // A NaN set through the parameter, by any caller, leaves a finite knob, a finite slider and a saved
    // state without "nan".
    for (const float before : { 60.0f, 35.0f, 0.0f })
    {
        SCOPED_TRACE (before);
        auto p = fixture::makeProcessor();
        juce::Slider slider;
        juce::SliderParameterAttachment attachment (*p->apvts.getParameter ("vusk"), slider, nullptr);
        fixture::setKnob (*p, before);
        p->apvts.getParameter ("vusk")->setValueNotifyingHost (std::nanf (""));
        EXPECT_EQ (knob (*p), 35.0f);
        EXPECT_EQ (slider.getValue(), 35.0);
        EXPECT_EQ (slider.getValueObject().getValue(), juce::var (35.0));
        processSilence (*p);
        EXPECT_EQ (savedXml (*p).find ("nan"), std::string::npos) << savedXml (*p);
        EXPECT_NE (savedXml (*p).find (R"(value="35.0")"), std::string::npos) << savedXml (*p);
    }
}
