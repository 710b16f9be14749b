#pragma once

// A minimal LV2 host on lilv, shared by the LV2 tests and the LV2 timing bench: it gives a plug-in the
// features JUCE's LV2 client insists on (urid:map, options with the block lengths and sample rate,
// bufs:boundedBlockLength), connects every port it declares and runs it block by block.

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>
#include <lv2/options/options.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lv2host
{
// URIs to integers and back, as the urid:map and urid:unmap features need; safe to call from any thread.
class UridMap
{
public:
    UridMap();
    LV2_URID map (const char* uri);
    const char* unmap (LV2_URID urid) const;

    LV2_URID_Map mapFeatureData {};
    LV2_URID_Unmap unmapFeatureData {};

private:
    mutable std::mutex lock;
    std::map<std::string, LV2_URID> ids;
    std::vector<std::unique_ptr<std::string>> uris;
};

// The features and options offered to every instance. `without` leaves one feature out, to show which
// ones a plug-in really needs.
class HostFeatures
{
public:
    HostFeatures (UridMap& urids, double sampleRate, int32_t maxBlockLength);
    HostFeatures (const HostFeatures&) = delete;
    HostFeatures& operator= (const HostFeatures&) = delete;

    const LV2_Feature* const* all() const { return list.data(); }
    std::vector<const LV2_Feature*> without (const char* featureUri) const;

private:
    float sampleRateValue;
    int32_t minBlock = 1, maxBlock, nominalBlock, sequenceSize = 65536;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature {}, unmapFeature {}, optionsFeature {}, boundedFeature {}, hardRtFeature {};
    std::vector<const LV2_Feature*> list;
};

// A lilv world over the LV2 path. When LV2_PATH is set it alone decides what loads; otherwise lilv's default
// path is loaded plus the given bundle folder (the Vusk.lv2 of the build).
class World
{
public:
    explicit World (const std::string& fallbackBundleDir = {});
    ~World();
    World (const World&) = delete;
    World& operator= (const World&) = delete;

    const LilvPlugin* plugin (const std::string& uri) const;
    LilvWorld* get() const { return world; }
    // A node owned by the caller's wrapper; freed when it goes out of scope.
    struct Node
    {
        LilvNode* node = nullptr;
        explicit Node (LilvNode* n) : node (n) {}
        ~Node() { lilv_node_free (node); }
        Node (const Node&) = delete;
        Node& operator= (const Node&) = delete;
        operator const LilvNode*() const { return node; }
    };
    Node uri (const char* u) const { return Node (lilv_new_uri (world, u)); }

private:
    LilvWorld* world = nullptr;
};

// One running plug-in with host-owned buffers for every port.
class Instance
{
public:
    enum class PortKind
    {
        audioIn,
        audioOut,
        controlIn,
        controlOut,
        atomIn,
        atomOut,
        other
    };
    struct Port
    {
        PortKind kind = PortKind::other;
        std::string symbol;
        std::string designation;
        float value = 0.0f;         // control ports
        std::vector<float> audio;   // audio ports, one block long
        std::vector<uint64_t> atom; // atom sequence buffers, 8-byte aligned
    };

    Instance (const World& world, const LilvPlugin* plugin, UridMap& urids, double sampleRate, int32_t maxBlockLength,
              const LV2_Feature* const* features);
    ~Instance();
    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    bool ok() const { return instance != nullptr; }
    LilvInstance* get() const { return instance; }

    // Audio: the host writes the inputs and reads the outputs of the last run, one buffer per channel.
    int numAudioInputs() const { return (int) audioIns.size(); }
    int numAudioOutputs() const { return (int) audioOuts.size(); }
    float* input (int channel) { return ports[(size_t) audioIns[(size_t) channel]].audio.data(); }
    const float* output (int channel) const { return ports[(size_t) audioOuts[(size_t) channel]].audio.data(); }

    // Controls by symbol or by lv2:designation URI; false or NaN when the plug-in has no such port.
    bool setControl (const std::string& symbol, float value);
    bool setDesignated (const char* designationUri, float value);
    float control (const std::string& symbol) const;
    float designated (const char* designationUri) const;

    // Queues a patch:Set of a float property for the next run, at frame 0.
    bool queuePatchSet (const char* propertyUri, float value);

    // Runs one block of n <= maxBlockLength samples over the port buffers.
    void run (uint32_t numSamples);

    const std::vector<Port>& allPorts() const { return ports; }

private:
    void prepareAtomPorts();

    UridMap& urids;
    LV2_Atom_Forge forge {};
    LV2_URID patchSet = 0, patchProperty = 0, patchValue = 0, chunkType = 0, sequenceType = 0;
    LilvInstance* instance = nullptr;
    std::vector<Port> ports;
    std::vector<int> audioIns, audioOuts;
    int atomInPort = -1;
    std::vector<uint8_t> pendingEvents; // forged events waiting for the next run
};

// One instance of a plug-in's X11 UI, embedded in a window the caller made (parent, an X window id), with
// instance access to a running plug-in, as a host that shows the plug-in's own editor makes it. The UI's
// library is loaded from the binary its TTL names.
class Ui
{
public:
    Ui (const World& world, const LilvPlugin* plugin, Instance& instance, UridMap& urids, unsigned long parent);
    ~Ui();
    Ui (const Ui&) = delete;
    Ui& operator= (const Ui&) = delete;

    // False when the plug-in refused to make the UI (or has none).
    bool ok() const { return handle != nullptr; }
    // The UI's idle call, as a host makes it from its UI loop: 0 while the UI stays open.
    int idle();

private:
    void* library = nullptr;
    const void* descriptor = nullptr; // LV2UI_Descriptor
    void* handle = nullptr;           // LV2UI_Handle
    const void* idleInterface = nullptr;
    LV2_Feature mapFeature {}, instanceAccess {}, parentFeature {};
    std::vector<const LV2_Feature*> features;
};

// A seeded stereo drum-room recording stand-in: kick, snare and hat bursts with decays over room noise.
struct StereoSignal
{
    std::vector<float> left, right;
};
StereoSignal makeDrumRoom (double seconds, double sampleRate, uint32_t seed);
} // namespace lv2host
