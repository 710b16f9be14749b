#include "SkipRule.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// Tests with real windows: they run under the harness's private X server (xvfb-session.sh sets DISPLAY
// and names the atoms a window manager would).
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI gui;
    return runAllTestsWithSkipRule();
}
