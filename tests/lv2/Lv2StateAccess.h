#pragma once

// The LV2 state interface as a host uses it, for the LV2 tests: saving what the plug-in stores, restoring
// entries by key, and JUCE's memory-block text of a state, both ways.

#include "Lv2Host.h"

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/state/state.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace lv2state
{
const std::string vuskUri = "https://tavisk.audio/lv2/vusk";
const std::string stateKey = vuskUri + ":StateString";
const std::string programKey = vuskUri + ":Program";

struct SavedState
{
    std::string key, text;
    LV2_URID type = 0;
    uint32_t flags = 0;
    int stores = 0;
};

inline const LV2_State_Interface* stateInterface (const lv2host::Instance& inst)
{
    return static_cast<const LV2_State_Interface*> (
        lilv_instance_get_extension_data (inst.get(), LV2_STATE__interface));
}

inline SavedState saveState (const lv2host::Instance& inst, lv2host::UridMap& urids)
{
    struct Sink
    {
        SavedState saved;
        lv2host::UridMap* urids;
    } sink { {}, &urids };
    const auto store = [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type,
                           uint32_t flags) -> LV2_State_Status
    {
        auto* s = static_cast<Sink*> (h);
        s->saved.key = s->urids->unmap (key);
        s->saved.text.assign (static_cast<const char*> (value), size);
        if (! s->saved.text.empty() && s->saved.text.back() == '\0')
            s->saved.text.pop_back();
        s->saved.type = type;
        s->saved.flags = flags;
        ++s->saved.stores;
        return LV2_STATE_SUCCESS;
    };
    const auto* iface = stateInterface (inst);
    EXPECT_NE (iface, nullptr);
    if (iface != nullptr)
    {
        EXPECT_EQ (iface->save (lilv_instance_get_handle (inst.get()), store, &sink, LV2_STATE_IS_POD, nullptr),
                   LV2_STATE_SUCCESS);
    }
    return sink.saved;
}

// One value a host hands back on restore: its key, bytes as stored (a text with its terminator) and type.
struct Entry
{
    std::string key, bytes;
    LV2_URID type = 0;
    uint32_t flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
};

// Hands the plug-in the entries through its state interface, as a host restoring them would.
inline LV2_State_Status restoreEntries (const lv2host::Instance& inst, lv2host::UridMap& urids,
                                        const std::vector<Entry>& entries)
{
    struct Source
    {
        const std::vector<Entry>* entries;
        lv2host::UridMap* urids;
    } source { &entries, &urids };
    const auto retrieve = [] (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type,
                              uint32_t* flags) -> const void*
    {
        auto* s = static_cast<Source*> (h);
        for (const auto& e : *s->entries)
            if (s->urids->map (e.key.c_str()) == key)
            {
                *size = e.bytes.size();
                *type = e.type;
                *flags = e.flags;
                return e.bytes.data();
            }
        return nullptr;
    };
    const auto* iface = stateInterface (inst);
    return iface == nullptr ? LV2_STATE_ERR_NO_FEATURE
                            : iface->restore (lilv_instance_get_handle (inst.get()), retrieve, &source, 0, nullptr);
}

inline LV2_State_Status restoreFrom (const lv2host::Instance& inst, lv2host::UridMap& urids, const SavedState& saved)
{
    return restoreEntries (inst, urids, { { saved.key, saved.text + '\0', saved.type, saved.flags } });
}

// A state text entry as the plug-in stores it.
inline Entry textEntry (lv2host::UridMap& urids, const std::string& text)
{
    return { stateKey, text + '\0', urids.map (LV2_ATOM__String) };
}

inline LV2_State_Status restoreText (const lv2host::Instance& inst, lv2host::UridMap& urids, const std::string& text)
{
    return restoreEntries (inst, urids, { textEntry (urids, text) });
}

constexpr const char* blockTable = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

// JUCE's memory-block text of bytes, as the plug-in writes it.
inline std::string blockText (const std::string& bytes)
{
    std::string text = std::to_string (bytes.size()) + ".";
    const size_t chars = bytes.size() * 8 / 6 + 3;
    text.reserve (text.size() + chars);
    for (size_t c = 0; c < chars; ++c)
    {
        int value = 0;
        for (int bit = 0; bit < 6; ++bit)
        {
            const size_t at = c * 6 + (size_t) bit;
            if (at / 8 < bytes.size() && (((unsigned char) bytes[at / 8] >> (at % 8)) & 1) != 0)
                value |= 1 << bit;
        }
        text += blockTable[value];
    }
    return text;
}

// The bytes of such a text (empty when it is not one).
inline std::string blockBytes (const std::string& text)
{
    const auto dot = text.find ('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    const auto count = (size_t) std::stoul (text.substr (0, dot));
    std::string bytes (count, '\0');
    for (size_t c = dot + 1; c < text.size(); ++c)
    {
        const auto* at = std::strchr (blockTable, text[c]);
        if (at == nullptr || *at == 0)
            return {};
        const auto value = (unsigned) (at - blockTable);
        for (int bit = 0; bit < 6; ++bit)
        {
            const size_t position = (c - dot - 1) * 6 + (size_t) bit;
            if ((value >> bit & 1) != 0 && position / 8 < count)
                bytes[position / 8] = (char) (bytes[position / 8] | 1 << (position % 8));
        }
    }
    return bytes;
}

// JUCE's binary XML of a text: magic number, length, the text and a zero byte.
inline std::string binaryXml (const std::string& xml)
{
    std::string bytes = "VC2!";
    for (int shift = 0; shift < 32; shift += 8)
        bytes += (char) (xml.size() >> shift);
    return bytes + xml + '\0';
}

// The XML text inside a saved state text.
inline std::string stateXml (const std::string& text)
{
    const auto bytes = blockBytes (text);
    return bytes.size() > 9 ? bytes.substr (8, bytes.size() - 9) : std::string();
}

// The knob's value as the saved XML spells it ("80.0"), or "none".
inline std::string savedKnob (const std::string& text)
{
    std::smatch found;
    const auto xml = stateXml (text);
    return std::regex_search (xml, found, std::regex ("<PARAM id=\"vusk\" value=\"([^\"]*)\"")) ? found[1].str()
                                                                                                : "none";
}
} // namespace lv2state
