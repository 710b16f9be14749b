#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zq
{
struct Skin;

// The toolkit look: palette colours, the two fonts, and knobs, buttons and toggles drawn from the
// skin's art when it has them, else with vectors.
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();

    static juce::Font titleFont (float height);
    static juce::Font bodyFont (float height);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    // Set by the owner, which keeps the skin alive while this look is installed; null draws vectors.
    const Skin* skin = nullptr;

    // The film-strip frame for a proportional knob position.
    static int knobFrame (int frames, float sliderPos);
    // The frame of a button strip for its state.
    static int buttonFrame (int frames, bool down, bool on, bool highlighted);
    // The vector knob, shared with looks that only recolour it.
    static void drawVectorKnob (juce::Graphics&, juce::Rectangle<float> bounds, float sliderPos, float startAngle,
                                float endAngle, bool enabled);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace zq
