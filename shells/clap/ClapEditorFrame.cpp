// The frame flushes JUCE's X11 connection itself, which needs the window system declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ClapEditorFrame.h"

#include <cmath>

namespace clapshell
{

EditorFrame::EditorFrame (juce::AudioProcessor& p, juce::AudioProcessorEditor& e,
                          std::function<void (uint32_t, uint32_t)> onResized)
    : processor (p), editor (&e), onEditorResized (std::move (onResized))
{
    setOpaque (true);
    addAndMakeVisible (*editor);
    fitToEditor();
    editor->addComponentListener (this);
}

EditorFrame::~EditorFrame()
{
    editor->removeComponentListener (this);
    processor.editorBeingDeleted (editor.get());
    editor.reset();
    removeFromDesktop();
    flushToServer();
}

void EditorFrame::flushToServer()
{
    // JUCE sends window requests without flushing; nothing else may flush them while the editor is idle
    // or hidden, so the host would not see the window change.
    if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
        if (auto* display = windowSystem->getDisplay())
            juce::X11Symbols::getInstance()->xFlush (display);
}

void EditorFrame::setShown (bool shouldBeShown)
{
    setVisible (shouldBeShown);
    flushToServer();
}

bool EditorFrame::attachTo (clap_xwnd parent)
{
    if (parent == 0)
        return false;

    // An embedded window is shown with its parent; show and hide only toggle it afterwards.
    setVisible (true);
    addToDesktop (0, reinterpret_cast<void*> (parent));
    flushToServer();
    return getPeer() != nullptr;
}

double EditorFrame::displayScale() const
{
    if (auto* peer = getPeer())
        return peer->getPlatformScaleFactor();
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->scale;
    return 1.0;
}

void EditorFrame::getPhysicalSize (uint32_t& width, uint32_t& height) const
{
    const double scale = displayScale();
    width = (uint32_t) juce::roundToInt (getWidth() * scale);
    height = (uint32_t) juce::roundToInt (getHeight() * scale);
}

bool EditorFrame::setPhysicalSize (uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0)
        return false;
    const double scale = displayScale();
    setSize (juce::roundToInt (width / scale), juce::roundToInt (height / scale));
    flushToServer();
    return true;
}

bool EditorFrame::adjustPhysicalSize (uint32_t& width, uint32_t& height) const
{
    if (! editor->isResizable())
        return false;

    const double k = editorUnitsPerPixel();
    int w = juce::jmax (1, juce::roundToInt (width * k));
    int h = juce::jmax (1, juce::roundToInt (height * k));

    if (auto* c = editor->getConstrainer())
    {
        w = juce::jlimit (c->getMinimumWidth(), juce::jmax (c->getMinimumWidth(), c->getMaximumWidth()), w);
        h = juce::jlimit (c->getMinimumHeight(), juce::jmax (c->getMinimumHeight(), c->getMaximumHeight()), h);

        // Keep the largest size of the fixed aspect that fits in the one offered.
        const double aspect = c->getFixedAspectRatio();
        if (aspect > 0.0)
        {
            if (w / aspect <= h)
                h = juce::roundToInt (w / aspect);
            else
                w = juce::roundToInt (h * aspect);
        }
    }

    width = (uint32_t) juce::roundToInt (w / k);
    height = (uint32_t) juce::roundToInt (h / k);
    return true;
}

bool EditorFrame::getResizeHints (clap_gui_resize_hints_t& hints) const
{
    hints = {};
    hints.can_resize_horizontally = editor->isResizable();
    hints.can_resize_vertically = editor->isResizable();

    const auto* c = editor->getConstrainer();
    const double aspect = c != nullptr ? c->getFixedAspectRatio() : 0.0;
    hints.preserve_aspect_ratio = aspect > 0.0;
    hints.aspect_ratio_width = aspect > 0.0 ? (uint32_t) juce::roundToInt (aspect * 1000.0) : 0;
    hints.aspect_ratio_height = aspect > 0.0 ? 1000 : 0;
    return true;
}

bool EditorFrame::setHostScale (double scale)
{
    if (! std::isfinite (scale) || scale <= 0.0)
        return false;

    // The host's scale is absolute; JUCE already scales by the display's own factor.
    editorScale = (float) (scale / displayScale());
    {
        const juce::ScopedValueSetter<bool> quiet (resizingEditor, true);
        editor->setScaleFactor (editorScale);
    }
    fitToEditor();
    flushToServer();
    return true;
}

void EditorFrame::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void EditorFrame::resized()
{
    if (resizingEditor)
        return;

    const juce::ScopedValueSetter<bool> guard (resizingEditor, true);
    const auto area = editor->getLocalArea (this, getLocalBounds());
    editor->setBoundsConstrained ({ area.getWidth(), area.getHeight() });
}

void EditorFrame::fitToEditor()
{
    const juce::ScopedValueSetter<bool> guard (resizingEditor, true);
    editor->setTopLeftPosition (0, 0);
    const auto area = getLocalArea (editor.get(), editor->getLocalBounds());
    setSize (area.getWidth(), area.getHeight());
}

void EditorFrame::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (! wasResized || resizingEditor)
        return;

    fitToEditor();
    if (onEditorResized)
    {
        uint32_t w = 0, h = 0;
        getPhysicalSize (w, h);
        onEditorResized (w, h);
    }
}

} // namespace clapshell
