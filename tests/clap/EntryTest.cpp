// The module's entry, factory and descriptor as a host scanning it sees them.

#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

using namespace clapt;

TEST (ClapEntry, InitAndDeinitTwiceEachGiveTheFactory)
{
    const auto& entry = moduleEntry();
    EXPECT_TRUE (clap_version_is_compatible (entry.clap_version));

    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE (entry.init (modulePath()));
        auto* factory = static_cast<const clap_plugin_factory_t*> (entry.get_factory (CLAP_PLUGIN_FACTORY_ID));
        ASSERT_NE (factory, nullptr);
        EXPECT_EQ (factory->get_plugin_count (factory), 1u);
        entry.deinit();
    }
}

TEST (ClapEntry, UnknownFactoryIdsGiveNull)
{
    EntryScope scope;
    const auto& entry = moduleEntry();
    for (const char* id : { "clap.plugin-factory.x", "clap.preset-discovery-factory/draft-2", "", "clap" })
        EXPECT_EQ (entry.get_factory (id), nullptr) << id;
}

TEST (ClapEntry, OnlyTheExactPluginIdCreatesAnInstance)
{
    EntryScope scope;
    TestHost host;
    const auto& factory = scope.factory();

    for (const char* id : { "audio.tavisk.vusk ", "audio.tavisk.vuskx", "audio.tavisk.vusk\n", "audio.tavisk.vus",
                            "AUDIO.TAVISK.VUSK", "" })
        EXPECT_EQ (factory.create_plugin (&factory, host.get(), id), nullptr) << '"' << id << '"';

    EXPECT_EQ (factory.create_plugin (&factory, host.get(), nullptr), nullptr);
    EXPECT_EQ (factory.create_plugin (&factory, nullptr, "audio.tavisk.vusk"), nullptr);

    auto* plugin = factory.create_plugin (&factory, host.get(), "audio.tavisk.vusk");
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->desc, factory.get_plugin_descriptor (&factory, 0));
    ASSERT_TRUE (plugin->init (plugin));
    plugin->destroy (plugin);
}

TEST (ClapEntry, HostOfAPreReleaseClapVersionIsRefused)
{
    EntryScope scope;
    TestHost host;
    clap_host_t old = *host.get();
    old.clap_version = { 0, 19, 0 };
    const auto& factory = scope.factory();
    EXPECT_EQ (factory.create_plugin (&factory, &old, "audio.tavisk.vusk"), nullptr);
}

TEST (ClapEntry, DescriptorNamesTheProduct)
{
    EntryScope scope;
    const auto& factory = scope.factory();
    ASSERT_EQ (factory.get_plugin_descriptor (&factory, 1), nullptr);
    const auto* d = factory.get_plugin_descriptor (&factory, 0);
    ASSERT_NE (d, nullptr);

    EXPECT_TRUE (clap_version_is_compatible (d->clap_version));
    EXPECT_STREQ (d->id, "audio.tavisk.vusk");
    EXPECT_STREQ (d->name, "Vusk");
    EXPECT_STREQ (d->vendor, "Tavisk Audio");
    EXPECT_STREQ (d->version, "0.1.2");
    EXPECT_STREQ (d->description,
                  "A room-mic and overheads compressor on one knob: a 1970s British FET compressor, modded.");
    for (const char* url : { d->url, d->manual_url, d->support_url })
    {
        ASSERT_NE (url, nullptr);
        EXPECT_EQ (std::string (url).rfind ("https://tavisk.audio", 0), 0u) << url;
    }

    std::set<std::string> features;
    ASSERT_NE (d->features, nullptr);
    for (const char* const* f = d->features; *f != nullptr; ++f)
        EXPECT_TRUE (features.insert (*f).second) << "repeated feature " << *f;
    EXPECT_EQ (features, (std::set<std::string> { "audio-effect", "compressor", "stereo", "mono" }));
}

TEST (ClapEntry, ExtensionsArePresentAndUnknownOnesAreNot)
{
    EntryScope scope;
    TestHost host;
    Plugin plugin (scope, host);

    for (const char* id : { CLAP_EXT_AUDIO_PORTS, CLAP_EXT_AUDIO_PORTS_CONFIG, CLAP_EXT_PARAMS, CLAP_EXT_STATE,
                            CLAP_EXT_LATENCY, CLAP_EXT_GUI, CLAP_EXT_TIMER_SUPPORT, CLAP_EXT_POSIX_FD_SUPPORT })
        EXPECT_NE (plugin->get_extension (plugin.get(), id), nullptr) << id;

    for (const char* id : { "clap.note-ports", "clap.audio-ports ", "clap.render", "" })
        EXPECT_EQ (plugin->get_extension (plugin.get(), id), nullptr) << id;
}
