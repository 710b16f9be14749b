#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace clapt
{

namespace
{
thread_local bool onAudioThread = false;
}

//==============================================================================
const char* modulePath()
{
    if (const char* env = std::getenv ("VUSK_CLAP_MODULE"))
        return env;
    return VUSK_CLAP_MODULE;
}

const clap_plugin_entry_t& moduleEntry()
{
    static const clap_plugin_entry_t* entry = []
    {
        void* handle = dlopen (modulePath(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
        {
            ADD_FAILURE() << "dlopen failed: " << dlerror();
            std::abort();
        }
        auto* e = static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));
        if (e == nullptr)
        {
            ADD_FAILURE() << "no clap_entry in " << modulePath();
            std::abort();
        }
        return e;
    }();
    return *entry;
}

EntryScope::EntryScope()
{
    const auto& entry = moduleEntry();
    EXPECT_TRUE (entry.init (modulePath()));
    pluginFactory = static_cast<const clap_plugin_factory_t*> (entry.get_factory (CLAP_PLUGIN_FACTORY_ID));
    if (pluginFactory == nullptr)
    {
        ADD_FAILURE() << "no plug-in factory";
        std::abort();
    }
}

EntryScope::~EntryScope()
{
    moduleEntry().deinit();
}

//==============================================================================
TestHost::TestHost (HostOptions o) : options (o), mainThread (std::this_thread::get_id())
{
    host.clap_version = CLAP_VERSION;
    host.host_data = this;
    host.name = "Vusk test host";
    host.vendor = "Tavisk Audio";
    host.url = "https://tavisk.audio";
    host.version = "1";
    host.get_extension = extension;
    host.request_restart = [] (const clap_host_t* h) { ++of (h).restartRequests; };
    host.request_process = [] (const clap_host_t*) {};
    host.request_callback = [] (const clap_host_t* h) { ++of (h).callbackRequests; };
}

TestHost& TestHost::of (const clap_host_t* h)
{
    return *static_cast<TestHost*> (h->host_data);
}

void TestHost::asAudioThread (const std::function<void()>& f)
{
    std::thread audio (
        [&]
        {
            onAudioThread = true;
            f();
        });
    audio.join();
}

const void* TestHost::extension (const clap_host_t* h, const char* id)
{
    auto& self = of (h);

    static const clap_host_thread_check_t threadCheck {
        [] (const clap_host_t* hh) { return std::this_thread::get_id() == of (hh).mainThread; },
        [] (const clap_host_t*) { return onAudioThread; },
    };
    static const clap_host_params_t params {
        [] (const clap_host_t* hh, clap_param_rescan_flags flags)
        {
            ++of (hh).paramRescans;
            of (hh).lastRescanFlags = flags;
        },
        [] (const clap_host_t*, clap_id, clap_param_clear_flags) {},
        [] (const clap_host_t* hh) { ++of (hh).flushRequests; },
    };
    static const clap_host_state_t state {
        [] (const clap_host_t* hh) { ++of (hh).dirtyMarks; },
    };
    static const clap_host_latency_t latency {
        [] (const clap_host_t* hh) { ++of (hh).latencyChanges; },
    };
    static const clap_host_gui_t gui {
        [] (const clap_host_t*) {},
        [] (const clap_host_t* hh, uint32_t w, uint32_t hgt)
        {
            auto& me = of (hh);
            ++me.resizeRequests;
            me.lastResizeWidth = w;
            me.lastResizeHeight = hgt;
            return true;
        },
        [] (const clap_host_t*) { return true; },
        [] (const clap_host_t*) { return true; },
        [] (const clap_host_t*, bool) {},
    };
    static const clap_host_timer_support_t timers {
        [] (const clap_host_t* hh, uint32_t period, clap_id* timerId)
        {
            auto& me = of (hh);
            *timerId = me.nextTimerId++;
            me.timers[*timerId] = period;
            return true;
        },
        [] (const clap_host_t* hh, clap_id timerId) { return of (hh).timers.erase (timerId) == 1; },
    };
    static const clap_host_posix_fd_support_t fdSupport {
        [] (const clap_host_t* hh, int fd, clap_posix_fd_flags_t flags)
        {
            auto& me = of (hh);
            if (me.fds.count (fd) != 0)
                return false;
            me.fds[fd] = flags;
            return true;
        },
        [] (const clap_host_t* hh, int fd, clap_posix_fd_flags_t flags)
        {
            auto& me = of (hh);
            if (me.fds.count (fd) == 0)
                return false;
            me.fds[fd] = flags;
            return true;
        },
        [] (const clap_host_t* hh, int fd) { return of (hh).fds.erase (fd) == 1; },
    };

    if (std::strcmp (id, CLAP_EXT_THREAD_CHECK) == 0)
        return self.options.threadCheck ? &threadCheck : nullptr;
    if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)
        return &params;
    if (std::strcmp (id, CLAP_EXT_STATE) == 0)
        return &state;
    if (std::strcmp (id, CLAP_EXT_LATENCY) == 0)
        return &latency;
    if (std::strcmp (id, CLAP_EXT_GUI) == 0)
        return &gui;
    if (std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0)
        return self.options.timers ? &timers : nullptr;
    if (std::strcmp (id, CLAP_EXT_POSIX_FD_SUPPORT) == 0)
        return self.options.fds ? &fdSupport : nullptr;
    return nullptr;
}

//==============================================================================
Plugin::Plugin (const EntryScope& entry, TestHost& host)
{
    const auto& factory = entry.factory();
    plugin = factory.create_plugin (&factory, host.get(), factory.get_plugin_descriptor (&factory, 0)->id);
    if (plugin == nullptr)
    {
        ADD_FAILURE() << "create_plugin failed";
        std::abort();
    }
    EXPECT_TRUE (plugin->init (plugin));
}

Plugin::~Plugin()
{
    plugin->destroy (plugin);
}

void Plugin::pumpMessages (int milliseconds, TestHost& host)
{
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::milliseconds (milliseconds);
    auto nextTick = clock::now();

    const auto* timerExt = ext<clap_plugin_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
    const auto* fdExt = ext<clap_plugin_posix_fd_support_t> (CLAP_EXT_POSIX_FD_SUPPORT);

    while (clock::now() < end)
    {
        std::vector<pollfd> pfds;
        for (const auto& [fd, flags] : host.fds)
            pfds.push_back ({ fd, (short) ((flags & CLAP_POSIX_FD_READ) ? POLLIN : 0), 0 });

        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds> (nextTick - clock::now()).count();
        poll (pfds.data(), pfds.size(), (int) std::max<int64_t> (0, std::min<int64_t> (wait, 5)));

        for (const auto& p : pfds)
            if (p.revents != 0 && fdExt != nullptr && host.fds.count (p.fd) != 0)
                fdExt->on_fd (plugin, p.fd, (p.revents & POLLIN) ? CLAP_POSIX_FD_READ : CLAP_POSIX_FD_ERROR);

        if (clock::now() >= nextTick)
        {
            const auto timers = host.timers; // a callback may register or unregister
            for (const auto& [id, period] : timers)
                if (timerExt != nullptr)
                    timerExt->on_timer (plugin, id);
            nextTick = clock::now() + std::chrono::milliseconds (20);
        }
    }
}

//==============================================================================
InputEvents::InputEvents()
{
    list.ctx = this;
    list.size = [] (const clap_input_events_t* l)
    { return (uint32_t) static_cast<InputEvents*> (l->ctx)->events.size(); };
    list.get = [] (const clap_input_events_t* l, uint32_t index) -> const clap_event_header_t*
    {
        auto& evs = static_cast<InputEvents*> (l->ctx)->events;
        return index < evs.size() ? reinterpret_cast<const clap_event_header_t*> (evs[index].data()) : nullptr;
    };
}

void InputEvents::addParamValue (uint32_t time, clap_id id, double value)
{
    clap_event_param_value_t ev {};
    ev.header = { sizeof (ev), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    ev.param_id = id;
    ev.note_id = -1;
    ev.port_index = -1;
    ev.channel = -1;
    ev.key = -1;
    ev.value = value;
    const auto* bytes = reinterpret_cast<const uint8_t*> (&ev);
    events.emplace_back (bytes, bytes + sizeof (ev));
}

void InputEvents::addGesture (uint32_t time, clap_id id, bool begin)
{
    clap_event_param_gesture_t ev {};
    ev.header = { sizeof (ev), time, CLAP_CORE_EVENT_SPACE_ID,
                  (uint16_t) (begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END), 0 };
    ev.param_id = id;
    const auto* bytes = reinterpret_cast<const uint8_t*> (&ev);
    events.emplace_back (bytes, bytes + sizeof (ev));
}

OutputEvents::OutputEvents()
{
    list.ctx = this;
    list.try_push = [] (const clap_output_events_t* l, const clap_event_header_t* h)
    {
        auto& self = *static_cast<OutputEvents*> (l->ctx);
        if (h->space_id != CLAP_CORE_EVENT_SPACE_ID)
            return false;
        if (h->type == CLAP_EVENT_PARAM_VALUE)
        {
            const auto* ev = reinterpret_cast<const clap_event_param_value_t*> (h);
            self.events.push_back ({ h->type, ev->param_id, ev->value });
        }
        else if (h->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || h->type == CLAP_EVENT_PARAM_GESTURE_END)
        {
            const auto* ev = reinterpret_cast<const clap_event_param_gesture_t*> (h);
            self.events.push_back ({ h->type, ev->param_id, 0.0 });
        }
        else
        {
            self.events.push_back ({ h->type, CLAP_INVALID_ID, 0.0 });
        }
        return true;
    };
}

const clap_input_events_t* emptyInput()
{
    static InputEvents none;
    return none.get();
}

const clap_output_events_t* discardingOutput()
{
    static const clap_output_events_t out { nullptr, [] (const clap_output_events_t*, const clap_event_header_t*)
                                            { return true; } };
    return &out;
}

//==============================================================================
AudioBlock::AudioBlock (uint32_t channels, uint32_t frames, bool place)
    : numChannels (channels),
      numFrames (frames),
      inPlace (place),
      inputs (channels, std::vector<float> (frames, 0.0f)),
      outputs (channels, std::vector<float> (frames, 0.0f))
{
    for (uint32_t ch = 0; ch < channels; ++ch)
    {
        inPtrs.push_back (inputs[ch].data());
        outPtrs.push_back (inPlace ? inputs[ch].data() : outputs[ch].data());
    }
}

clap_process_t AudioBlock::makeProcess (const clap_input_events_t* in, const clap_output_events_t* out)
{
    inBuffer = { inPtrs.data(), nullptr, numChannels, 0, 0 };
    outBuffer = { outPtrs.data(), nullptr, numChannels, 0, 0 };

    clap_process_t p {};
    p.steady_time = -1;
    p.frames_count = numFrames;
    p.transport = nullptr;
    p.audio_inputs = &inBuffer;
    p.audio_outputs = &outBuffer;
    p.audio_inputs_count = 1;
    p.audio_outputs_count = 1;
    p.in_events = in;
    p.out_events = out;
    return p;
}

//==============================================================================
WriteStream::WriteStream (int64_t perCall, bool f) : maxPerCall (perCall), fail (f)
{
    stream.ctx = this;
    stream.write = [] (const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t
    {
        auto& self = *static_cast<WriteStream*> (s->ctx);
        if (self.fail)
            return -1;
        const auto n = self.maxPerCall > 0 ? std::min<uint64_t> (size, (uint64_t) self.maxPerCall) : size;
        const auto* b = static_cast<const uint8_t*> (buffer);
        self.bytes.insert (self.bytes.end(), b, b + n);
        return (int64_t) n;
    };
}

ReadStream::ReadStream (std::vector<uint8_t> d, int64_t perCall, bool f)
    : data (std::move (d)),
      maxPerCall (perCall),
      failAtEnd (f)
{
    stream.ctx = this;
    stream.read = [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t
    {
        auto& self = *static_cast<ReadStream*> (s->ctx);
        const uint64_t left = self.data.size() - self.position;
        if (left == 0)
            return self.failAtEnd ? -1 : 0;
        auto n = std::min<uint64_t> (size, left);
        if (self.maxPerCall > 0)
            n = std::min<uint64_t> (n, (uint64_t) self.maxPerCall);
        std::memcpy (buffer, self.data.data() + self.position, n);
        self.position += n;
        return (int64_t) n;
    };
}

//==============================================================================
clap_id knobParamId()
{
    uint32_t h = 0;
    for (const char* c = "vusk"; *c != 0; ++c)
        h = 31u * h + (uint32_t) (unsigned char) *c;
    return h;
}

std::vector<uint8_t> saveState (const Plugin& plugin)
{
    WriteStream out;
    EXPECT_TRUE (plugin.state().save (plugin.get(), out.get()));
    return out.bytes;
}

} // namespace clapt
