#include "ClapAudioPorts.h"

namespace clapshell
{

namespace
{
const char* portTypeFor (const juce::AudioChannelSet& set)
{
    if (set == juce::AudioChannelSet::mono())
        return CLAP_PORT_MONO;
    if (set == juce::AudioChannelSet::stereo())
        return CLAP_PORT_STEREO;
    return nullptr;
}

juce::AudioProcessor::BusesLayout symmetricLayout (const juce::AudioProcessor& processor,
                                                   const juce::AudioChannelSet& set)
{
    auto layout = processor.getBusesLayout();
    if (! layout.inputBuses.isEmpty())
        layout.inputBuses.getReference (0) = set;
    if (! layout.outputBuses.isEmpty())
        layout.outputBuses.getReference (0) = set;
    return layout;
}
} // namespace

AudioPorts::AudioPorts (juce::AudioProcessor& p) : processor (p)
{
    const Config candidates[] = { { 0, "Stereo", juce::AudioChannelSet::stereo() },
                                  { 1, "Mono", juce::AudioChannelSet::mono() } };

    for (const auto& c : candidates)
        if (processor.checkBusesLayoutSupported (symmetricLayout (processor, c.set)))
            configs.push_back (c);
}

uint32_t AudioPorts::count (bool isInput) const
{
    return (uint32_t) processor.getBusCount (isInput);
}

bool AudioPorts::get (uint32_t index, bool isInput, clap_audio_port_info_t& info) const
{
    auto* bus = processor.getBus (isInput, (int) index);
    if (bus == nullptr)
        return false;

    info = {};
    info.id = (clap_id) index;
    bus->getName().copyToUTF8 (info.name, CLAP_NAME_SIZE);
    info.flags = index == 0 ? (uint32_t) CLAP_AUDIO_PORT_IS_MAIN : 0u;
    info.channel_count = (uint32_t) bus->getNumberOfChannels();
    info.port_type = portTypeFor (bus->getCurrentLayout());

    // The main input and output can share buffers when their widths match.
    const auto* other = processor.getBus (! isInput, 0);
    info.in_place_pair = index == 0 && other != nullptr && other->getNumberOfChannels() == bus->getNumberOfChannels()
                             ? 0
                             : CLAP_INVALID_ID;
    return true;
}

bool AudioPorts::getConfig (uint32_t index, clap_audio_ports_config_t& config) const
{
    if (index >= configs.size())
        return false;

    const auto& c = configs[index];
    const auto channels = (uint32_t) c.set.size();
    config = {};
    config.id = c.id;
    juce::String (c.name).copyToUTF8 (config.name, CLAP_NAME_SIZE);
    config.input_port_count = (uint32_t) processor.getBusCount (true);
    config.output_port_count = (uint32_t) processor.getBusCount (false);
    config.has_main_input = config.input_port_count > 0;
    config.main_input_channel_count = config.has_main_input ? channels : 0;
    config.main_input_port_type = config.has_main_input ? portTypeFor (c.set) : nullptr;
    config.has_main_output = config.output_port_count > 0;
    config.main_output_channel_count = config.has_main_output ? channels : 0;
    config.main_output_port_type = config.has_main_output ? portTypeFor (c.set) : nullptr;
    return true;
}

bool AudioPorts::selectConfig (clap_id id)
{
    for (const auto& c : configs)
        if (c.id == id)
            return processor.setBusesLayout (symmetricLayout (processor, c.set));
    return false;
}

} // namespace clapshell
