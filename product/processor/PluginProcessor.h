#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "VuskEngine.h"

#include <atomic>

class VuskProcessor : public juce::AudioProcessor
{
public:
    // The three band meters' one-pole filters (low-passes at 120, 150, 1500 and 5000 Hz).
    struct FaceBands
    {
        float coefs[4];
        float states[4];

        void prepare (double sampleRate);
        void measure (const float* const* channels, int numChannels, int numSamples, float& low, float& mid,
                      float& high);
    };

    VuskProcessor();
    ~VuskProcessor() override = default;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    // The knob's range: 0 to 100 in steps of 0.1, linear; a NaN snaps to the default.
    static juce::NormalisableRange<float> knobRange();

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Applies a restored part level if one is waiting.
    void takeRestore();

    static constexpr int latencySamples = 6;
    // The type of the parameter tree and the root tag of every saved state.
    static constexpr const char* stateType = "STATE";

    // The editor's interface: the parameter state and the five meters.
    juce::AudioProcessorValueTreeState apvts;
    std::atomic<float> grPeakDb { 0.0f };
    std::atomic<float> bandLowPeak { 0.0f };
    std::atomic<float> bandMidPeak { 0.0f };
    std::atomic<float> bandHighPeak { 0.0f };
    std::atomic<int> blockCounter { 0 };

private:
    void applyPendingRestore();
    // Clears output channels that have no input; returns how many channels the block functions use.
    int clearOutputsWithoutInput (juce::AudioBuffer<float>&) const;
    double readKnob() const;

    std::atomic<float>* knobValue = nullptr;
    vusk::Engine engine;
    std::atomic<double> lastPartLevelDb { 0.0 };
    std::atomic<double> lastPartSeconds { 0.0 };
    std::atomic<double> pendingPartLevelDb { 0.0 };
    std::atomic<double> pendingPartSeconds { 0.0 };
    std::atomic<bool> restorePending { false };
    FaceBands faceBands {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuskProcessor)
};

// JUCE's binary XML, read only when the block holds the whole text its header announces, that text is one
// whole XML document nested no deeper than maxStateNesting, and it parses.
std::unique_ptr<juce::XmlElement> readWholeXmlFromBinary (const void* data, int sizeInBytes);

// The same, and only when the root is a saved state: the block as setStateInformation takes it.
std::unique_ptr<juce::XmlElement> readRestorableXml (const void* data, int sizeInBytes);

// Whether setStateInformation takes the block, for shells that must report a refusal.
bool isRestorableState (const void* data, int sizeInBytes);

// Whether text holds exactly one XML element, whole (every tag, quote, comment and section closed, each
// closing tag naming its element) and nested no deeper than maxNesting, with nothing but white space,
// comments, processing instructions and a document type around it. A cheap look before the parser,
// which recurses once per level.
bool isWholeXmlDocument (const char* text, size_t length, int maxNesting);

// A saved state is two levels deep; deeper ones are refused well before the parser could exhaust a stack.
constexpr int maxStateNesting = 32;

// Raises an atomic peak to value if value is larger; never lowers it.
void raisePeak (std::atomic<float>& peak, float value);
