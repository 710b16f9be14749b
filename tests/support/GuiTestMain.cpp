#include "SkipRule.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

// Components, fonts and snapshots need JUCE's GUI side but no X server. JUCE falls back to ":0" when
// DISPLAY is empty, and would then share (and die with) whatever server another job runs there, so
// it is pointed at a name that never opens.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    setenv ("DISPLAY", "no-display", 1);
    juce::ScopedJuceInitialiser_GUI gui;
    return runAllTestsWithSkipRule();
}
