// A CLAP host that offers a plug-in no host extension at all (no timers, no fd callbacks, no thread check):
// it loads the module, makes one instance and plays the benches' drum loop through it in real time, 48 kHz
// in blocks of 512, on an audio thread of its own called "audio", until it is ended with SIGTERM or SIGINT.
// What the plug-in costs in such a host is read from outside (idle_cpu.sh).
//
// Usage: vusk_clap_bare_host <module.clap>

#include "DrumSignal.h"

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/plugin-factory.h>
#include <clap/process.h>

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr uint32_t blockLength = 512;

const clap_host_t host {
    CLAP_VERSION_INIT,
    nullptr,
    "Vusk bare bench host",
    "Tavisk Audio",
    "https://tavisk.audio",
    "1",
    [] (const clap_host_t*, const char*) -> const void* { return nullptr; },
    [] (const clap_host_t*) {},
    [] (const clap_host_t*) {},
    [] (const clap_host_t*) {},
};

const clap_input_events_t noInput {
    nullptr,
    [] (const clap_input_events_t*) -> uint32_t { return 0; },
    [] (const clap_input_events_t*, uint32_t) -> const clap_event_header_t* { return nullptr; },
};

const clap_output_events_t discardOutput {
    nullptr,
    [] (const clap_output_events_t*, const clap_event_header_t*) { return true; },
};

// Plays the loop through the plug-in, one block per block's duration, until `running` goes false.
void play (const clap_plugin_t* plugin, const std::atomic<bool>& running)
{
    pthread_setname_np (pthread_self(), "audio");
    const auto loop = bench::drumSignal (sampleRate, 8.0);
    float inL[blockLength], inR[blockLength], outL[blockLength], outR[blockLength];
    float* inputs[] { inL, inR };
    float* outputs[] { outL, outR };
    clap_audio_buffer_t in { inputs, nullptr, 2, 0, 0 };
    clap_audio_buffer_t out { outputs, nullptr, 2, 0, 0 };
    clap_process_t process {};
    process.steady_time = 0;
    process.frames_count = blockLength;
    process.audio_inputs = &in;
    process.audio_outputs = &out;
    process.audio_inputs_count = 1;
    process.audio_outputs_count = 1;
    process.in_events = &noInput;
    process.out_events = &discardOutput;

    plugin->start_processing (plugin);
    const auto period = std::chrono::duration<double> (blockLength / sampleRate);
    auto next = std::chrono::steady_clock::now();
    size_t position = 0;
    while (running.load())
    {
        for (uint32_t i = 0; i < blockLength; ++i, position = (position + 1) % loop.left.size())
        {
            inL[i] = loop.left[position];
            inR[i] = loop.right[position];
        }
        plugin->process (plugin, &process);
        process.steady_time += blockLength;
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
        std::this_thread::sleep_until (next);
    }
    plugin->stop_processing (plugin);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <module.clap>\n", argv[0]);
        return 2;
    }

    // Only this thread takes the ending signals; every thread started from here on inherits the mask.
    sigset_t ending;
    sigemptyset (&ending);
    sigaddset (&ending, SIGTERM);
    sigaddset (&ending, SIGINT);
    pthread_sigmask (SIG_BLOCK, &ending, nullptr);

    void* module = dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);
    const auto* entry =
        module != nullptr ? static_cast<const clap_plugin_entry_t*> (dlsym (module, "clap_entry")) : nullptr;
    if (entry == nullptr || ! entry->init (argv[1]))
    {
        std::fprintf (stderr, "cannot load %s: %s\n", argv[1], module == nullptr ? dlerror() : "no usable clap_entry");
        return 1;
    }
    const auto* factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    const auto* descriptor = factory != nullptr ? factory->get_plugin_descriptor (factory, 0) : nullptr;
    const auto* plugin = descriptor != nullptr ? factory->create_plugin (factory, &host, descriptor->id) : nullptr;
    if (plugin == nullptr || ! plugin->init (plugin) || ! plugin->activate (plugin, sampleRate, 1, blockLength))
    {
        std::fprintf (stderr, "the plug-in did not start\n");
        return 1;
    }

    std::atomic<bool> running { true };
    std::thread audio (play, plugin, std::cref (running));
    std::printf ("playing %s\n", descriptor->id);
    std::fflush (stdout);
    int signal = 0;
    sigwait (&ending, &signal);
    running = false;
    audio.join();

    plugin->deactivate (plugin);
    plugin->destroy (plugin);
    entry->deinit();
    return 0;
}
