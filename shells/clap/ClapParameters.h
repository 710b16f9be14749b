#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <clap/events.h>
#include <clap/ext/params.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace clapshell
{

// The CLAP id of a parameter: juce::String::hashCode of its ID as an unsigned 32-bit number, so that the
// id stays the same however the parameter list is ordered.
clap_id parameterIdFor (const juce::String& parameterID);

// Exposes the processor's ranged parameters to the host in plain (unnormalised) values, applies the host's
// value events and carries the editor's gestures and changes back to the host without a lock on the
// consuming side.
class ParameterBridge : private juce::AudioProcessorParameter::Listener
{
public:
    // onEditorChange runs on the thread that changed a parameter (never for changes the host made).
    ParameterBridge (juce::AudioProcessor&, std::function<void()> onEditorChange);
    ~ParameterBridge() override;

    uint32_t count() const noexcept { return (uint32_t) entries.size(); }
    bool getInfo (uint32_t index, clap_param_info_t&) const;
    bool getValue (clap_id, double& value) const;
    bool valueToText (clap_id, double value, char* display, uint32_t size) const;
    bool textToValue (clap_id, const char* display, double& value) const;

    // Audio thread (or main thread while inactive): applies one input event if it sets a parameter.
    void applyEvent (const clap_event_header_t&);

    // Audio thread (or main thread while inactive): sends what the editor did since the last call.
    void sendEditorChanges (const clap_output_events_t*);

    // Runs f (a state restore on the main thread) without reporting the values it sets as edits.
    void whileRestoringState (const std::function<void()>& f);

private:
    struct Entry
    {
        clap_id id;
        juce::RangedAudioParameter* parameter;
        std::atomic<float>* hostValue; // normalised value the host set last, so it is not echoed back
    };

    struct Change
    {
        uint16_t type; // CLAP_EVENT_PARAM_VALUE, _GESTURE_BEGIN or _GESTURE_END
        clap_id id;
        double value;
    };

    const Entry* find (clap_id) const noexcept;
    const Entry* findByParameterIndex (int) const noexcept;
    void push (const Change&);

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    std::vector<Entry> entries; // sorted by id
    std::unique_ptr<std::atomic<float>[]> hostValues;
    std::atomic<bool> restoringState { false };
    std::function<void()> onEditorChange;

    static constexpr float noHostValue = -1.0f; // outside the normalised range
    static constexpr int queueSize = 4096;
    juce::AbstractFifo fifo { queueSize };
    std::array<Change, queueSize> queue {};
    juce::SpinLock producerLock; // writers are non-audio threads; the reader never takes it
};

} // namespace clapshell
