#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zq
{
// A hidden, inert text holder for development builds: never shown, never heard, never hit.
class DevReadout : public juce::Component
{
public:
    DevReadout();

    void paint (juce::Graphics&) override {}

    juce::String text;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DevReadout)
};
} // namespace zq
