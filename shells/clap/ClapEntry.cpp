// The module's one exported symbol, clap_entry, and its factory of one plug-in.

#include "ClapPluginInstance.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <cstring>

namespace clapshell
{
namespace
{
const char* const features[] = { CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_COMPRESSOR,
                                 CLAP_PLUGIN_FEATURE_STEREO, CLAP_PLUGIN_FEATURE_MONO, nullptr };

const clap_plugin_descriptor_t descriptor {
    CLAP_VERSION_INIT,
    VUSK_CLAP_ID,
    VUSK_NAME,
    VUSK_COMPANY,
    VUSK_WEBSITE "/vusk",
    VUSK_WEBSITE "/vusk/manual",
    VUSK_WEBSITE "/support",
    VUSK_VERSION,
    VUSK_DESCRIPTION,
    const_cast<const char**> (features),
};

const clap_plugin_t* createPlugin (const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId)
{
    if (host == nullptr || pluginId == nullptr || std::strcmp (pluginId, descriptor.id) != 0
        || ! clap_version_is_compatible (host->clap_version))
        return nullptr;

    // The processor's constructor needs JUCE's message manager; the instance keeps it up from here on.
    const juce::ScopedJuceInitialiser_GUI juceUntilTheInstanceHoldsIt;
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    if (processor == nullptr)
        return nullptr;

    auto* instance = new PluginInstance (host, &descriptor, std::move (processor));
    return instance->clapPlugin();
}

const clap_plugin_factory_t factory {
    [] (const clap_plugin_factory_t*) -> uint32_t { return 1; },
    [] (const clap_plugin_factory_t*, uint32_t index) -> const clap_plugin_descriptor_t*
    { return index == 0 ? &descriptor : nullptr; },
    createPlugin,
};

bool entryInit (const char* pluginPath)
{
    return pluginPath != nullptr;
}

void entryDeinit() {}

const void* entryGetFactory (const char* factoryId)
{
    return factoryId != nullptr && std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr;
}
} // namespace
} // namespace clapshell

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry {
    CLAP_VERSION_INIT,
    clapshell::entryInit,
    clapshell::entryDeinit,
    clapshell::entryGetFactory,
};
