#include "ClapParameters.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace clapshell
{

clap_id parameterIdFor (const juce::String& parameterID)
{
    return (clap_id) (uint32_t) parameterID.hashCode();
}

ParameterBridge::ParameterBridge (juce::AudioProcessor& processor, std::function<void()> onChange)
    : onEditorChange (std::move (onChange))
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            entries.push_back ({ parameterIdFor (ranged->paramID), ranged, nullptr });

    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.id < b.id; });

    // Two IDs with one hash would make one of the parameters unreachable.
    jassert (std::adjacent_find (entries.begin(), entries.end(),
                                 [] (const Entry& a, const Entry& b) { return a.id == b.id; })
             == entries.end());

    hostValues = std::make_unique<std::atomic<float>[]> (entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        entries[i].hostValue = &hostValues[i];
        entries[i].hostValue->store (noHostValue);
        entries[i].parameter->addListener (this);
    }
}

ParameterBridge::~ParameterBridge()
{
    for (auto& e : entries)
        e.parameter->removeListener (this);
}

const ParameterBridge::Entry* ParameterBridge::find (clap_id id) const noexcept
{
    auto it =
        std::lower_bound (entries.begin(), entries.end(), id, [] (const Entry& e, clap_id key) { return e.id < key; });
    return it != entries.end() && it->id == id ? &*it : nullptr;
}

const ParameterBridge::Entry* ParameterBridge::findByParameterIndex (int index) const noexcept
{
    for (auto& e : entries)
        if (e.parameter->getParameterIndex() == index)
            return &e;
    return nullptr;
}

bool ParameterBridge::getInfo (uint32_t index, clap_param_info_t& info) const
{
    if (index >= entries.size())
        return false;

    const auto& e = entries[index];
    auto* p = e.parameter;
    const auto& range = p->getNormalisableRange();

    info = {};
    info.id = e.id;
    info.cookie = nullptr;
    info.flags = 0;
    if (p->isAutomatable())
        info.flags |= CLAP_PARAM_IS_AUTOMATABLE;
    if (p->isDiscrete() || p->isBoolean())
        info.flags |= CLAP_PARAM_IS_STEPPED;
    p->getName (CLAP_NAME_SIZE - 1).copyToUTF8 (info.name, CLAP_NAME_SIZE);
    info.module[0] = 0;
    info.min_value = range.start;
    info.max_value = range.end;
    info.default_value = p->convertFrom0to1 (p->getDefaultValue());
    return true;
}

bool ParameterBridge::getValue (clap_id id, double& value) const
{
    auto* e = find (id);
    if (e == nullptr)
        return false;
    value = e->parameter->convertFrom0to1 (e->parameter->getValue());
    return true;
}

bool ParameterBridge::valueToText (clap_id id, double value, char* display, uint32_t size) const
{
    auto* e = find (id);
    if (e == nullptr || display == nullptr || size == 0 || ! std::isfinite (value))
        return false;

    auto* p = e->parameter;
    auto text = p->getText (p->convertTo0to1 ((float) value), (int) size - 1);
    if (p->getLabel().isNotEmpty())
        text << " " << p->getLabel();
    text.copyToUTF8 (display, size);
    return true;
}

bool ParameterBridge::textToValue (clap_id id, const char* display, double& value) const
{
    auto* e = find (id);
    if (e == nullptr || display == nullptr)
        return false;

    // JUCE's own reading takes any text, junk as 0 and "35abc" as 35: only what valueToText writes (with or
    // without the unit) and plain numbers get that far.
    auto* p = e->parameter;
    std::string text = display;
    const auto isSpace = [] (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const auto trim = [&]
    {
        while (! text.empty() && isSpace (text.back()))
            text.pop_back();
        text.erase (0, (size_t) (std::find_if_not (text.begin(), text.end(), isSpace) - text.begin()));
    };
    trim();
    const auto unit = p->getLabel().toStdString();
    if (! unit.empty() && text.size() > unit.size() && text.compare (text.size() - unit.size(), unit.size(), unit) == 0)
    {
        text.resize (text.size() - unit.size());
        trim();
    }
    if (text.size() > 1 && text[0] == '+' && text[1] != '-')
        text.erase (0, 1);

    double number = 0.0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars (text.data(), end, number);
    if (text.empty() || error != std::errc() || stop != end || ! std::isfinite (number))
        return false;

    value = p->convertFrom0to1 (p->getValueForText (juce::String (text)));
    return std::isfinite (value);
}

void ParameterBridge::applyEvent (const clap_event_header_t& header)
{
    if (header.space_id != CLAP_CORE_EVENT_SPACE_ID || header.type != CLAP_EVENT_PARAM_VALUE
        || header.size < sizeof (clap_event_param_value_t))
        return;

    const auto& ev = reinterpret_cast<const clap_event_param_value_t&> (header);
    auto* e = find (ev.param_id);
    if (e == nullptr || ! std::isfinite (ev.value))
        return;

    const float normalised = e->parameter->convertTo0to1 ((float) ev.value);
    if (normalised == e->parameter->getValue())
        return;

    // The listener hears this change too; the value it carries marks it as the host's own.
    e->hostValue->store (normalised);
    e->parameter->setValueNotifyingHost (normalised);
}

void ParameterBridge::whileRestoringState (const std::function<void()>& f)
{
    restoringState = true;
    f();
    restoringState = false;
}

void ParameterBridge::sendEditorChanges (const clap_output_events_t* out)
{
    const auto scope = fifo.read (fifo.getNumReady());
    const auto send = [this, out] (int start, int size)
    {
        for (int i = start; i < start + size; ++i)
        {
            const auto& c = queue[(size_t) i];
            if (out == nullptr || out->try_push == nullptr)
                continue;

            if (c.type == CLAP_EVENT_PARAM_VALUE)
            {
                clap_event_param_value_t ev {};
                ev.header = { sizeof (ev), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
                ev.param_id = c.id;
                ev.cookie = nullptr;
                ev.note_id = -1;
                ev.port_index = -1;
                ev.channel = -1;
                ev.key = -1;
                ev.value = c.value;
                out->try_push (out, &ev.header);
            }
            else
            {
                clap_event_param_gesture_t ev {};
                ev.header = { sizeof (ev), 0, CLAP_CORE_EVENT_SPACE_ID, c.type, 0 };
                ev.param_id = c.id;
                out->try_push (out, &ev.header);
            }
        }
    };
    send (scope.startIndex1, scope.blockSize1);
    send (scope.startIndex2, scope.blockSize2);
}

void ParameterBridge::push (const Change& change)
{
    {
        const juce::SpinLock::ScopedLockType lock (producerLock);
        const auto scope = fifo.write (1);
        if (scope.blockSize1 > 0)
            queue[(size_t) scope.startIndex1] = change;
        else if (scope.blockSize2 > 0)
            queue[(size_t) scope.startIndex2] = change;
    }
    if (onEditorChange)
        onEditorChange();
}

void ParameterBridge::parameterValueChanged (int parameterIndex, float newValue)
{
    auto* e = findByParameterIndex (parameterIndex);
    if (e == nullptr)
        return;

    // The host's own change comes back here once; taking its mark lets a later edit to the same value through.
    // The mark is taken even during a restore, which may overlap an event on the audio thread.
    float hostsOwn = newValue;
    if (e->hostValue->compare_exchange_strong (hostsOwn, noHostValue) || restoringState)
        return;

    push ({ CLAP_EVENT_PARAM_VALUE, e->id, (double) e->parameter->convertFrom0to1 (newValue) });
}

void ParameterBridge::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    if (auto* e = findByParameterIndex (parameterIndex))
        push ({ (uint16_t) (gestureIsStarting ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END), e->id,
                0.0 });
}

} // namespace clapshell
