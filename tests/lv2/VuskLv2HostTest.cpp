// Vusk's LV2 bundle as a plain lilv host sees it: what its TTL declares, what the binary needs to start,
// and what comes out of its ports.

#include "Lv2Fixture.h"
#include "Lv2Host.h"
#include "Lv2StateAccess.h"
#include "CrowdedState.h"

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <limits>
#include <cmath>
#include <functional>
#include <random>
#include <regex>
#include <string>

using namespace lv2state;

namespace
{
const std::string knobUri = vuskUri + ":vusk";
constexpr int latency = 6;

struct Rendered
{
    std::vector<float> left, right;
};

double rms (const std::vector<float>& x, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) std::max<size_t> (1, x.size() - from));
}

bool allFinite (const std::vector<float>& x)
{
    return std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); });
}

class VuskLv2 : public Lv2Fixture
{
protected:
    // Runs the whole signal through the instance in blocks whose lengths `nextBlock` picks; `beforeBlock`
    // may change controls or queue messages at a block's start sample.
    static Rendered render (
        lv2host::Instance& inst, const lv2host::StereoSignal& in,
        const std::function<int()>& nextBlock = [] { return maxBlock; },
        const std::function<void (size_t)>& beforeBlock = [] (size_t) {})
    {
        Rendered out { std::vector<float> (in.left.size()), std::vector<float> (in.left.size()) };
        for (size_t pos = 0; pos < in.left.size();)
        {
            const auto n = (size_t) std::min<size_t> ((size_t) nextBlock(), in.left.size() - pos);
            beforeBlock (pos);
            std::copy_n (in.left.data() + pos, n, inst.input (0));
            std::copy_n (in.right.data() + pos, n, inst.input (1));
            inst.run ((uint32_t) n);
            std::copy_n (inst.output (0), n, out.left.data() + pos);
            std::copy_n (inst.output (1), n, out.right.data() + pos);
            pos += n;
        }
        return out;
    }
};

// ---------------------------------------------------------------------------------------------------------
TEST_F (VuskLv2, TtlDeclaresPortsAndTheKnobParameter)
{
    LilvWorld* w = world->get();
    const auto get = [&] (const std::string& subject, const char* predicate) -> std::string
    {
        const auto s = world->uri (subject.c_str());
        const auto p = world->uri (predicate);
        LilvNode* value = lilv_world_get (w, s, p, nullptr);
        std::string text = value != nullptr ? lilv_node_as_string (value) : "";
        lilv_node_free (value);
        return text;
    };

    LilvNode* name = lilv_plugin_get_name (plugin);
    EXPECT_STREQ (lilv_node_as_string (name), "Vusk");
    lilv_node_free (name);

    // The knob: a float parameter a host can write with patch:Set.
    EXPECT_EQ (get (knobUri, "http://www.w3.org/2000/01/rdf-schema#label"), "Vusk");
    EXPECT_EQ (get (knobUri, "http://www.w3.org/2000/01/rdf-schema#range"), LV2_ATOM__Float);
    EXPECT_EQ (std::stod (get (knobUri, LV2_CORE__default)), 35.0);
    EXPECT_EQ (std::stod (get (knobUri, LV2_CORE__minimum)), 0.0);
    EXPECT_EQ (std::stod (get (knobUri, LV2_CORE__maximum)), 100.0);
    EXPECT_EQ (get (vuskUri, LV2_PATCH__writable), knobUri);

    // The binary refuses to start without these, so the TTL must ask for them.
    LilvNodes* required = lilv_plugin_get_required_features (plugin);
    for (const char* f : { LV2_URID__map, LV2_OPTIONS__options, LV2_BUF_SIZE__boundedBlockLength })
        EXPECT_TRUE (lilv_nodes_contains (required, world->uri (f))) << f;
    lilv_nodes_free (required);

    auto inst = instantiate();
    int audioIn = 0, audioOut = 0, controlAtomIn = 0;
    std::string latencySymbol, enabledSymbol;
    for (const auto& p : inst->allPorts())
    {
        audioIn += p.kind == lv2host::Instance::PortKind::audioIn;
        audioOut += p.kind == lv2host::Instance::PortKind::audioOut;
        controlAtomIn += p.kind == lv2host::Instance::PortKind::atomIn && p.designation == LV2_CORE__control;
        if (p.kind == lv2host::Instance::PortKind::controlOut && p.designation == LV2_CORE__latency)
            latencySymbol = p.symbol;
        if (p.kind == lv2host::Instance::PortKind::controlIn && p.designation == LV2_CORE__enabled)
            enabledSymbol = p.symbol;
    }
    EXPECT_EQ (audioIn, 2);
    EXPECT_EQ (audioOut, 2);
    EXPECT_EQ (controlAtomIn, 1);
    EXPECT_EQ (latencySymbol, "latency");
    EXPECT_EQ (enabledSymbol, "enabled");
    EXPECT_EQ (inst->control ("enabled"), 1.0f) << "a host that leaves the port alone must get processing";

    LilvNode* latencyName = lilv_new_string (w, "latency");
    const LilvPort* latencyPort = lilv_plugin_get_port_by_symbol (plugin, latencyName);
    lilv_node_free (latencyName);
    ASSERT_NE (latencyPort, nullptr);
    EXPECT_TRUE (lilv_port_has_property (plugin, latencyPort, world->uri (LV2_CORE__reportsLatency)));
}

// JUCE lists one preset per program; Vusk's only program has no name, and a blank entry in a host's preset
// menu would only blank its title. Every preset the bundle offers must have a name.
TEST_F (VuskLv2, BundleOffersNoNamelessPreset)
{
    LilvWorld* w = world->get();
    const auto presetClass = world->uri (LV2_PRESETS__Preset);
    const auto label = world->uri ("http://www.w3.org/2000/01/rdf-schema#label");
    LilvNodes* presets = lilv_plugin_get_related (plugin, presetClass);
    int count = 0;
    LILV_FOREACH (nodes, i, presets)
    {
        const LilvNode* preset = lilv_nodes_get (presets, i);
        ++count;
        lilv_world_load_resource (w, preset);
        LilvNode* name = lilv_world_get (w, preset, label, nullptr);
        const std::string text = name != nullptr ? lilv_node_as_string (name) : "";
        EXPECT_FALSE (text.empty()) << lilv_node_as_uri (preset) << " has no name";
        lilv_node_free (name);
    }
    lilv_nodes_free (presets);
    EXPECT_EQ (count, 0) << "Vusk has no named program, so it has no preset to offer";
}

TEST_F (VuskLv2, RefusesToStartWithoutARequiredFeature)
{
    for (const char* missing : { LV2_URID__map, LV2_OPTIONS__options, LV2_BUF_SIZE__boundedBlockLength })
    {
        const auto list = features->without (missing);
        LilvInstance* inst = lilv_plugin_instantiate (plugin, sampleRate, list.data());
        EXPECT_EQ (inst, nullptr) << "started without " << missing;
        if (inst != nullptr)
            lilv_instance_free (inst);
    }
}

// ---------------------------------------------------------------------------------------------------------
TEST_F (VuskLv2, PatchSetTurnsTheKnobAndLatencyPortReportsSix)
{
    const auto drums = lv2host::makeDrumRoom (2.0, sampleRate, 7);
    const size_t lastSecond = drums.left.size() - (size_t) sampleRate;

    const auto renderAt = [&] (float knob, bool send)
    {
        auto inst = instantiate();
        if (send)
        {
            EXPECT_TRUE (inst->queuePatchSet (knobUri.c_str(), knob));
        }
        auto out = render (*inst, drums);
        EXPECT_EQ (inst->control ("latency"), (float) latency);
        return out;
    };
    const auto soft = renderAt (0.0f, true);
    const auto hard = renderAt (100.0f, true);
    const auto atDefault = renderAt (35.0f, false);
    const auto setTo35 = renderAt (35.0f, true);

    for (const auto* r : { &soft, &hard, &atDefault, &setTo35 })
    {
        EXPECT_TRUE (allFinite (r->left));
        EXPECT_TRUE (allFinite (r->right));
        EXPECT_GT (rms (r->left, lastSecond), 1e-3) << "the plug-in went silent";
    }

    // Setting the default by message changes nothing; the knob's ends sound clearly different.
    EXPECT_EQ (atDefault.left, setTo35.left);
    EXPECT_EQ (atDefault.right, setTo35.right);

    // Makeup keeps the loudness near equal over the knob's travel, so compare waveforms, not levels: the
    // difference of the two outputs must be a sizeable part of either.
    for (const auto side : { &Rendered::left, &Rendered::right })
    {
        const auto& a = soft.*side;
        const auto& b = hard.*side;
        std::vector<float> difference (a.size());
        for (size_t i = 0; i < a.size(); ++i)
            difference[i] = a[i] - b[i];
        const double differenceDb = 20.0 * std::log10 (rms (difference, lastSecond) / rms (a, lastSecond));
        EXPECT_GT (differenceDb, -20.0) << "knob 0 and knob 100 give nearly the same output";
    }
}

TEST_F (VuskLv2, EnabledPortAtZeroPassesInputDelayedBySix)
{
    const auto drums = lv2host::makeDrumRoom (0.1, sampleRate, 11);

    // Bypassed from the first block: six zeros, then the input.
    {
        auto inst = instantiate();
        ASSERT_TRUE (inst->setDesignated (LV2_CORE__enabled, 0.0f));
        const auto out = render (*inst, drums);
        for (size_t i = 0; i < out.left.size(); ++i)
        {
            const float expectLeft = i < (size_t) latency ? 0.0f : drums.left[i - latency];
            const float expectRight = i < (size_t) latency ? 0.0f : drums.right[i - latency];
            ASSERT_EQ (out.left[i], expectLeft) << "sample " << i;
            ASSERT_EQ (out.right[i], expectRight) << "sample " << i;
        }
        EXPECT_EQ (inst->control ("latency"), (float) latency);
    }

    // Switched off mid-stream: the dry path continues the input without a gap or a repeat.
    {
        auto inst = instantiate();
        const size_t switchAt = 3 * maxBlock;
        const auto out = render (
            *inst, drums, [] { return maxBlock; },
            [&] (size_t pos) { inst->setControl ("enabled", pos >= switchAt ? 0.0f : 1.0f); });
        for (size_t i = switchAt; i < out.left.size(); ++i)
        {
            ASSERT_EQ (out.left[i], drums.left[i - latency]) << "sample " << i;
            ASSERT_EQ (out.right[i], drums.right[i - latency]) << "sample " << i;
        }
    }
}

TEST_F (VuskLv2, OutputDoesNotDependOnTheHostsBlockLengths)
{
    // boundedBlockLength lets a host run any length up to the maximum, zero included.
    const auto drums = lv2host::makeDrumRoom (1.0, sampleRate, 3);
    auto fixed = instantiate();
    const auto reference = render (*fixed, drums);

    std::mt19937 rng (5);
    std::uniform_int_distribution<int> lengths (0, maxBlock);
    auto varied = instantiate();
    const auto out = render (*varied, drums, [&] { return lengths (rng); });

    EXPECT_TRUE (allFinite (out.left));
    EXPECT_TRUE (allFinite (out.right));
    EXPECT_EQ (out.left, reference.left);
    EXPECT_EQ (out.right, reference.right);
}

// ---------------------------------------------------------------------------------------------------------
void restoreState (const lv2host::Instance& inst, lv2host::UridMap& urids, const SavedState& saved)
{
    ASSERT_NE (stateInterface (inst), nullptr);
    EXPECT_EQ (restoreFrom (inst, urids, saved), LV2_STATE_SUCCESS);
}

TEST_F (VuskLv2, StateTextRoundTripsThroughTheStateInterface)
{
    const auto drums = lv2host::makeDrumRoom (1.5, sampleRate, 9);

    auto original = instantiate();
    ASSERT_TRUE (original->queuePatchSet (knobUri.c_str(), 80.0f));
    render (*original, drums); // long enough for the level learner to have something to save
    const auto saved = saveState (*original, *urids);

    EXPECT_EQ (saved.stores, 1);
    EXPECT_EQ (saved.key, vuskUri + ":StateString");
    EXPECT_EQ (saved.type, urids->map (LV2_ATOM__String));
    EXPECT_TRUE (saved.flags & LV2_STATE_IS_POD);
    // JUCE's memory-block text: the byte count, a dot, six bits per character.
    EXPECT_TRUE (std::regex_match (saved.text, std::regex ("[0-9]+\\.[.0-9A-Za-z+]+"))) << saved.text;

    // A fresh instance takes the whole state: saving it again, before any audio, gives the same text, knob
    // and learned level included.
    auto copy = instantiate();
    restoreState (*copy, *urids, saved);
    EXPECT_EQ (saveState (*copy, *urids).text, saved.text);

    auto fresh = instantiate();
    EXPECT_NE (saveState (*fresh, *urids).text, saved.text);

    // The restored copy runs the knob at 80, not the default: its output departs from a fresh instance's.
    const auto tail = lv2host::makeDrumRoom (0.5, sampleRate, 13);
    const auto fromCopy = render (*copy, tail);
    const auto fromFresh = render (*fresh, tail);
    EXPECT_TRUE (allFinite (fromCopy.left));
    EXPECT_NE (fromCopy.left, fromFresh.left);
}
} // namespace

TEST_F (VuskLv2, DamagedStateTextsAreRefusedAndChangeNothing)
{
    auto source = instantiate();
    ASSERT_TRUE (source->queuePatchSet (knobUri.c_str(), 80.0f));
    render (*source, lv2host::makeDrumRoom (0.2, sampleRate, 5));
    const auto good = saveState (*source, *urids).text;
    const auto body = good.substr (good.find ('.') + 1);

    std::string deep = "<STATE>";
    for (int i = 0; i < 30000; ++i)
        deep += "<a>";
    for (int i = 0; i < 30000; ++i)
        deep += "</a>";
    deep += "</STATE>";

    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        { "count -5", "-5." + body },
        { "count -1", "-1." },
        { "count 2000000000", "2000000000." + body },
        { "count one too large", std::to_string (std::stoul (good) + 1) + "." + body },
        { "body cut", good.substr (0, good.size() / 2) },
        { "not a state text", "Vusk" },
        { "another root", blockText (binaryXml ("<OTHER/>")) },
        { "cut XML with a matching length field", blockText (binaryXml ("<?xml version=\"1.0\"?> <STATE")) },
        { "30,000 levels", blockText (binaryXml (deep)) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto target = instantiate();
        ASSERT_TRUE (target->queuePatchSet (knobUri.c_str(), 20.0f));
        render (*target, lv2host::makeDrumRoom (0.05, sampleRate, 6));
        const auto before = saveState (*target, *urids).text;
        EXPECT_NE (restoreText (*target, *urids, c.text), LV2_STATE_SUCCESS);
        EXPECT_EQ (saveState (*target, *urids).text, before);
    }

    auto target = instantiate();
    EXPECT_EQ (restoreText (*target, *urids, good), LV2_STATE_SUCCESS);
    EXPECT_EQ (saveState (*target, *urids).text, good);

    // The same encoding of a whole state of our own making is taken: the refusals above are the contents'.
    const auto made = blockText (
        binaryXml (R"(<?xml version="1.0" encoding="UTF-8"?> <STATE><PARAM id="vusk" value="90.0"/></STATE>)"));
    EXPECT_EQ (restoreText (*target, *urids, made), LV2_STATE_SUCCESS);
    EXPECT_NE (saveState (*target, *urids).text.find ("."), std::string::npos);
    EXPECT_NE (saveState (*target, *urids).text, good);
}

TEST_F (VuskLv2, LilvRestoresAnEditedSessionStateWithoutAborting)
{
    // A host session whose saved Turtle was edited: the count of the state text set to -5.
    auto inst = instantiate();
    ASSERT_TRUE (inst->queuePatchSet (knobUri.c_str(), 64.0f));
    render (*inst, lv2host::makeDrumRoom (0.05, sampleRate, 7));
    const auto before = saveState (*inst, *urids).text;

    const auto noValue = [] (const char*, void*, uint32_t* size, uint32_t* type) -> const void*
    {
        *size = 0;
        *type = 0;
        return nullptr;
    };
    LilvState* state = lilv_state_new_from_instance (plugin, inst->get(), &urids->mapFeatureData, nullptr, nullptr,
                                                     nullptr, nullptr, noValue, nullptr, 0, features->all());
    ASSERT_NE (state, nullptr);
    char* turtle = lilv_state_to_string (world->get(), &urids->mapFeatureData, &urids->unmapFeatureData, state,
                                         "urn:vusk:test-state", nullptr);
    lilv_state_free (state);
    ASSERT_NE (turtle, nullptr);
    std::string edited = turtle;
    lilv_free (turtle);

    const auto count = std::to_string (before.size() > 0 ? std::stoul (before) : 0) + ".";
    const auto at = edited.find ("\"" + count);
    ASSERT_NE (at, std::string::npos) << edited;
    edited.replace (at + 1, count.size(), "-5.");

    LilvState* damaged = lilv_state_new_from_string (world->get(), &urids->mapFeatureData, edited.c_str());
    ASSERT_NE (damaged, nullptr);
    lilv_state_restore (damaged, inst->get(), nullptr, nullptr, 0, features->all());
    lilv_state_free (damaged);

    EXPECT_EQ (saveState (*inst, *urids).text, before);
    render (*inst, lv2host::makeDrumRoom (0.05, sampleRate, 8));
}

TEST_F (VuskLv2, PatchSetValuesThatAreNotFiniteAreDropped)
{
    // A host's NaN or infinity leaves the knob where it was; huge finite values are clamped as before.
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float sent;
        const char* knobAfter;
    } cases[] = { { std::nanf (""), "60.0" }, { -std::nanf (""), "60.0" }, { inf, "60.0" },
                  { -inf, "60.0" },           { 1e30f, "100.0" },          { -1e30f, "0.0" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sent);
        auto inst = instantiate();
        ASSERT_TRUE (inst->queuePatchSet (knobUri.c_str(), 60.0f));
        render (*inst, lv2host::makeDrumRoom (0.02, sampleRate, 3));
        ASSERT_TRUE (inst->queuePatchSet (knobUri.c_str(), c.sent));
        const auto out = render (*inst, lv2host::makeDrumRoom (0.05, sampleRate, 4));
        EXPECT_TRUE (allFinite (out.left));
        const auto saved = saveState (*inst, *urids).text;
        EXPECT_EQ (savedKnob (saved), c.knobAfter);
        EXPECT_EQ (stateXml (saved).find ("nan"), std::string::npos) << stateXml (saved);
        EXPECT_EQ (stateXml (saved).find ("inf"), std::string::npos) << stateXml (saved);
    }
}

TEST_F (VuskLv2, AProgramKeyNeitherHidesTheStateTextNorPassesForARestore)
{
    const auto stateAt80 = blockText (
        binaryXml (R"(<?xml version="1.0" encoding="UTF-8"?> <STATE><PARAM id="vusk" value="80.0"/></STATE>)"));
    const auto program = [&] (int32_t index)
    {
        return Entry { programKey, std::string (reinterpret_cast<const char*> (&index), sizeof (index)),
                       urids->map (LV2_ATOM__Int) };
    };
    const auto text = textEntry (*urids, stateAt80);
    const auto damaged = textEntry (*urids, "-5." + stateAt80.substr (stateAt80.find ('.') + 1));
    const Entry notText { stateKey, stateAt80 + '\0', urids->map (LV2_ATOM__Chunk) };

    const struct
    {
        const char* name;
        std::vector<Entry> entries;
        bool restored;
        const char* knobAfter;
    } cases[] = {
        { "program 0 and a state", { program (0), text }, true, "80.0" },
        { "program 99 and a state", { program (99), text }, true, "80.0" },
        { "program -1 and a state", { program (-1), text }, true, "80.0" },
        { "a state alone", { text }, true, "80.0" },
        { "program 0 alone: Vusk's one program", { program (0) }, true, "20.0" },
        { "program 99 alone", { program (99) }, false, "20.0" },
        { "program -1 alone", { program (-1) }, false, "20.0" },
        { "program 0 and a damaged state", { program (0), damaged }, false, "20.0" },
        { "program 99 and a state that is not text", { program (99), notText }, false, "20.0" },
        { "nothing", {}, false, "20.0" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto inst = instantiate();
        ASSERT_TRUE (inst->queuePatchSet (knobUri.c_str(), 20.0f));
        render (*inst, lv2host::makeDrumRoom (0.02, sampleRate, 5));
        const auto status = restoreEntries (*inst, *urids, c.entries);
        EXPECT_EQ (status == LV2_STATE_SUCCESS, c.restored) << status;
        EXPECT_EQ (savedKnob (saveState (*inst, *urids).text), c.knobAfter);
    }
}

TEST_F (VuskLv2, ACrowdedStateLoadsAndSavesWithoutWhatVuskDoesNotRead)
{
    const auto crowded = blockText (binaryXml (crowdedStateXml (100000)));
    auto inst = instantiate();
    const auto loadStart = std::chrono::steady_clock::now();
    EXPECT_EQ (restoreText (*inst, *urids, crowded), LV2_STATE_SUCCESS);
    const auto saveStart = std::chrono::steady_clock::now();
    const auto saved = saveState (*inst, *urids).text;
    const auto saveEnd = std::chrono::steady_clock::now();
    const auto ms = [] (auto d) { return (long) std::chrono::duration_cast<std::chrono::milliseconds> (d).count(); };
    std::cout << "LV2, 100,000 attributes: restore " << ms (saveStart - loadStart) << " ms, save "
              << ms (saveEnd - saveStart) << " ms" << std::endl;

    EXPECT_EQ (savedKnob (saved), "80.0");
    const auto xml = stateXml (saved);
    EXPECT_EQ (xml.find ("unknown"), std::string::npos) << xml.substr (0, 300);
    EXPECT_EQ (xml.find ("EXTRA"), std::string::npos) << xml;
    EXPECT_NE (xml.find (R"(<STATE partLevelDb="-30.0" partSeconds="3.0"><PARAM id="vusk" value="80.0"/></STATE>)"),
               std::string::npos)
        << xml;
}
