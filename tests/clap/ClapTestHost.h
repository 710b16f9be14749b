#pragma once

// A small CLAP host for tests: loads the module with dlopen, offers the host extensions the plug-in uses
// and records what the plug-in asks of them. Plain C++, no JUCE.

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>
#include <clap/stream.h>

#include "ClapExtraExtensions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace clapt
{

// The plug-in module under test, loaded once per process (JUCE inside it is not meant to be unloaded
// and loaded again while the process lives).
const clap_plugin_entry_t& moduleEntry();
const char* modulePath();

// The entry initialised for as long as it lives.
class EntryScope
{
public:
    EntryScope();
    ~EntryScope();
    const clap_plugin_factory_t& factory() const { return *pluginFactory; }

private:
    const clap_plugin_factory_t* pluginFactory = nullptr;
};

struct HostOptions
{
    bool timers = true;
    bool fds = true;
    bool threadCheck = true;
};

// One clap_host_t and everything the plug-in did to it.
class TestHost
{
public:
    explicit TestHost (HostOptions = {});

    const clap_host_t* get() const { return &host; }

    // Timers and fds the plug-in registered, by id and by fd.
    std::map<clap_id, uint32_t> timers;
    std::map<int, clap_posix_fd_flags_t> fds;

    int flushRequests = 0;
    int paramRescans = 0;
    uint32_t lastRescanFlags = 0;
    int dirtyMarks = 0; // state.mark_dirty
    int latencyChanges = 0;
    int restartRequests = 0;
    int callbackRequests = 0;
    int resizeRequests = 0;
    uint32_t lastResizeWidth = 0, lastResizeHeight = 0;

    // Marks the calling thread as the host's audio thread while f runs.
    static void asAudioThread (const std::function<void()>& f);

private:
    static TestHost& of (const clap_host_t*);
    static const void* extension (const clap_host_t*, const char* id);

    HostOptions options;
    std::thread::id mainThread;
    clap_id nextTimerId = 1;
    clap_host_t host {};
};

// A created and initialised plug-in instance, destroyed with this object.
class Plugin
{
public:
    Plugin (const EntryScope&, TestHost&);
    ~Plugin();

    const clap_plugin_t* operator->() const { return plugin; }
    const clap_plugin_t* get() const { return plugin; }

    template <typename Ext>
    const Ext* ext (const char* id) const
    {
        return static_cast<const Ext*> (plugin->get_extension (plugin, id));
    }

    const clap_plugin_params_t& params() const { return *ext<clap_plugin_params_t> (CLAP_EXT_PARAMS); }
    const clap_plugin_state_t& state() const { return *ext<clap_plugin_state_t> (CLAP_EXT_STATE); }

    // Drives the plug-in's message loop the way a host's main loop would: timer ticks and fd callbacks.
    void pumpMessages (int milliseconds, TestHost&);

private:
    const clap_plugin_t* plugin = nullptr;
};

// The usual start of a test: the entry initialised, a host, and one plug-in on it.
class OnePlugin : public testing::Test
{
protected:
    EntryScope scope;
    TestHost host;
    Plugin plugin { scope, host };
};

// Input events for process or flush.
class InputEvents
{
public:
    InputEvents();
    void addParamValue (uint32_t time, clap_id id, double value);
    void addGesture (uint32_t time, clap_id id, bool begin);
    const clap_input_events_t* get() const { return &list; }
    size_t size() const { return events.size(); }

private:
    std::vector<std::vector<uint8_t>> events;
    clap_input_events_t list {};
};

// Records what the plug-in sends to the host.
class OutputEvents
{
public:
    OutputEvents();
    const clap_output_events_t* get() const { return &list; }

    struct Event
    {
        uint16_t type;
        clap_id paramId;
        double value;
    };
    std::vector<Event> events;

private:
    clap_output_events_t list {};
};

// Stereo or mono float buffers for one process call, in place or out of place.
class AudioBlock
{
public:
    AudioBlock (uint32_t channels, uint32_t frames, bool inPlace);

    float* input (uint32_t ch) { return inputs[ch].data(); }
    const float* output (uint32_t ch) const { return inPlace ? inputs[ch].data() : outputs[ch].data(); }
    uint32_t frames() const { return numFrames; }
    uint32_t channels() const { return numChannels; }

    // Fills the process struct; its pointers stay valid while this block lives.
    clap_process_t makeProcess (const clap_input_events_t*, const clap_output_events_t*);

private:
    uint32_t numChannels, numFrames;
    bool inPlace;
    std::vector<std::vector<float>> inputs, outputs;
    std::vector<float*> inPtrs, outPtrs;
    clap_audio_buffer_t inBuffer {}, outBuffer {};
};

const clap_input_events_t* emptyInput();
const clap_output_events_t* discardingOutput();

// Memory-backed streams; the reader and writer may be told to move only a few bytes per call or to fail.
class WriteStream
{
public:
    explicit WriteStream (int64_t maxPerCall = -1, bool fail = false);
    const clap_ostream_t* get() const { return &stream; }
    std::vector<uint8_t> bytes;

private:
    int64_t maxPerCall;
    bool fail;
    clap_ostream_t stream {};
};

class ReadStream
{
public:
    explicit ReadStream (std::vector<uint8_t> data, int64_t maxPerCall = -1, bool failAtEnd = false);
    const clap_istream_t* get() const { return &stream; }

private:
    std::vector<uint8_t> data;
    size_t position = 0;
    int64_t maxPerCall;
    bool failAtEnd;
    clap_istream_t stream {};
};

// The parameter id the host knows the knob by: Java-style string hash of "vusk", unsigned 32 bits.
clap_id knobParamId();

// Saves the plug-in's state; fails the calling test if the plug-in refuses.
std::vector<uint8_t> saveState (const Plugin&);

} // namespace clapt
