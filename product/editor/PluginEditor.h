#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "zq/EditorBase.h"
#include "zq/Knob.h"

class VuskProcessor;

// Vusk's editor on the toolkit base: the one knob on "vusk", drawn in vectors.
class VuskEditor : public zq::EditorBase
{
public:
    explicit VuskEditor (VuskProcessor&);
    ~VuskEditor() override;

    void layoutContent (juce::Rectangle<int> contentArea) override;

    // The product's art bundle, or an empty source when the build has none.
    static zq::ArtSource artSource();

    // Where the knob sits when the manifest does not say, in design pixels.
    static const juce::Rectangle<float> knobRect;
    static const juce::String knobHelpText;

    zq::Knob& getKnob() noexcept { return codeKnob; }

private:
    VuskProcessor& processorRef;
    zq::Knob codeKnob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuskEditor)
};
