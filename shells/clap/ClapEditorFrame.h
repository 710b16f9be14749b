#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <clap/ext/gui.h>

#include <functional>
#include <memory>

namespace clapshell
{

// The processor's editor inside an X11 window of the host's. Sizes towards the host are physical pixels:
// the component's logical size times JUCE's scale for the display. Whatever the host's scale, the window
// stays within the editor's own limits in logical pixels: at least its minimum size at that scale, at most
// its maximum size (a scale at which even the minimum would not fit is refused).
class EditorFrame : public juce::Component, private juce::ComponentListener
{
public:
    // onEditorResized gets the new physical size when the editor resizes itself (its corner, its own code).
    EditorFrame (juce::AudioProcessor&, juce::AudioProcessorEditor&,
                 std::function<void (uint32_t, uint32_t)> onEditorResized);
    ~EditorFrame() override;

    bool attachTo (clap_xwnd parent);

    void getPhysicalSize (uint32_t& width, uint32_t& height) const;
    bool setPhysicalSize (uint32_t width, uint32_t height);
    bool adjustPhysicalSize (uint32_t& width, uint32_t& height) const;
    bool getResizeHints (clap_gui_resize_hints_t&) const;
    bool canResize() const { return editor->isResizable(); }
    bool setHostScale (double scale);
    void setShown (bool);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    double displayScale() const;
    double editorUnitsPerPixel() const { return 1.0 / (displayScale() * editorScale); }
    bool scaleFits (double scale) const;
    void limitEditorForScale();
    void clampToLimits (uint32_t& width, uint32_t& height) const;
    void fitToEditor();
    static void flushToServer();
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    juce::AudioProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::function<void (uint32_t, uint32_t)> onEditorResized;
    static constexpr double smallestScale = 0.25;
    float editorScale = 1.0f;
    // The editor's resize limits as it set them, before any host scale narrowed its maximum.
    int ownMinWidth = 0, ownMinHeight = 0, ownMaxWidth = 0, ownMaxHeight = 0;
    bool resizingEditor = false;
};

} // namespace clapshell
