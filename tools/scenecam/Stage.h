#pragma once

#include "EditorProbe.h"
#include "PluginProcessor.h"

#include <functional>
#include <memory>

namespace scenecam
{
// A processor and its editor in a top-level window of their own, driven step by step: the editor's
// timer is stopped, so the scene moves only when the tool ticks it.
class Stage
{
public:
    Stage (int width, int height);
    ~Stage();

    VuskProcessor& processor() { return proc; }
    VuskEditor& editor() { return *ed; }
    VuskEditorProbe probe() { return VuskEditorProbe (*ed); }

    void setKnob (float value);
    // Ticks the scene for a while at 60 Hz, painting the window after every tick as a host would.
    void run (float seconds);
    // One tick of dt seconds, then the window's pending repaints.
    void step (float dt);
    // Until every layer of the window's density is decoded (false after timeoutMs).
    bool waitForWarming (int timeoutMs = 20000);
    // Paints the whole window again and lets the X server have it.
    void repaintAll();
    // Dispatches messages for a while.
    void pumpFor (int ms);
    // Writes the window's picture as the X server shows it.
    bool grab (const juce::File& file);
    // Writes what JUCE's own calls alone paint of the editor as the window paints it (its scale on each
    // axis): the yardstick for a grab.
    bool paintByJuce (const juce::File& file);

private:
    void paintPending();

    VuskProcessor proc;
    std::unique_ptr<VuskEditor> ed;
};
} // namespace scenecam
