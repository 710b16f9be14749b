#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Shows a component (an editor, say) as a top-level window of its own at a place on the screen, as a
// standalone program would; an X server is needed.
inline void openInWindow (juce::Component& component, juce::Point<int> topLeft = {})
{
    component.setTopLeftPosition (topLeft);
    component.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    component.setVisible (true);
}
