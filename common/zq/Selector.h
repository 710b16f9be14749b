#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zq
{
struct Skin;

// A combo box shown as one art frame per item; in cycle mode a left click steps to the next item.
class Selector : public juce::ComboBox
{
public:
    enum class Mode
    {
        popup = 0,
        cycle = 1
    };

    Selector (const juce::String& title, Mode mode);

    void setSkin (const Skin* newSkin, const juce::String& newArtName);
    bool hasArt() const;

    // The art frame for the current selection.
    int artFrame() const;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    const Skin* skin = nullptr;
    juce::String artName { "selector" };
    Mode mode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Selector)
};
} // namespace zq
