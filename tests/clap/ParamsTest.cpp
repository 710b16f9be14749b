// The knob as a CLAP parameter: its info, values, texts, and events in process and flush.

#include "ClapTestHost.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace clapt;

namespace
{
double valueOf (const Plugin& plugin)
{
    double v = -1.0;
    EXPECT_TRUE (plugin.params().get_value (plugin.get(), knobParamId(), &v));
    return v;
}

void flushValue (const Plugin& plugin, double value)
{
    InputEvents in;
    in.addParamValue (0, knobParamId(), value);
    plugin.params().flush (plugin.get(), in.get(), discardingOutput());
}

// Runs one stereo block of the drum signal with the given events; returns channel 0 of the output.
std::vector<float> processBlock (const Plugin& plugin, DrumSignal& signal, uint32_t frames, const InputEvents& events)
{
    AudioBlock block (2, frames, false);
    for (uint32_t i = 0; i < frames; ++i)
    {
        block.input (0)[i] = signal.next (0);
        block.input (1)[i] = signal.next (1);
    }
    auto p = block.makeProcess (events.get(), discardingOutput());
    EXPECT_EQ (plugin->process (plugin.get(), &p), CLAP_PROCESS_CONTINUE);
    return { block.output (0), block.output (0) + frames };
}
} // namespace

using ClapParams = OnePlugin;

TEST_F (ClapParams, OneKnobWithItsRangeDefaultAndHashedId)
{
    const auto& params = plugin.params();

    ASSERT_EQ (params.count (plugin.get()), 1u);
    clap_param_info_t info {};
    ASSERT_TRUE (params.get_info (plugin.get(), 0, &info));
    EXPECT_EQ (info.id, knobParamId());
    EXPECT_EQ (info.id, 3631447u);
    EXPECT_STREQ (info.name, "Vusk");
    EXPECT_DOUBLE_EQ (info.min_value, 0.0);
    EXPECT_DOUBLE_EQ (info.max_value, 100.0);
    EXPECT_DOUBLE_EQ (info.default_value, 35.0);
    EXPECT_TRUE (info.flags & CLAP_PARAM_IS_AUTOMATABLE);
    EXPECT_FALSE (info.flags & (CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_READONLY | CLAP_PARAM_IS_HIDDEN));
    EXPECT_FALSE (params.get_info (plugin.get(), 1, &info));

    EXPECT_DOUBLE_EQ (valueOf (plugin), 35.0);

    double v = 0.0;
    EXPECT_FALSE (params.get_value (plugin.get(), knobParamId() + 1, &v));
}

TEST_F (ClapParams, ValueToTextAsTheParameterWritesIt)
{
    const auto& params = plugin.params();

    const struct
    {
        double value;
        const char* text;
    } cases[] = { { 0.0, "0" },     { 35.0, "35" },    { 35.1, "35.1" }, { 99.9, "99.9" },
                  { 100.0, "100" }, { 12.34, "12.3" }, { 150.0, "100" }, { -3.0, "0" } };

    for (const auto& c : cases)
    {
        char text[CLAP_NAME_SIZE] = {};
        ASSERT_TRUE (params.value_to_text (plugin.get(), knobParamId(), c.value, text, sizeof (text))) << c.value;
        EXPECT_STREQ (text, c.text) << c.value;
    }

    char small[3] = { 'x', 'x', 'x' };
    ASSERT_TRUE (params.value_to_text (plugin.get(), knobParamId(), 100.0, small, sizeof (small)));
    EXPECT_EQ (small[2], 0) << "text not terminated inside the host's buffer";

    char text[64];
    EXPECT_FALSE (params.value_to_text (plugin.get(), knobParamId(), std::nan (""), text, sizeof (text)));
    EXPECT_FALSE (params.value_to_text (plugin.get(), 12345, 10.0, text, sizeof (text)));
}

TEST_F (ClapParams, TextToValueAndBack)
{
    const auto& params = plugin.params();

    const struct
    {
        const char* text;
        double value;
    } cases[] = { { "0", 0.0 },     { "35", 35.0 },   { "42.5", 42.5 }, { " 7 ", 7.0 },
                  { "100", 100.0 }, { "250", 100.0 }, { "-5", 0.0 } };

    for (const auto& c : cases)
    {
        double v = -1.0;
        ASSERT_TRUE (params.text_to_value (plugin.get(), knobParamId(), c.text, &v)) << c.text;
        EXPECT_NEAR (v, c.value, 1.0e-4) << c.text;

        char back[64];
        ASSERT_TRUE (params.value_to_text (plugin.get(), knobParamId(), v, back, sizeof (back)));
        double again = -1.0;
        ASSERT_TRUE (params.text_to_value (plugin.get(), knobParamId(), back, &again));
        EXPECT_NEAR (again, v, 1.0e-4) << "round trip of " << c.text;
    }

    // Texts that are not numbers are refused, not read as 0 or as their leading digits.
    const char* const junk[] = { "",      " ",     "abc", "+",        "-",         ".",       "e5",
                                 "35abc", "35 35", "3 5", "0x10",     "+-5",       "nan",     "inf",
                                 "-inf",  "1e400", "35%", "\xff\xfe", "3\xc3\x28", "\xe2\x82" };
    for (const auto* text : junk)
    {
        double v = 123.0;
        EXPECT_FALSE (params.text_to_value (plugin.get(), knobParamId(), text, &v)) << text;
    }

    double v = 0.0;
    EXPECT_TRUE (params.text_to_value (plugin.get(), knobParamId(), "+12.5", &v));
    EXPECT_NEAR (v, 12.5, 1.0e-4);
    EXPECT_TRUE (params.text_to_value (plugin.get(), knobParamId(), "1e1", &v));
    EXPECT_NEAR (v, 10.0, 1.0e-4);
    EXPECT_FALSE (params.text_to_value (plugin.get(), knobParamId(), nullptr, &v));
    EXPECT_FALSE (params.text_to_value (plugin.get(), 1, "50", &v));
}

TEST_F (ClapParams, FlushWithoutProcessingSetsTheValueAndClampsIt)
{

    const struct
    {
        double sent, expected;
    } cases[] = { { 80.0, 80.0 },   { 0.0, 0.0 },   { 100.0, 100.0 },      { 57.3, 57.3 },
                  { 130.0, 100.0 }, { -20.0, 0.0 }, { std::nan (""), 0.0 } };

    for (const auto& c : cases)
    {
        flushValue (plugin, c.sent);
        EXPECT_NEAR (valueOf (plugin), c.expected, 1.0e-4) << c.sent;
    }

    // An event for another id or another event space changes nothing.
    flushValue (plugin, 50.0);
    InputEvents other;
    other.addParamValue (0, knobParamId() ^ 1u, 90.0);
    plugin.params().flush (plugin.get(), other.get(), discardingOutput());
    EXPECT_DOUBLE_EQ (valueOf (plugin), 50.0);

    // Active but not processing: flush still applies.
    ASSERT_TRUE (plugin->activate (plugin.get(), 48000.0, 1, 512));
    flushValue (plugin, 12.0);
    EXPECT_DOUBLE_EQ (valueOf (plugin), 12.0);
    plugin->deactivate (plugin.get());

    EXPECT_EQ (host.flushRequests, 0) << "changes made by the host were reported back";
}

// An event inside a block must act as if the host had split the block there.
TEST_F (ClapParams, EventInsideABlockTakesEffectAtItsSample)
{
    Plugin withEvent (scope, host), split (scope, host), untouched (scope, host);
    for (auto* p : { &withEvent, &split, &untouched })
    {
        flushValue (*p, 0.0);
        ASSERT_TRUE ((*p)->activate (p->get(), 48000.0, 1, 1024));
    }

    DrumSignal s1 (48000.0), s2 (48000.0), s3 (48000.0);
    InputEvents none;
    for (int warm = 0; warm < 20; ++warm)
    {
        processBlock (withEvent, s1, 1024, none);
        processBlock (split, s2, 1024, none);
        processBlock (untouched, s3, 1024, none);
    }

    InputEvents at300;
    at300.addGesture (0, knobParamId(), true);
    at300.addParamValue (300, knobParamId(), 100.0);
    at300.addGesture (300, knobParamId(), false);
    const auto a = processBlock (withEvent, s1, 1024, at300);

    auto b = processBlock (split, s2, 300, none);
    InputEvents atStart;
    atStart.addParamValue (0, knobParamId(), 100.0);
    const auto b2 = processBlock (split, s2, 724, atStart);
    b.insert (b.end(), b2.begin(), b2.end());

    const auto c = processBlock (untouched, s3, 1024, none);

    EXPECT_EQ (a, b);
    EXPECT_TRUE (std::equal (a.begin(), a.begin() + 300, c.begin())) << "the change acted before its sample";
    EXPECT_FALSE (std::equal (a.begin() + 300, a.end(), c.begin() + 300)) << "the change did not act";
    EXPECT_DOUBLE_EQ (valueOf (withEvent), 100.0);

    // Several events in one block, the last one wins.
    InputEvents many;
    for (uint32_t t = 0; t < 1024; t += 100)
        many.addParamValue (t, knobParamId(), (double) t / 10.23);
    processBlock (withEvent, s1, 1024, many);
    EXPECT_NEAR (valueOf (withEvent), 1000.0 / 10.23, 0.051);

    for (auto* p : { &withEvent, &split, &untouched })
        (*p)->deactivate (p->get());
}
