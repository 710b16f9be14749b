// A JACK client that plays the benches' drum loop on two output ports, "vusk_drums:out_1" and
// "vusk_drums:out_2", until it is ended (SIGTERM or SIGINT). The standalone's ALSA input is wired to
// these ports by the measuring script's ALSA configuration.
#include "DrumSignal.h"

#include <jack/jack.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace
{
std::atomic<bool> running { true };
jack_port_t* ports[2] {};
bench::StereoSignal loop;
size_t position = 0;

int process (jack_nframes_t frames, void*)
{
    auto* left = static_cast<float*> (jack_port_get_buffer (ports[0], frames));
    auto* right = static_cast<float*> (jack_port_get_buffer (ports[1], frames));
    const auto length = loop.left.size();
    for (jack_nframes_t i = 0; i < frames; ++i)
    {
        left[i] = loop.left[position];
        right[i] = loop.right[position];
        position = (position + 1) % length;
    }
    return 0;
}
} // namespace

int main()
{
    auto* client = jack_client_open ("vusk_drums", JackNoStartServer, nullptr);
    if (client == nullptr)
    {
        std::fprintf (stderr, "no JACK server\n");
        return 1;
    }
    loop = bench::drumSignal ((double) jack_get_sample_rate (client), 8.0);
    ports[0] = jack_port_register (client, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    ports[1] = jack_port_register (client, "out_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback (client, process, nullptr);
    if (ports[0] == nullptr || ports[1] == nullptr || jack_activate (client) != 0)
        return 1;

    std::signal (SIGTERM, [] (int) { running = false; });
    std::signal (SIGINT, [] (int) { running = false; });
    std::printf ("playing\n");
    std::fflush (stdout);
    while (running)
        pause();
    jack_client_close (client);
    return 0;
}
