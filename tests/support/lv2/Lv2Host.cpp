#include "Lv2Host.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

namespace lv2host
{
// ---------------------------------------------------------------------------------------------------------
UridMap::UridMap()
{
    mapFeatureData.handle = this;
    mapFeatureData.map = [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->map (uri); };
    unmapFeatureData.handle = this;
    unmapFeatureData.unmap = [] (LV2_URID_Unmap_Handle h, LV2_URID id)
    { return static_cast<UridMap*> (h)->unmap (id); };
}

LV2_URID UridMap::map (const char* uri)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = ids.find (uri);
    if (found != ids.end())
        return found->second;
    uris.push_back (std::make_unique<std::string> (uri));
    const auto id = (LV2_URID) uris.size();
    ids.emplace (uri, id);
    return id;
}

const char* UridMap::unmap (LV2_URID urid) const
{
    const std::lock_guard<std::mutex> guard (lock);
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1]->c_str() : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
HostFeatures::HostFeatures (UridMap& urids, double sampleRate, int32_t maxBlockLength)
    : sampleRateValue ((float) sampleRate),
      maxBlock (maxBlockLength),
      nominalBlock (maxBlockLength)
{
    const auto intType = urids.map (LV2_ATOM__Int);
    const auto option = [&] (const char* key, LV2_URID type, uint32_t size, const void* value) {
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids.map (key), size, type, value });
    };
    option (LV2_BUF_SIZE__minBlockLength, intType, sizeof (int32_t), &minBlock);
    option (LV2_BUF_SIZE__maxBlockLength, intType, sizeof (int32_t), &maxBlock);
    option (LV2_BUF_SIZE__nominalBlockLength, intType, sizeof (int32_t), &nominalBlock);
    option (LV2_BUF_SIZE__sequenceSize, intType, sizeof (int32_t), &sequenceSize);
    option (LV2_PARAMETERS__sampleRate, urids.map (LV2_ATOM__Float), sizeof (float), &sampleRateValue);
    options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });

    mapFeature = { LV2_URID__map, &urids.mapFeatureData };
    unmapFeature = { LV2_URID__unmap, &urids.unmapFeatureData };
    optionsFeature = { LV2_OPTIONS__options, options.data() };
    boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    hardRtFeature = { LV2_CORE__hardRTCapable, nullptr };
    list = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, &hardRtFeature, nullptr };
}

std::vector<const LV2_Feature*> HostFeatures::without (const char* featureUri) const
{
    std::vector<const LV2_Feature*> result;
    for (const auto* f : list)
        if (f == nullptr || std::strcmp (f->URI, featureUri) != 0)
            result.push_back (f);
    return result;
}

// ---------------------------------------------------------------------------------------------------------
World::World (const std::string& fallbackBundleDir)
{
    world = lilv_world_new();
    lilv_world_load_all (world);
    if (std::getenv ("LV2_PATH") == nullptr && ! fallbackBundleDir.empty())
    {
        const std::string dir = fallbackBundleDir.back() == '/' ? fallbackBundleDir : fallbackBundleDir + "/";
        LilvNode* bundle = lilv_new_file_uri (world, nullptr, dir.c_str());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);
    }
}

World::~World()
{
    lilv_world_free (world);
}

const LilvPlugin* World::plugin (const std::string& pluginUri) const
{
    const auto node = uri (pluginUri.c_str());
    return lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node);
}

// ---------------------------------------------------------------------------------------------------------
namespace
{
constexpr size_t atomBufferBytes = 65536;
}

Instance::Instance (const World& world, const LilvPlugin* plugin, UridMap& urids_, double sampleRate,
                    int32_t maxBlockLength, const LV2_Feature* const* features)
    : urids (urids_)
{
    lv2_atom_forge_init (&forge, &urids.mapFeatureData);
    patchSet = urids.map (LV2_PATCH__Set);
    patchProperty = urids.map (LV2_PATCH__property);
    patchValue = urids.map (LV2_PATCH__value);
    chunkType = urids.map (LV2_ATOM__Chunk);
    sequenceType = urids.map (LV2_ATOM__Sequence);

    if (plugin == nullptr)
        return;
    instance = lilv_plugin_instantiate (plugin, sampleRate, features);
    if (instance == nullptr)
        return;

    const auto audioClass = world.uri (LV2_CORE__AudioPort);
    const auto controlClass = world.uri (LV2_CORE__ControlPort);
    const auto atomClass = world.uri (LV2_ATOM__AtomPort);
    const auto inputClass = world.uri (LV2_CORE__InputPort);
    const auto designationPredicate = world.uri (LV2_CORE__designation);

    const uint32_t count = lilv_plugin_get_num_ports (plugin);
    std::vector<float> defaults (count, std::numeric_limits<float>::quiet_NaN());
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());

    ports.resize (count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const LilvPort* lp = lilv_plugin_get_port_by_index (plugin, i);
        Port& p = ports[i];
        p.symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, lp));
        if (LilvNode* d = lilv_port_get (plugin, lp, designationPredicate))
        {
            p.designation = lilv_node_as_uri (d);
            lilv_node_free (d);
        }
        const bool isInput = lilv_port_is_a (plugin, lp, inputClass);
        if (lilv_port_is_a (plugin, lp, audioClass))
        {
            p.kind = isInput ? PortKind::audioIn : PortKind::audioOut;
            p.audio.assign ((size_t) maxBlockLength, 0.0f);
            (isInput ? audioIns : audioOuts).push_back ((int) i);
            lilv_instance_connect_port (instance, i, p.audio.data());
        }
        else if (lilv_port_is_a (plugin, lp, controlClass))
        {
            p.kind = isInput ? PortKind::controlIn : PortKind::controlOut;
            p.value = std::isnan (defaults[i]) ? 0.0f : defaults[i];
            lilv_instance_connect_port (instance, i, &p.value);
        }
        else if (lilv_port_is_a (plugin, lp, atomClass))
        {
            p.kind = isInput ? PortKind::atomIn : PortKind::atomOut;
            p.atom.assign (atomBufferBytes / sizeof (uint64_t), 0);
            if (isInput && atomInPort < 0)
                atomInPort = (int) i;
            lilv_instance_connect_port (instance, i, p.atom.data());
        }
        else
        {
            // Unknown kinds (CV and the like) get a silent block so nothing dangles.
            p.audio.assign ((size_t) maxBlockLength, 0.0f);
            lilv_instance_connect_port (instance, i, p.audio.data());
        }
    }
    pendingEvents.reserve (4096);
    prepareAtomPorts();
    lilv_instance_activate (instance);
}

Instance::~Instance()
{
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
}

bool Instance::setControl (const std::string& symbol, float value)
{
    for (auto& p : ports)
        if (p.kind == PortKind::controlIn && p.symbol == symbol)
            return (p.value = value, true);
    return false;
}

bool Instance::setDesignated (const char* designationUri, float value)
{
    for (auto& p : ports)
        if (p.kind == PortKind::controlIn && p.designation == designationUri)
            return (p.value = value, true);
    return false;
}

float Instance::control (const std::string& symbol) const
{
    for (const auto& p : ports)
        if ((p.kind == PortKind::controlIn || p.kind == PortKind::controlOut) && p.symbol == symbol)
            return p.value;
    return std::numeric_limits<float>::quiet_NaN();
}

float Instance::designated (const char* designationUri) const
{
    for (const auto& p : ports)
        if ((p.kind == PortKind::controlIn || p.kind == PortKind::controlOut) && p.designation == designationUri)
            return p.value;
    return std::numeric_limits<float>::quiet_NaN();
}

bool Instance::queuePatchSet (const char* propertyUri, float value)
{
    if (atomInPort < 0)
        return false;
    // Forge the event (frame time, then a patch:Set object) into a scratch buffer; run() appends it.
    uint8_t scratch[256];
    lv2_atom_forge_set_buffer (&forge, scratch, sizeof (scratch));
    lv2_atom_forge_frame_time (&forge, 0);
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_object (&forge, &frame, 0, patchSet);
    lv2_atom_forge_key (&forge, patchProperty);
    lv2_atom_forge_urid (&forge, urids.map (propertyUri));
    lv2_atom_forge_key (&forge, patchValue);
    const bool written = lv2_atom_forge_float (&forge, value) != 0;
    lv2_atom_forge_pop (&forge, &frame);
    if (! written)
        return false;
    pendingEvents.insert (pendingEvents.end(), scratch, scratch + forge.offset);
    return true;
}

void Instance::prepareAtomPorts()
{
    for (size_t i = 0; i < ports.size(); ++i)
    {
        auto& p = ports[i];
        if (p.kind != PortKind::atomIn && p.kind != PortKind::atomOut)
            continue;
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*> (p.atom.data());
        if (p.kind == PortKind::atomOut)
        {
            // An output sequence starts as an empty chunk the size of the whole buffer.
            seq->atom.type = chunkType;
            seq->atom.size = (uint32_t) (atomBufferBytes - sizeof (LV2_Atom));
            continue;
        }
        seq->atom.type = sequenceType;
        seq->atom.size = sizeof (LV2_Atom_Sequence_Body);
        seq->body.unit = 0;
        seq->body.pad = 0;
        if ((int) i == atomInPort && ! pendingEvents.empty()
            && sizeof (LV2_Atom_Sequence) + pendingEvents.size() <= atomBufferBytes)
        {
            std::memcpy (seq + 1, pendingEvents.data(), pendingEvents.size());
            seq->atom.size += (uint32_t) pendingEvents.size();
        }
    }
    pendingEvents.clear();
}

void Instance::run (uint32_t numSamples)
{
    prepareAtomPorts();
    lilv_instance_run (instance, numSamples);
}

// ---------------------------------------------------------------------------------------------------------
Ui::Ui (const World& world, const LilvPlugin* plugin, Instance& instance, UridMap& urids, unsigned long parent)
{
    if (plugin == nullptr || ! instance.ok())
        return;
    const auto x11Class = world.uri (LV2_UI__X11UI);
    LilvUIs* uis = lilv_plugin_get_uis (plugin);
    const LilvUI* ui = nullptr;
    LILV_FOREACH (uis, i, uis)
    if (lilv_ui_is_a (lilv_uis_get (uis, i), x11Class))
        ui = lilv_uis_get (uis, i);
    char* binary =
        ui != nullptr ? lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr) : nullptr;
    char* bundle =
        ui != nullptr ? lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_bundle_uri (ui)), nullptr) : nullptr;
    const std::string uiUri = ui != nullptr ? lilv_node_as_uri (lilv_ui_get_uri (ui)) : "";
    lilv_uis_free (uis);

    if (binary != nullptr)
        library = dlopen (binary, RTLD_NOW | RTLD_LOCAL);
    using Entry = const LV2UI_Descriptor* (*) (uint32_t);
    const auto entry = library != nullptr ? reinterpret_cast<Entry> (dlsym (library, "lv2ui_descriptor")) : nullptr;
    const LV2UI_Descriptor* found = nullptr;
    for (uint32_t i = 0; entry != nullptr && (found = entry (i)) != nullptr; ++i)
        if (uiUri == found->URI)
            break;
    descriptor = found;

    if (found != nullptr)
    {
        instanceAccess = { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (instance.get()) };
        parentFeature = { LV2_UI__parent, reinterpret_cast<void*> (parent) };
        mapFeature = { LV2_URID__map, &urids.mapFeatureData };
        features = { &mapFeature, &instanceAccess, &parentFeature, nullptr };
        const auto write = [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {};
        LV2UI_Widget widget = nullptr;
        handle = found->instantiate (found, lilv_node_as_uri (lilv_plugin_get_uri (plugin)), bundle, write, nullptr,
                                     &widget, features.data());
        if (found->extension_data != nullptr)
            idleInterface = found->extension_data (LV2_UI__idleInterface);
    }
    lilv_free (binary);
    lilv_free (bundle);
}

Ui::~Ui()
{
    if (handle != nullptr)
        static_cast<const LV2UI_Descriptor*> (descriptor)->cleanup (handle);
    if (library != nullptr)
        dlclose (library);
}

int Ui::idle()
{
    const auto* idle = static_cast<const LV2UI_Idle_Interface*> (idleInterface);
    return handle != nullptr && idle != nullptr ? idle->idle (handle) : 1;
}

// ---------------------------------------------------------------------------------------------------------
StereoSignal makeDrumRoom (double seconds, double sampleRate, uint32_t seed)
{
    const auto n = (size_t) std::llround (seconds * sampleRate);
    StereoSignal s;
    s.left.assign (n, 0.0f);
    s.right.assign (n, 0.0f);

    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> uni (-1.0, 1.0);
    std::uniform_real_distribution<double> velocity (0.7, 1.0);
    const double twoPi = 6.283185307179586;

    // One hit: a body (pitched or noisy), its decay and a longer, decorrelated room tail per side.
    const auto addHit = [&] (size_t start, int kind, double gain)
    {
        const double bodyDecay = kind == 0 ? 0.18 : kind == 1 ? 0.12 : 0.03;
        const double roomDecay = kind == 2 ? 0.12 : 0.45;
        const auto length = (size_t) (sampleRate * roomDecay * 5.0);
        double phase = 0.0, roomL = 0.0, roomR = 0.0, previousNoise = 0.0;
        for (size_t i = 0; i < length && start + i < n; ++i)
        {
            const double t = (double) i / sampleRate;
            double body = 0.0;
            if (kind == 0) // kick: falling sine
            {
                phase += twoPi * (50.0 + 110.0 * std::exp (-t / 0.03)) / sampleRate;
                body = std::sin (phase);
            }
            else if (kind == 1) // snare: tone plus noise
            {
                phase += twoPi * 190.0 / sampleRate;
                body = 0.5 * std::sin (phase) + 0.7 * uni (rng);
            }
            else // hat: high-passed noise
            {
                const double w = uni (rng);
                body = w - previousNoise;
                previousNoise = w;
            }
            const double envRoom = std::exp (-t / roomDecay) * 0.25;
            // The room: one-pole smoothed noise, different on each side.
            roomL += 0.3 * (uni (rng) - roomL);
            roomR += 0.3 * (uni (rng) - roomR);
            const double direct = body * std::exp (-t / bodyDecay);
            s.left[start + i] += (float) (gain * (direct * 0.9 + envRoom * roomL));
            s.right[start + i] += (float) (gain * (direct * 0.8 + envRoom * roomR));
        }
    };

    // 120 BPM in eighths: kick on 1 and 3 (and the "and" of 3), snare on 2 and 4, hats on every eighth.
    const double eighth = 0.25 * sampleRate;
    for (size_t step = 0; (double) step * eighth < (double) n; ++step)
    {
        const auto at = (size_t) ((double) step * eighth);
        const size_t inBar = step % 8;
        if (inBar == 0 || inBar == 4 || inBar == 5)
            addHit (at, 0, 0.5 * velocity (rng));
        if (inBar == 2 || inBar == 6)
            addHit (at, 1, 0.4 * velocity (rng));
        addHit (at, 2, 0.15 * velocity (rng));
    }

    // The room's own noise floor, about -60 dBFS.
    for (size_t i = 0; i < n; ++i)
    {
        s.left[i] += (float) (0.001 * uni (rng));
        s.right[i] += (float) (0.001 * uni (rng));
    }
    return s;
}
} // namespace lv2host
