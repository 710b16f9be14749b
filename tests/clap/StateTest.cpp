// Saving and loading the state through CLAP streams.

#include "ClapTestHost.h"
#include "CrowdedState.h"
#include "SmallStack.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <functional>
#include <random>
#include <string>

#include <pthread.h>

using namespace clapt;

namespace
{
uint32_t readLE32 (const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t) b[at] | ((uint32_t) b[at + 1] << 8) | ((uint32_t) b[at + 2] << 16) | ((uint32_t) b[at + 3] << 24);
}

// The bytes hold JUCE's binary XML: magic, length, the XML text, a zero byte.
std::string xmlOf (const std::vector<uint8_t>& bytes)
{
    EXPECT_GE (bytes.size(), 9u);
    if (bytes.size() < 9)
        return {};
    EXPECT_EQ (readLE32 (bytes, 0), 0x21324356u);
    const uint32_t length = readLE32 (bytes, 4);
    EXPECT_EQ ((size_t) length + 9, bytes.size());
    EXPECT_EQ (bytes.back(), 0);
    return std::string (bytes.begin() + 8,
                        bytes.begin() + 8 + (std::ptrdiff_t) std::min<size_t> (length, bytes.size() - 8));
}

void setKnob (const Plugin& plugin, double value)
{
    InputEvents in;
    in.addParamValue (0, knobParamId(), value);
    plugin.params().flush (plugin.get(), in.get(), discardingOutput());
}

double knob (const Plugin& plugin)
{
    double v = -1.0;
    EXPECT_TRUE (plugin.params().get_value (plugin.get(), knobParamId(), &v));
    return v;
}

void processSeconds (const Plugin& plugin, double seconds)
{
    DrumSignal signal (48000.0);
    ASSERT_TRUE (plugin->activate (plugin.get(), 48000.0, 1, 1024));
    for (int b = 0; b < (int) (seconds * 48000.0 / 1024.0); ++b)
    {
        AudioBlock block (2, 1024, true);
        for (uint32_t i = 0; i < 1024; ++i)
        {
            block.input (0)[i] = signal.next (0);
            block.input (1)[i] = signal.next (1);
        }
        auto p = block.makeProcess (emptyInput(), discardingOutput());
        ASSERT_EQ (plugin->process (plugin.get(), &p), CLAP_PROCESS_CONTINUE);
    }
    plugin->deactivate (plugin.get());
}

bool load (const Plugin& plugin, std::vector<uint8_t> bytes, int64_t perCall = -1, bool failAtEnd = false)
{
    ReadStream in (std::move (bytes), perCall, failAtEnd);
    return plugin.state().load (plugin.get(), in.get());
}

// JUCE's binary XML around text, its length field matching the text.
std::vector<uint8_t> binaryXml (const std::string& text)
{
    std::vector<uint8_t> bytes { 0x56, 0x43, 0x32, 0x21 };
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back ((uint8_t) (text.size() >> shift));
    bytes.insert (bytes.end(), text.begin(), text.end());
    bytes.push_back (0);
    return bytes;
}
} // namespace

using ClapState = OnePlugin;

TEST_F (ClapState, FreshStateIsTheParameterTreeInJuceBinaryXml)
{

    const auto xml = xmlOf (saveState (plugin));
    EXPECT_EQ (xml.rfind ("<?xml", 0), 0u) << xml;
    EXPECT_NE (xml.find ("<STATE"), std::string::npos) << xml;
    EXPECT_NE (xml.find ("<PARAM id=\"vusk\" value=\"35.0\"/>"), std::string::npos) << xml;
    EXPECT_EQ (xml.find ("partLevelDb"), std::string::npos) << "a level that nothing has learned yet";
}

TEST_F (ClapState, SaveLoadSaveGivesTheSameBytes)
{

    const struct
    {
        const char* name;
        double knob;
        double seconds; // of audio processed before saving
        bool activateTarget;
    } cases[] = { { "default knob, nothing learned", 35.0, 0.0, false },
                  { "moved knob", 77.3, 0.0, false },
                  { "learned level, target inactive", 12.0, 2.0, false },
                  { "learned level, target active", 100.0, 2.0, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Plugin source (scope, host);
        setKnob (source, c.knob);
        if (c.seconds > 0.0)
            processSeconds (source, c.seconds);
        const auto saved = saveState (source);
        if (c.seconds > 0.0)
        {
            EXPECT_NE (xmlOf (saved).find ("partLevelDb"), std::string::npos);
        }

        Plugin target (scope, host);
        ASSERT_TRUE (load (target, saved));
        EXPECT_NEAR (knob (target), c.knob, 1.0e-4);

        if (c.activateTarget)
        {
            ASSERT_TRUE (target->activate (target.get(), 44100.0, 1, 256));
            target->deactivate (target.get());
        }
        EXPECT_EQ (saveState (target), saved);
    }
    EXPECT_EQ (host.flushRequests, 0) << "a restored value was reported to the host as an edit";
}

TEST_F (ClapState, StreamsThatMoveAFewBytesAtATime)
{
    Plugin source (scope, host), target (scope, host);
    setKnob (source, 64.2);

    WriteStream trickle (5);
    ASSERT_TRUE (source.state().save (source.get(), trickle.get()));
    EXPECT_EQ (trickle.bytes, saveState (source));

    ASSERT_TRUE (load (target, trickle.bytes, 3));
    EXPECT_NEAR (knob (target), 64.2, 1.0e-4);

    WriteStream broken (-1, true);
    EXPECT_FALSE (source.state().save (source.get(), broken.get()));
}

TEST_F (ClapState, BadBlobsAreRefusedAndChangeNothing)
{
    setKnob (plugin, 42.0);
    const auto before = saveState (plugin);

    std::mt19937 random (7);
    std::vector<uint8_t> megabyte (1 << 20);
    for (auto& b : megabyte)
        b = (uint8_t) random();

    auto truncated = before;
    truncated.resize (truncated.size() / 2);

    auto wrongMagic = before;
    wrongMagic[0] ^= 0xff;

    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool failAtEnd;
    } cases[] = { { "empty", {}, false },
                  { "1 MB of random bytes", megabyte, false },
                  { "cut in half", truncated, false },
                  { "wrong magic", wrongMagic, false },
                  { "stream error after the data", before, true } };

    for (const auto& c : cases)
    {
        EXPECT_FALSE (load (plugin, c.bytes, -1, c.failAtEnd)) << c.name;
        EXPECT_EQ (saveState (plugin), before) << c.name;
    }

    EXPECT_FALSE (plugin.state().load (plugin.get(), nullptr));
    EXPECT_FALSE (plugin.state().save (plugin.get(), nullptr));
}

TEST_F (ClapState, CutStatesAreRefusedAtEveryLengthAndChangeNothing)
{
    // The state the host lost the end of holds a learned level and a moved knob, so a partial restore of
    // either would show in the saved bytes.
    Plugin source (scope, host);
    setKnob (source, 81.0);
    processSeconds (source, 1.0);
    const auto whole = saveState (source);
    ASSERT_NE (xmlOf (whole).find ("partLevelDb"), std::string::npos);

    const auto before = saveState (plugin);
    const size_t textEnd = whole.size() - 1; // the zero byte after the text
    for (size_t length = 1; length < textEnd; ++length)
    {
        EXPECT_FALSE (load (plugin, std::vector<uint8_t> (whole.begin(), whole.begin() + (long) length))) << length;
        ASSERT_EQ (saveState (plugin), before) << length;
    }

    // Without its zero byte the text is still whole.
    EXPECT_TRUE (load (plugin, std::vector<uint8_t> (whole.begin(), whole.begin() + (long) textEnd)));
    EXPECT_NEAR (knob (plugin), 81.0, 1.0e-4);
}

TEST_F (ClapState, AWholeStateOfAnotherKindIsRefusedAndChangesNothing)
{
    setKnob (plugin, 42.0);
    const auto before = saveState (plugin);

    EXPECT_FALSE (load (
        plugin,
        binaryXml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OTHER><PARAM id=\"vusk\" value=\"90\"/></OTHER>")));
    EXPECT_EQ (saveState (plugin), before);
}

TEST_F (ClapState, CutTextsWithAMatchingLengthFieldAreRefused)
{
    setKnob (plugin, 42.0);
    const auto before = saveState (plugin);

    // The length field was edited to match the cut, so only the text shows it.
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<STATE partLevelDb=\"-30\" partSeconds=\"3\"><PARAM id=\"vusk\" value=\"80\"/></STATE>";
    for (const auto cut : { text.find ("<STATE") + 6, text.find ("</STATE>"), text.size() - 1 })
    {
        EXPECT_FALSE (load (plugin, binaryXml (text.substr (0, cut)))) << text.substr (0, cut);
        EXPECT_EQ (saveState (plugin), before);
    }
    EXPECT_TRUE (load (plugin, binaryXml (text)));
    EXPECT_NEAR (knob (plugin), 80.0, 1.0e-4);
}

TEST_F (ClapState, DeeplyNestedStatesAreRefusedOnASmallStack)
{
    setKnob (plugin, 42.0);
    const auto before = saveState (plugin);

    std::string deep = "<STATE>";
    for (int i = 0; i < 30000; ++i)
        deep += "<a>";
    deep += "<PARAM id=\"vusk\" value=\"90\"/>";
    for (int i = 0; i < 30000; ++i)
        deep += "</a>";
    deep += "</STATE>";

    bool loaded = true;
    onSmallStack (256 * 1024, [&] { loaded = load (plugin, binaryXml (deep)); });
    EXPECT_FALSE (loaded);
    EXPECT_EQ (saveState (plugin), before);
}

TEST_F (ClapState, AHostLoadedStateLeavesTheHostsProjectClean)
{
    // qtractor counts a rescan after its own load, a dirty mark or a value event as an edit, and then asks
    // to save a project that was only opened.
    Plugin source (scope, host);
    setKnob (source, 77.0);
    processSeconds (source, 1.0);
    const auto saved = saveState (source);

    for (const bool active : { false, true })
    {
        SCOPED_TRACE (active ? "active" : "inactive");
        TestHost projectHost;
        Plugin target (scope, projectHost);
        if (active)
        {
            ASSERT_TRUE (target->activate (target.get(), 48000.0, 1, 256));
        }

        ASSERT_TRUE (load (target, saved));
        EXPECT_NEAR (knob (target), 77.0, 1.0e-4);

        OutputEvents flushed, processed;
        target.params().flush (target.get(), emptyInput(), flushed.get());
        if (active)
        {
            AudioBlock block (2, 256, true);
            auto p = block.makeProcess (emptyInput(), processed.get());
            ASSERT_EQ (target->process (target.get(), &p), CLAP_PROCESS_CONTINUE);
            target->deactivate (target.get());
        }
        EXPECT_EQ (projectHost.paramRescans, 0);
        EXPECT_EQ (projectHost.dirtyMarks, 0);
        EXPECT_EQ (projectHost.flushRequests, 0);
        EXPECT_TRUE (flushed.events.empty());
        EXPECT_TRUE (processed.events.empty());
    }
}

TEST_F (ClapState, ACrowdedStateLoadsAndSavesWithoutWhatVuskDoesNotRead)
{
    const auto loadStart = std::chrono::steady_clock::now();
    ASSERT_TRUE (load (plugin, binaryXml (crowdedStateXml (100000))));
    const auto saveStart = std::chrono::steady_clock::now();
    const auto xml = xmlOf (saveState (plugin));
    const auto saveEnd = std::chrono::steady_clock::now();
    const auto ms = [] (auto d) { return (long) std::chrono::duration_cast<std::chrono::milliseconds> (d).count(); };
    std::cout << "CLAP, 100,000 attributes: load " << ms (saveStart - loadStart) << " ms, save "
              << ms (saveEnd - saveStart) << " ms" << std::endl;

    EXPECT_DOUBLE_EQ (knob (plugin), 80.0);
    EXPECT_EQ (xml.find ("unknown"), std::string::npos) << xml.substr (0, 300);
    EXPECT_EQ (xml.find ("EXTRA"), std::string::npos) << xml;
    EXPECT_NE (xml.find (R"(<STATE partLevelDb="-30.0" partSeconds="3.0"><PARAM id="vusk" value="80.0"/></STATE>)"),
               std::string::npos)
        << xml;
}
