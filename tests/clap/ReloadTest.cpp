// Hosts that rescan unload the module and load it again; JUCE inside must come up and go down each time.
// This executable loads the module itself, so the once-per-process loader of the other tests stays out.

#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace clapt;

namespace
{
void loadUseUnload (TestHost& host)
{
    void* handle = dlopen (modulePath(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();
    const auto* entry = static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));
    ASSERT_NE (entry, nullptr);
    ASSERT_TRUE (entry->init (modulePath()));
    const auto* factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    ASSERT_NE (factory, nullptr);

    for (int i = 0; i < 2; ++i)
    {
        const auto* plugin = factory->create_plugin (factory, host.get(), "audio.tavisk.vusk");
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (plugin->init (plugin));
        ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 256));
        AudioBlock block (2, 256, true);
        block.input (0)[10] = 0.5f;
        auto p = block.makeProcess (emptyInput(), discardingOutput());
        EXPECT_EQ (plugin->process (plugin, &p), CLAP_PROCESS_CONTINUE);
        plugin->deactivate (plugin);
        plugin->destroy (plugin);
    }

    entry->deinit();
    EXPECT_EQ (dlclose (handle), 0);
    EXPECT_EQ (dlopen (modulePath(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "the module stayed loaded";
    EXPECT_TRUE (host.timers.empty());
    EXPECT_TRUE (host.fds.empty());
}
} // namespace

TEST (ClapReload, UnloadAndLoadAgainWithAHostDrivenLoop)
{
    TestHost host;
    for (int round = 0; round < 3; ++round)
        loadUseUnload (host);
}

TEST (ClapReload, UnloadAndLoadAgainWithJucesOwnThread)
{
    TestHost host ({ false, false, true });
    for (int round = 0; round < 3; ++round)
        loadUseUnload (host);
}
