#pragma once

#include <clap/ext/thread-check.h>
#include <clap/host.h>

namespace clapshell
{

template <typename Extension>
const Extension* hostExtension (const clap_host_t* host, const char* id)
{
    if (host == nullptr || host->get_extension == nullptr)
        return nullptr;
    return static_cast<const Extension*> (host->get_extension (host, id));
}

// The host's thread-check, where it has one; without it every call counts as made on the right thread.
class HostThreads
{
public:
    explicit HostThreads (const clap_host_t* h) : host (h) {}

    void queryHost() { check = hostExtension<clap_host_thread_check_t> (host, CLAP_EXT_THREAD_CHECK); }

    bool isMainThread() const
    {
        return check == nullptr || check->is_main_thread == nullptr || check->is_main_thread (host);
    }

    bool isAudioThread() const
    {
        return check != nullptr && check->is_audio_thread != nullptr && check->is_audio_thread (host);
    }

private:
    const clap_host_t* host;
    const clap_host_thread_check_t* check = nullptr;
};

} // namespace clapshell
