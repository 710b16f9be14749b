#include "ClapPluginInstance.h"
#include "ClapStateStreams.h"
#include "PluginProcessor.h"

#include <clap/ext/audio-ports.h>

#include <cmath>
#include <cstring>

namespace clapshell
{

PluginInstance::PluginInstance (const clap_host_t* h, const clap_plugin_descriptor_t* descriptor,
                                std::unique_ptr<juce::AudioProcessor> p)
    : host (h),
      threads (h),
      processor (std::move (p)),
      ports (*processor),
      params (*processor, [this] { editorChangedParameter(); })
{
    processor->addListener (this);

    plugin.desc = descriptor;
    plugin.plugin_data = this;
    plugin.init = [] (const clap_plugin_t* pl) { return of (pl).init(); };
    plugin.destroy = [] (const clap_plugin_t* pl) { delete &of (pl); };
    plugin.activate = [] (const clap_plugin_t* pl, double rate, uint32_t, uint32_t maxFrames)
    { return of (pl).activate (rate, maxFrames); };
    plugin.deactivate = [] (const clap_plugin_t* pl) { of (pl).deactivate(); };
    plugin.start_processing = [] (const clap_plugin_t* pl) { return of (pl).active; };
    plugin.stop_processing = [] (const clap_plugin_t*) {};
    plugin.reset = [] (const clap_plugin_t* pl) { of (pl).processor->reset(); };
    plugin.process = [] (const clap_plugin_t* pl, const clap_process_t* pr)
    { return pr != nullptr ? of (pl).process (*pr) : CLAP_PROCESS_ERROR; };
    plugin.get_extension = extension;
    plugin.on_main_thread = [] (const clap_plugin_t* pl) { of (pl).onMainThread(); };
}

PluginInstance::~PluginInstance()
{
    // The editor goes before the processor, and nothing may call back into a half-destroyed instance.
    guiDestroy();
    processor->removeListener (this);
}

PluginInstance& PluginInstance::of (const clap_plugin_t* p)
{
    return *static_cast<PluginInstance*> (p->plugin_data);
}

bool PluginInstance::init()
{
    threads.queryHost();
    hostParams = hostExtension<clap_host_params_t> (host, CLAP_EXT_PARAMS);
    hostGui = hostExtension<clap_host_gui_t> (host, CLAP_EXT_GUI);
    hostLatency = hostExtension<clap_host_latency_t> (host, CLAP_EXT_LATENCY);
    messageLoop = std::make_unique<HostMessageLoop> (host, threads);
    return true;
}

//==============================================================================
bool PluginInstance::activate (double sampleRate, uint32_t maxFrames)
{
    if (active || ! std::isfinite (sampleRate) || sampleRate <= 0.0 || maxFrames == 0)
        return false;

    preparedFrames = juce::jmin (maxFrames, maxPreparedFrames);
    const int channels = juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());

    // Everything the audio thread needs is sized here, so that process never allocates.
    scratch.setSize (channels, (int) preparedFrames);
    midi.ensureSize (256);
    processor->setRateAndBufferSizeDetails (sampleRate, (int) preparedFrames);
    processor->prepareToPlay (sampleRate, (int) preparedFrames);
    active = true;
    return true;
}

void PluginInstance::deactivate()
{
    if (! active)
        return;
    processor->releaseResources();
    active = false;
}

clap_process_status PluginInstance::process (const clap_process_t& p)
{
    if (! active)
        return CLAP_PROCESS_ERROR;

    const auto* in = p.in_events;
    const uint32_t numEvents = in != nullptr && in->size != nullptr && in->get != nullptr ? in->size (in) : 0;
    uint32_t next = 0;
    uint32_t pos = 0;

    // Parameter changes take effect at their sample: the block is split at each event.
    while (pos < p.frames_count)
    {
        uint32_t end = p.frames_count;
        for (; next < numEvents; ++next)
        {
            const auto* event = in->get (in, next);
            if (event == nullptr)
                continue;
            if (event->time > pos)
            {
                end = juce::jmin (end, event->time);
                break;
            }
            params.applyEvent (*event);
        }

        end = juce::jmin (end, pos + preparedFrames);
        processSegment (p, pos, end - pos);
        pos = end;
    }

    for (; next < numEvents; ++next)
        if (const auto* event = in->get (in, next))
            params.applyEvent (*event);

    params.sendEditorChanges (p.out_events);
    return CLAP_PROCESS_CONTINUE;
}

void PluginInstance::processSegment (const clap_process_t& p, uint32_t offset, uint32_t numFrames)
{
    const int channels = scratch.getNumChannels();
    const int n = (int) numFrames;
    const auto* input = p.audio_inputs_count > 0 ? p.audio_inputs : nullptr;

    // Through the scratch buffer, so in-place, out-of-place and crossed host buffers all come out right.
    for (int ch = 0; ch < channels; ++ch)
    {
        float* dst = scratch.getWritePointer (ch);
        const float* src = input != nullptr && input->data32 != nullptr && (uint32_t) ch < input->channel_count
                               ? input->data32[ch]
                               : nullptr;
        if (src != nullptr)
            std::memcpy (dst, src + offset, sizeof (float) * numFrames);
        else
            juce::FloatVectorOperations::clear (dst, n);
    }

    juce::AudioBuffer<float> view (scratch.getArrayOfWritePointers(), channels, n);
    if (processor->isSuspended())
        view.clear();
    else
        processor->processBlock (view, midi);
    midi.clear();

    for (uint32_t port = 0; port < p.audio_outputs_count; ++port)
    {
        auto& out = p.audio_outputs[port];
        out.constant_mask = 0;
        if (out.data32 == nullptr)
            continue;
        for (uint32_t ch = 0; ch < out.channel_count; ++ch)
        {
            float* dst = out.data32[ch];
            if (dst == nullptr)
                continue;
            if (port == 0 && (int) ch < channels)
                std::memcpy (dst + offset, scratch.getReadPointer ((int) ch), sizeof (float) * numFrames);
            else
                juce::FloatVectorOperations::clear (dst + offset, n);
        }
    }
}

void PluginInstance::onMainThread()
{
    if (latencyChangePending.exchange (false))
        reportLatencyChange();
}

//==============================================================================
void PluginInstance::flushParameters (const clap_input_events_t* in, const clap_output_events_t* out)
{
    if (in != nullptr && in->size != nullptr && in->get != nullptr)
    {
        const uint32_t count = in->size (in);
        for (uint32_t i = 0; i < count; ++i)
            if (const auto* event = in->get (in, i))
                params.applyEvent (*event);
    }
    params.sendEditorChanges (out);
}

void PluginInstance::editorChangedParameter()
{
    // The host then calls process or flush, which hands over the queued changes.
    if (hostParams != nullptr && hostParams->request_flush != nullptr && ! threads.isAudioThread())
        hostParams->request_flush (host);
}

bool PluginInstance::saveState (const clap_ostream_t* stream)
{
    juce::MemoryBlock data;
    processor->getStateInformation (data);
    return ! data.isEmpty() && writeWholly (stream, data);
}

bool PluginInstance::loadState (const clap_istream_t* stream)
{
    juce::MemoryBlock data;
    if (! readWholly (stream, data, maxStateBytes) || data.isEmpty())
        return false;

    // A block the processor would ignore (cut, unreadable, too deep, another root) is refused unread, so the
    // host learns that nothing was restored.
    if (! isRestorableState (data.getData(), (int) data.getSize()))
        return false;

    // The host asked for this state and reads the values itself: a rescan or an edit reported now would
    // tell it that its freshly loaded project has changed (qtractor then asks to save it on every close).
    params.whileRestoringState ([&] { processor->setStateInformation (data.getData(), (int) data.getSize()); });
    return true;
}

//==============================================================================
// Calls f with the open editor's frame on JUCE's message thread; false without an editor.
template <typename Fn>
auto PluginInstance::withFrame (const clap_plugin_t* p, Fn&& f)
{
    auto& self = of (p);
    return self.editorFrame != nullptr && onMessageThread ([&] { return f (*self.editorFrame); });
}

// Hosts ask this while scanning, often with a bare host that offers no extensions, so the answer must not
// depend on how the message loop runs; gui.create settles that.
bool PluginInstance::guiIsSupported (const char* api, bool isFloating) const
{
    return api != nullptr && std::strcmp (api, CLAP_WINDOW_API_X11) == 0 && ! isFloating && messageLoop != nullptr
           && processor->hasEditor();
}

bool PluginInstance::guiCreate (const char* api, bool isFloating)
{
    if (editorFrame != nullptr || ! guiIsSupported (api, isFloating) || ! threads.isMainThread())
        return false;

    messageLoop->settleForEditor();
    return onMessageThread (
        [this]
        {
            auto* editor = processor->createEditorIfNeeded();
            if (editor == nullptr)
                return false;

            editorFrame =
                std::make_unique<EditorFrame> (*processor, *editor,
                                               [this] (uint32_t w, uint32_t h)
                                               {
                                                   if (hostGui != nullptr && hostGui->request_resize != nullptr)
                                                       hostGui->request_resize (host, w, h);
                                               });
            return true;
        });
}

bool PluginInstance::guiShow (bool shouldBeShown)
{
    return withFrame (&plugin,
                      [&] (EditorFrame& frame)
                      {
                          frame.setShown (shouldBeShown);
                          return true;
                      });
}

void PluginInstance::guiDestroy()
{
    if (editorFrame != nullptr)
        onMessageThread ([this] { editorFrame.reset(); });
}

bool PluginInstance::guiSetParent (const clap_window_t* window)
{
    if (window == nullptr || window->api == nullptr || std::strcmp (window->api, CLAP_WINDOW_API_X11) != 0)
        return false;
    return withFrame (&plugin, [&] (EditorFrame& frame) { return frame.attachTo (window->x11); });
}

//==============================================================================
void PluginInstance::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    if (! details.latencyChanged)
        return;

    if (threads.isMainThread() && juce::MessageManager::existsAndIsCurrentThread())
    {
        reportLatencyChange();
    }
    else
    {
        latencyChangePending = true;
        if (host->request_callback != nullptr)
            host->request_callback (host);
    }
}

void PluginInstance::reportLatencyChange()
{
    // The host may only take a new latency while the plug-in is inactive.
    if (active)
    {
        if (host->request_restart != nullptr)
            host->request_restart (host);
    }
    else if (hostLatency != nullptr && hostLatency->changed != nullptr)
    {
        hostLatency->changed (host);
    }
}

//==============================================================================
const clap_plugin_audio_ports_t PluginInstance::audioPortsExtension {
    [] (const clap_plugin_t* p, bool isInput) { return of (p).ports.count (isInput); },
    [] (const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info)
    { return info != nullptr && of (p).ports.get (index, isInput, *info); },
};

const clap_plugin_audio_ports_config_t PluginInstance::audioPortsConfigExtension {
    [] (const clap_plugin_t* p) { return of (p).ports.configCount(); },
    [] (const clap_plugin_t* p, uint32_t index, clap_audio_ports_config_t* config)
    { return config != nullptr && of (p).ports.getConfig (index, *config); },
    [] (const clap_plugin_t* p, clap_id id)
    {
        auto& self = of (p);
        return ! self.active && self.ports.selectConfig (id);
    },
};

const clap_plugin_params_t PluginInstance::paramsExtension {
    [] (const clap_plugin_t* p) { return of (p).params.count(); },
    [] (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info)
    { return info != nullptr && of (p).params.getInfo (index, *info); },
    [] (const clap_plugin_t* p, clap_id id, double* value)
    { return value != nullptr && of (p).params.getValue (id, *value); },
    [] (const clap_plugin_t* p, clap_id id, double value, char* display, uint32_t size)
    { return of (p).params.valueToText (id, value, display, size); },
    [] (const clap_plugin_t* p, clap_id id, const char* display, double* value)
    { return value != nullptr && of (p).params.textToValue (id, display, *value); },
    [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out)
    { of (p).flushParameters (in, out); },
};

const clap_plugin_state_t PluginInstance::stateExtension {
    [] (const clap_plugin_t* p, const clap_ostream_t* stream) { return of (p).saveState (stream); },
    [] (const clap_plugin_t* p, const clap_istream_t* stream) { return of (p).loadState (stream); },
};

const clap_plugin_latency_t PluginInstance::latencyExtension {
    [] (const clap_plugin_t* p) { return (uint32_t) juce::jmax (0, of (p).processor->getLatencySamples()); },
};

const clap_plugin_gui_t PluginInstance::guiExtension {
    [] (const clap_plugin_t* p, const char* api, bool isFloating) { return of (p).guiIsSupported (api, isFloating); },
    [] (const clap_plugin_t* p, const char** api, bool* isFloating)
    {
        if (api == nullptr || isFloating == nullptr || ! of (p).guiIsSupported (CLAP_WINDOW_API_X11, false))
            return false;
        *api = CLAP_WINDOW_API_X11;
        *isFloating = false;
        return true;
    },
    [] (const clap_plugin_t* p, const char* api, bool isFloating) { return of (p).guiCreate (api, isFloating); },
    [] (const clap_plugin_t* p) { of (p).guiDestroy(); },
    [] (const clap_plugin_t* p, double scale)
    { return withFrame (p, [&] (EditorFrame& frame) { return frame.setHostScale (scale); }); },
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
    {
        return width != nullptr && height != nullptr
               && withFrame (p,
                             [&] (EditorFrame& frame)
                             {
                                 frame.getPhysicalSize (*width, *height);
                                 return true;
                             });
    },
    [] (const clap_plugin_t* p) { return withFrame (p, [] (EditorFrame& frame) { return frame.canResize(); }); },
    [] (const clap_plugin_t* p, clap_gui_resize_hints_t* hints)
    { return hints != nullptr && withFrame (p, [&] (EditorFrame& frame) { return frame.getResizeHints (*hints); }); },
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
    {
        return width != nullptr && height != nullptr
               && withFrame (p, [&] (EditorFrame& frame) { return frame.adjustPhysicalSize (*width, *height); });
    },
    [] (const clap_plugin_t* p, uint32_t width, uint32_t height)
    { return withFrame (p, [&] (EditorFrame& frame) { return frame.setPhysicalSize (width, height); }); },
    [] (const clap_plugin_t* p, const clap_window_t* window) { return of (p).guiSetParent (window); },
    [] (const clap_plugin_t*, const clap_window_t*) { return false; },
    [] (const clap_plugin_t*, const char*) {},
    [] (const clap_plugin_t* p) { return of (p).guiShow (true); },
    [] (const clap_plugin_t* p) { return of (p).guiShow (false); },
};

const clap_plugin_timer_support_t PluginInstance::timerExtension {
    [] (const clap_plugin_t* p, clap_id id)
    {
        if (auto& loop = of (p).messageLoop)
            loop->onTimer (id);
    },
};

const clap_plugin_posix_fd_support_t PluginInstance::posixFdExtension {
    [] (const clap_plugin_t* p, int fd, clap_posix_fd_flags_t flags)
    {
        if (auto& loop = of (p).messageLoop)
            loop->onFd (fd, flags);
    },
};

const void* PluginInstance::extension (const clap_plugin_t*, const char* id)
{
    if (id == nullptr)
        return nullptr;

    const struct
    {
        const char* id;
        const void* table;
    } tables[] = {
        { CLAP_EXT_AUDIO_PORTS, &audioPortsExtension }, { CLAP_EXT_AUDIO_PORTS_CONFIG, &audioPortsConfigExtension },
        { CLAP_EXT_PARAMS, &paramsExtension },          { CLAP_EXT_STATE, &stateExtension },
        { CLAP_EXT_LATENCY, &latencyExtension },        { CLAP_EXT_GUI, &guiExtension },
        { CLAP_EXT_TIMER_SUPPORT, &timerExtension },    { CLAP_EXT_POSIX_FD_SUPPORT, &posixFdExtension },
    };

    for (const auto& t : tables)
        if (std::strcmp (id, t.id) == 0)
            return t.table;
    return nullptr;
}

} // namespace clapshell
