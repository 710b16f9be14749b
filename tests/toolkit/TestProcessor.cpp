#include "TestProcessor.h"

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout testLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "drive", 1 }, "Drive", juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f), 35.0f));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                              juce::StringArray { "Soft", "Warm", "Hot", "Wild" }, 1));
    return layout;
}
} // namespace

TestProcessor::TestProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("In", juce::AudioChannelSet::stereo())
                                .withOutput ("Out", juce::AudioChannelSet::stereo())),
      apvts (*this, nullptr, "STATE", testLayout())
{
}
