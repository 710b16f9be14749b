// The frame flushes JUCE's X11 connection itself, which needs the window system declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ClapEditorFrame.h"

#include <cmath>

namespace clapshell
{

EditorFrame::EditorFrame (juce::AudioProcessor& p, juce::AudioProcessorEditor& e,
                          std::function<void (uint32_t, uint32_t)> onResized)
    : processor (p),
      editor (&e),
      onEditorResized (std::move (onResized))
{
    if (const auto* c = editor->getConstrainer())
    {
        ownMinWidth = c->getMinimumWidth();
        ownMinHeight = c->getMinimumHeight();
        ownMaxWidth = juce::jmax (ownMinWidth, c->getMaximumWidth());
        ownMaxHeight = juce::jmax (ownMinHeight, c->getMaximumHeight());
    }
    else
    {
        ownMinWidth = ownMaxWidth = editor->getWidth();
        ownMinHeight = ownMaxHeight = editor->getHeight();
    }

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
    uint32_t w = width, h = height;
    clampToLimits (w, h);
    const double scale = displayScale();
    setSize (juce::roundToInt (w / scale), juce::roundToInt (h / scale));
    flushToServer();

    // A size outside the limits is not what was asked for, although the nearest one is applied.
    return w == width && h == height;
}

bool EditorFrame::adjustPhysicalSize (uint32_t& width, uint32_t& height) const
{
    if (! editor->isResizable())
        return false;

    clampToLimits (width, height);
    return true;
}

void EditorFrame::clampToLimits (uint32_t& width, uint32_t& height) const
{
    const double k = editorUnitsPerPixel();
    const auto* c = editor->getConstrainer();
    const int minW = c != nullptr ? c->getMinimumWidth() : editor->getWidth();
    const int minH = c != nullptr ? c->getMinimumHeight() : editor->getHeight();
    const int maxW = c != nullptr ? juce::jmax (minW, c->getMaximumWidth()) : minW;
    const int maxH = c != nullptr ? juce::jmax (minH, c->getMaximumHeight()) : minH;

    // Limited before rounding: a host's size in editor units may be far beyond what an int holds.
    int w = juce::roundToInt (juce::jlimit ((double) minW, (double) maxW, width * k));
    int h = juce::roundToInt (juce::jlimit ((double) minH, (double) maxH, height * k));

    // Keep the largest size of the fixed aspect that fits in the one offered.
    const double aspect = c != nullptr ? c->getFixedAspectRatio() : 0.0;
    if (aspect > 0.0)
    {
        if (w / aspect <= h)
            h = juce::roundToInt (w / aspect);
        else
            w = juce::roundToInt (h * aspect);
    }

    width = (uint32_t) juce::roundToInt (w / k);
    height = (uint32_t) juce::roundToInt (h / k);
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
    const auto newScale = (float) (scale / displayScale());
    if (! scaleFits (newScale))
        return false;

    editorScale = newScale;
    {
        const juce::ScopedValueSetter<bool> quiet (resizingEditor, true);
        editor->setScaleFactor (editorScale);
        limitEditorForScale();
    }
    fitToEditor();
    flushToServer();
    return true;
}

bool EditorFrame::scaleFits (double scale) const
{
    // Past the top, the editor's smallest size would already be larger than its largest; far below 1 it
    // would shrink to a few pixels.
    return scale >= smallestScale && ownMinWidth * scale <= ownMaxWidth && ownMinHeight * scale <= ownMaxHeight;
}

void EditorFrame::limitEditorForScale()
{
    auto* c = editor->getConstrainer();
    if (c == nullptr)
        return;

    // Scaled up, the editor's own maximum would make a window larger than the editor may be.
    const auto narrowed = [this] (int ownMin, int ownMax)
    { return juce::jlimit (ownMin, ownMax, (int) std::floor (ownMax / (double) editorScale)); };
    c->setSizeLimits (ownMinWidth, ownMinHeight, narrowed (ownMinWidth, ownMaxWidth),
                      narrowed (ownMinHeight, ownMaxHeight));
    editor->setBoundsConstrained (editor->getBounds());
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
