#pragma once

#include "ClapExtraExtensions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <clap/ext/audio-ports.h>

#include <vector>

namespace clapshell
{

// The processor's main buses as CLAP audio ports, and the mono and stereo configurations that the
// processor accepts (input layout equal to output layout).
class AudioPorts
{
public:
    explicit AudioPorts (juce::AudioProcessor&);

    uint32_t count (bool isInput) const;
    bool get (uint32_t index, bool isInput, clap_audio_port_info_t&) const;

    uint32_t configCount() const noexcept { return (uint32_t) configs.size(); }
    bool getConfig (uint32_t index, clap_audio_ports_config_t&) const;
    bool selectConfig (clap_id); // only while the plug-in is inactive

private:
    struct Config
    {
        clap_id id;
        const char* name;
        juce::AudioChannelSet set;
    };

    juce::AudioProcessor& processor;
    std::vector<Config> configs;
};

} // namespace clapshell
