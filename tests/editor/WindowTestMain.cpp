#include "../toolkit/XWindows.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// Tests with real windows: they run under a private X server (run-under-xvfb.sh sets DISPLAY).
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    // Before JUCE looks them up: there is no window manager to name them.
    XWindows().nameWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI gui;
    return RUN_ALL_TESTS();
}
