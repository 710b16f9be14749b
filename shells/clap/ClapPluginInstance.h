#pragma once

#include "ClapAudioPorts.h"
#include "ClapEditorFrame.h"
#include "ClapHostThreads.h"
#include "ClapMessageLoop.h"
#include "ClapParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/plugin.h>

#include <atomic>
#include <memory>

namespace clapshell
{

// One CLAP plug-in instance around one juce::AudioProcessor, which it owns and drives only through
// juce::AudioProcessor. The C callbacks of clap_plugin_t and of each extension land in the members below.
class PluginInstance : private juce::AudioProcessorListener
{
public:
    PluginInstance (const clap_host_t*, const clap_plugin_descriptor_t*, std::unique_ptr<juce::AudioProcessor>);
    ~PluginInstance() override;

    const clap_plugin_t* clapPlugin() const noexcept { return &plugin; }

    // The largest block the processor is prepared for; longer host blocks are processed in pieces.
    static constexpr uint32_t maxPreparedFrames = 65536;
    // A larger state is refused rather than read into memory.
    static constexpr size_t maxStateBytes = 64u << 20;

private:
    static PluginInstance& of (const clap_plugin_t*);
    static const void* extension (const clap_plugin_t*, const char* id);

    bool init();
    bool activate (double sampleRate, uint32_t maxFrames);
    void deactivate();
    clap_process_status process (const clap_process_t&);
    void processSegment (const clap_process_t&, uint32_t offset, uint32_t numFrames);
    void onMainThread();

    void flushParameters (const clap_input_events_t*, const clap_output_events_t*);
    void editorChangedParameter();
    bool saveState (const clap_ostream_t*);
    bool loadState (const clap_istream_t*);

    bool guiIsSupported (const char* api, bool isFloating) const;
    bool guiCreate (const char* api, bool isFloating);
    void guiDestroy();
    bool guiShow (bool shouldBeShown);
    bool guiSetParent (const clap_window_t*);

    // Runs f as JUCE's message thread: at once when the host's thread is that thread, else under JUCE's
    // message manager lock (the editor then lives on JUCE's own message thread).
    template <typename Fn>
    static auto onMessageThread (Fn&& f)
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            return f();
        const juce::MessageManagerLock lock;
        return f();
    }
    template <typename Fn>
    static auto withFrame (const clap_plugin_t*, Fn&&);

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
    void reportLatencyChange();

    static const clap_plugin_audio_ports_t audioPortsExtension;
    static const clap_plugin_audio_ports_config_t audioPortsConfigExtension;
    static const clap_plugin_params_t paramsExtension;
    static const clap_plugin_state_t stateExtension;
    static const clap_plugin_latency_t latencyExtension;
    static const clap_plugin_gui_t guiExtension;
    static const clap_plugin_timer_support_t timerExtension;
    static const clap_plugin_posix_fd_support_t posixFdExtension;

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const clap_host_t* host;
    HostThreads threads;
    std::unique_ptr<juce::AudioProcessor> processor;
    AudioPorts ports;
    ParameterBridge params;
    std::unique_ptr<HostMessageLoop> messageLoop;
    std::unique_ptr<EditorFrame> editorFrame;

    const clap_host_params_t* hostParams = nullptr;
    const clap_host_gui_t* hostGui = nullptr;
    const clap_host_latency_t* hostLatency = nullptr;

    juce::AudioBuffer<float> scratch;
    juce::MidiBuffer midi;
    uint32_t preparedFrames = 0;
    bool active = false;
    std::atomic<bool> latencyChangePending { false };

    clap_plugin_t plugin {};
};

} // namespace clapshell
