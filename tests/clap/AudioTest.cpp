// Audio ports, configurations, activation and processing through the CLAP ABI.

#include "ClapTestHost.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>

using namespace clapt;

namespace
{
using Channels = std::vector<std::vector<float>>;

// Processes the signal in the given block sizes on a host audio thread; returns every output sample.
Channels run (const Plugin& plugin, double rate, uint32_t channels, const std::vector<uint32_t>& blocks, bool inPlace)
{
    Channels result (channels);
    TestHost::asAudioThread (
        [&]
        {
            DrumSignal signal (rate);
            signal.setChannels (channels);
            EXPECT_TRUE (plugin->start_processing (plugin.get()));
            for (uint32_t frames : blocks)
            {
                AudioBlock block (channels, frames, inPlace);
                for (uint32_t i = 0; i < frames; ++i)
                    for (uint32_t ch = 0; ch < channels; ++ch)
                        block.input (ch)[i] = signal.next (ch);
                auto p = block.makeProcess (emptyInput(), discardingOutput());
                EXPECT_EQ (plugin->process (plugin.get(), &p), CLAP_PROCESS_CONTINUE);
                for (uint32_t ch = 0; ch < channels; ++ch)
                    result[ch].insert (result[ch].end(), block.output (ch), block.output (ch) + frames);
            }
            plugin->stop_processing (plugin.get());
        });
    return result;
}

std::vector<uint32_t> blockSizes (uint32_t mode, uint32_t total)
{
    std::mt19937 random (2027);
    std::uniform_int_distribution<uint32_t> size (1, 4096);
    std::vector<uint32_t> blocks;
    for (uint32_t done = 0; done < total;)
    {
        const uint32_t n = std::min (total - done, mode == 0 ? size (random) : mode);
        blocks.push_back (n);
        done += n;
    }
    return blocks;
}

void expectFiniteAndAudible (const Channels& out, double rate)
{
    for (size_t ch = 0; ch < out.size(); ++ch)
    {
        double sum = 0.0;
        float peak = 0.0f;
        for (size_t i = 0; i < out[ch].size(); ++i)
        {
            const float x = out[ch][i];
            ASSERT_TRUE (std::isfinite (x)) << "channel " << ch << " sample " << i;
            peak = std::max (peak, std::abs (x));
            if (i > (size_t) (rate * 0.01))
                sum += (double) x * x;
        }
        EXPECT_GT (std::sqrt (sum / (double) out[ch].size()), 1.0e-3) << "channel " << ch << " is silent";
        EXPECT_LT (peak, 4.0f) << "channel " << ch;
    }
}

struct ProcessCase
{
    double rate;
    uint32_t blockMode; // a fixed size, or 0 for a random size per call

    friend void PrintTo (const ProcessCase& c, std::ostream* os) { *os << c.rate << " Hz, blocks " << c.blockMode; }
};

std::string caseName (const testing::TestParamInfo<ProcessCase>& info)
{
    std::ostringstream rate;
    rate << std::setprecision (10) << info.param.rate;
    auto name = "rate" + rate.str() + "_block"
                + (info.param.blockMode == 0 ? std::string ("Random") : std::to_string (info.param.blockMode));
    std::replace (name.begin(), name.end(), '.', '_');
    return name;
}
} // namespace

using ClapAudioPorts = OnePlugin;
using ClapActivation = OnePlugin;

//==============================================================================
TEST_F (ClapAudioPorts, OneStereoInputAndOutputByDefault)
{
    const auto* ports = plugin.ext<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (ports, nullptr);

    for (bool isInput : { true, false })
    {
        ASSERT_EQ (ports->count (plugin.get(), isInput), 1u);
        clap_audio_port_info_t info {};
        ASSERT_TRUE (ports->get (plugin.get(), 0, isInput, &info));
        EXPECT_STREQ (info.name, isInput ? "Input" : "Output");
        EXPECT_EQ (info.id, 0u);
        EXPECT_EQ (info.channel_count, 2u);
        EXPECT_STREQ (info.port_type, CLAP_PORT_STEREO);
        EXPECT_TRUE (info.flags & CLAP_AUDIO_PORT_IS_MAIN);
        EXPECT_EQ (info.in_place_pair, 0u);
        EXPECT_FALSE (ports->get (plugin.get(), 1, isInput, &info));
    }
}

TEST_F (ClapAudioPorts, MonoConfigurationNarrowsBothPortsAndProcesses)
{
    const auto* configs = plugin.ext<clap_plugin_audio_ports_config_t> (CLAP_EXT_AUDIO_PORTS_CONFIG);
    const auto* ports = plugin.ext<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (configs, nullptr);

    ASSERT_EQ (configs->count (plugin.get()), 2u);
    const struct
    {
        const char* name;
        uint32_t channels;
        const char* type;
    } expected[] = { { "Stereo", 2, CLAP_PORT_STEREO }, { "Mono", 1, CLAP_PORT_MONO } };

    clap_id monoId = CLAP_INVALID_ID, stereoId = CLAP_INVALID_ID;
    for (uint32_t i = 0; i < 2; ++i)
    {
        clap_audio_ports_config_t c {};
        ASSERT_TRUE (configs->get (plugin.get(), i, &c));
        EXPECT_STREQ (c.name, expected[i].name);
        EXPECT_EQ (c.input_port_count, 1u);
        EXPECT_EQ (c.output_port_count, 1u);
        EXPECT_TRUE (c.has_main_input);
        EXPECT_TRUE (c.has_main_output);
        EXPECT_EQ (c.main_input_channel_count, expected[i].channels);
        EXPECT_EQ (c.main_output_channel_count, expected[i].channels);
        EXPECT_STREQ (c.main_input_port_type, expected[i].type);
        EXPECT_STREQ (c.main_output_port_type, expected[i].type);
        (expected[i].channels == 1 ? monoId : stereoId) = c.id;
    }
    clap_audio_ports_config_t beyond {};
    EXPECT_FALSE (configs->get (plugin.get(), 2, &beyond));
    EXPECT_FALSE (configs->select (plugin.get(), 4711));

    ASSERT_TRUE (configs->select (plugin.get(), monoId));
    for (bool isInput : { true, false })
    {
        clap_audio_port_info_t info {};
        ASSERT_TRUE (ports->get (plugin.get(), 0, isInput, &info));
        EXPECT_EQ (info.channel_count, 1u);
        EXPECT_STREQ (info.port_type, CLAP_PORT_MONO);
    }

    ASSERT_TRUE (plugin->activate (plugin.get(), 48000.0, 1, 1024));
    EXPECT_FALSE (configs->select (plugin.get(), stereoId)) << "a configuration changed while active";
    const auto out = run (plugin, 48000.0, 1, blockSizes (512, 24000), false);
    expectFiniteAndAudible (out, 48000.0);
    plugin->deactivate (plugin.get());

    ASSERT_TRUE (configs->select (plugin.get(), stereoId));
    clap_audio_port_info_t info {};
    ASSERT_TRUE (ports->get (plugin.get(), 0, false, &info));
    EXPECT_EQ (info.channel_count, 2u);
}

//==============================================================================
class ClapProcess : public testing::TestWithParam<ProcessCase>
{
};

// In place and out of place must give the same samples, and both must be finite and carry the signal.
TEST_P (ClapProcess, InPlaceAndOutOfPlaceAgreeAndStayFinite)
{
    const auto [rate, mode] = GetParam();
    EntryScope scope;
    TestHost host;
    Plugin inPlace (scope, host), outOfPlace (scope, host);
    ASSERT_TRUE (inPlace->activate (inPlace.get(), rate, 1, 4096));
    ASSERT_TRUE (outOfPlace->activate (outOfPlace.get(), rate, 1, 4096));

    const auto blocks = blockSizes (mode, (uint32_t) (rate * 0.3));
    const auto a = run (inPlace, rate, 2, blocks, true);
    const auto b = run (outOfPlace, rate, 2, blocks, false);

    expectFiniteAndAudible (a, rate);
    ASSERT_EQ (a, b);

    inPlace->deactivate (inPlace.get());
    outOfPlace->deactivate (outOfPlace.get());
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, ClapProcess,
                          testing::ValuesIn (
                              []
                              {
                                  std::vector<ProcessCase> cases;
                                  for (double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 44099.87 })
                                      for (uint32_t mode : { 1u, 17u, 512u, 2027u, 4096u, 0u })
                                          cases.push_back ({ rate, mode });
                                  return cases;
                              }()),
                          caseName);

//==============================================================================
TEST_F (ClapActivation, ReactivationAtAnotherRateAndRefusedCalls)
{

    AudioBlock idle (2, 64, false);
    auto p = idle.makeProcess (emptyInput(), discardingOutput());
    EXPECT_EQ (plugin->process (plugin.get(), &p), CLAP_PROCESS_ERROR) << "processed while inactive";

    EXPECT_FALSE (plugin->activate (plugin.get(), 0.0, 1, 512));
    EXPECT_FALSE (plugin->activate (plugin.get(), std::nan (""), 1, 512));
    EXPECT_FALSE (plugin->activate (plugin.get(), 44100.0, 1, 0));

    ASSERT_TRUE (plugin->activate (plugin.get(), 44100.0, 1, 512));
    EXPECT_FALSE (plugin->activate (plugin.get(), 48000.0, 1, 512)) << "activated twice";
    expectFiniteAndAudible (run (plugin, 44100.0, 2, blockSizes (512, 22050), false), 44100.0);
    plugin->deactivate (plugin.get());
    plugin->deactivate (plugin.get());

    ASSERT_TRUE (plugin->activate (plugin.get(), 96000.0, 32, 2048));
    expectFiniteAndAudible (run (plugin, 96000.0, 2, blockSizes (2048, 48000), false), 96000.0);
    plugin->reset (plugin.get());
    expectFiniteAndAudible (run (plugin, 96000.0, 2, blockSizes (2048, 48000), true), 96000.0);
    plugin->deactivate (plugin.get());
}

TEST_F (ClapActivation, LatencyIsSixSamples)
{
    const auto* latency = plugin.ext<clap_plugin_latency_t> (CLAP_EXT_LATENCY);
    ASSERT_NE (latency, nullptr);
    EXPECT_EQ (latency->get (plugin.get()), 6u);
    ASSERT_TRUE (plugin->activate (plugin.get(), 48000.0, 1, 256));
    EXPECT_EQ (latency->get (plugin.get()), 6u);
    plugin->deactivate (plugin.get());
    EXPECT_EQ (host.restartRequests, 0);
}

// What a careless host may hand over: missing or narrower buffers, empty and over-long blocks.
TEST_F (ClapActivation, OddHostBuffersAreSurvived)
{
    ASSERT_TRUE (plugin->activate (plugin.get(), 48000.0, 1, 256));

    AudioBlock block (2, 256, false);
    for (uint32_t i = 0; i < 256; ++i)
        block.input (0)[i] = block.input (1)[i] = (i % 32) < 16 ? 0.9f : -0.9f;

    auto noInput = block.makeProcess (emptyInput(), discardingOutput());
    noInput.audio_inputs_count = 0;
    EXPECT_EQ (plugin->process (plugin.get(), &noInput), CLAP_PROCESS_CONTINUE);

    auto oneChannel = block.makeProcess (emptyInput(), discardingOutput());
    const_cast<clap_audio_buffer_t*> (oneChannel.audio_inputs)->channel_count = 1;
    EXPECT_EQ (plugin->process (plugin.get(), &oneChannel), CLAP_PROCESS_CONTINUE);

    auto empty = block.makeProcess (emptyInput(), discardingOutput());
    empty.frames_count = 0;
    EXPECT_EQ (plugin->process (plugin.get(), &empty), CLAP_PROCESS_CONTINUE);

    auto noEvents = block.makeProcess (nullptr, nullptr);
    EXPECT_EQ (plugin->process (plugin.get(), &noEvents), CLAP_PROCESS_CONTINUE);

    for (uint32_t ch = 0; ch < 2; ++ch)
        for (uint32_t i = 0; i < 256; ++i)
            ASSERT_TRUE (std::isfinite (block.output (ch)[i]));

    // Longer than announced: processed in pieces rather than past the prepared buffer.
    AudioBlock longBlock (2, 1000, true);
    for (uint32_t i = 0; i < 1000; ++i)
        longBlock.input (0)[i] = longBlock.input (1)[i] = 0.5f * std::sin (0.05f * (float) i);
    auto tooLong = longBlock.makeProcess (emptyInput(), discardingOutput());
    EXPECT_EQ (plugin->process (plugin.get(), &tooLong), CLAP_PROCESS_CONTINUE);
    for (uint32_t i = 0; i < 1000; ++i)
        ASSERT_TRUE (std::isfinite (longBlock.output (0)[i]));

    plugin->deactivate (plugin.get());
}

TEST_F (ClapActivation, LoudAndDcInputsStayFinite)
{
    ASSERT_TRUE (plugin->activate (plugin.get(), 44100.0, 1, 1024));

    const std::function<float (uint32_t)> inputs[] = {
        [] (uint32_t i) { return (i / 64) % 2 ? 4.0f : -4.0f; }, // +12 dBFS square
        [] (uint32_t) { return 1.0f; },                          // full-scale DC
        [] (uint32_t i) { return i < 20000 ? 0.0f : 0.99f; },    // silence, then a step
        [] (uint32_t i) { return i % 2 ? 1.0f : -1.0f; },        // Nyquist
    };
    for (const auto& input : inputs)
    {
        uint32_t n = 0;
        for (int b = 0; b < 60; ++b)
        {
            AudioBlock block (2, 1024, true);
            for (uint32_t i = 0; i < 1024; ++i, ++n)
                block.input (0)[i] = block.input (1)[i] = input (n);
            auto p = block.makeProcess (emptyInput(), discardingOutput());
            ASSERT_EQ (plugin->process (plugin.get(), &p), CLAP_PROCESS_CONTINUE);
            for (uint32_t ch = 0; ch < 2; ++ch)
                for (uint32_t i = 0; i < 1024; ++i)
                    ASSERT_TRUE (std::isfinite (block.output (ch)[i])) << "block " << b;
        }
    }
    plugin->deactivate (plugin.get());
}
