#include "Knob.h"

#include "ArtManifest.h"
#include "ArtStore.h"
#include "LookAndFeel.h"
#include "Skin.h"

namespace zq
{
namespace
{
const juce::Identifier knobArtProperty { "zqKnobArt" };
constexpr float twoPi = 6.2831855f;
} // namespace

Knob::Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& title)
{
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, slider);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    showTextBox (true);
    slider.setTitle (title);
    slider.setDescription (title);
    addAndMakeVisible (slider);

    nameLabel.setText (title, juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setFont (LookAndFeel::bodyFont (14.0f));
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);

    valueWindow.setTitle (title);
    valueWindow.setInterceptsMouseClicks (false, false);
    addChildComponent (valueWindow);

    slider.addMouseListener (this, true);
    slider.onValueChange = [this] { updateValueText(); };
}

Knob::~Knob()
{
    slider.removeMouseListener (this);
    attachment.reset();
}

void Knob::showTextBox (bool shouldShow)
{
    if (shouldShow)
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 72, 18);
    else
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
}

bool Knob::artMode() const
{
    if (skin == nullptr || skin->store == nullptr)
        return false;
    return skin->art (slider.getProperties().getWithDefault (knobArtProperty, "knob").toString()) != nullptr;
}

juce::Range<float> Knob::wrapAngles (juce::Range<float> angles, juce::Range<float> fallback)
{
    if (! std::isfinite (angles.getStart()) || ! std::isfinite (angles.getEnd()))
        angles = fallback;

    // Whole turns are taken off in one step (adding a turn at a time never ends for a huge angle),
    // and the sweep is kept within one turn, as the knob's arc is traced step by step.
    const auto span = juce::jlimit (0.0, (double) twoPi, (double) angles.getEnd() - (double) angles.getStart());
    auto start = (double) angles.getStart();
    if (start < 0.0)
    {
        start = std::fmod (start, (double) twoPi);
        if (start < 0.0)
            start += (double) twoPi;
    }

    const auto wrappedStart = (float) start;
    return { wrappedStart, (float) (start + span) };
}

juce::Rectangle<int> Knob::valueWindowArea (juce::Rectangle<int> area)
{
    const auto w = (float) area.getWidth();
    const auto h = (float) area.getHeight();
    return { juce::roundToInt ((float) area.getX() + (w - 0.62f * w) / 2.0f),
             juce::roundToInt ((float) area.getY() + (h - 0.24f * h) / 2.0f + 0.22f * h), juce::roundToInt (0.62f * w),
             juce::roundToInt (0.24f * h) };
}

void Knob::setSkin (const Skin* newSkin, const juce::String& artName)
{
    skin = newSkin;
    slider.getProperties().set (knobArtProperty, artName);
    valueWindow.skin = newSkin;
    valueWindow.repaint();

    if (artMode())
    {
        nameLabel.setVisible (skin->panel == nullptr);
        showTextBox (false);
        valueWindowActive = valueWindowEnabled;

        const auto current = slider.getRotaryParameters();
        const juce::Range<float> fallback (current.startAngleRadians,
                                           juce::jmax (current.endAngleRadians, current.startAngleRadians));
        const auto angles = wrapAngles (skin->manifest.knobAngles (fallback), fallback);
        if (angles.getEnd() > angles.getStart())
            slider.setRotaryParameters (angles.getStart(), angles.getEnd(), true);
    }
    else
    {
        nameLabel.setVisible (true);
        showTextBox (true);
        valueWindowActive = false;
        valueWindow.setVisible (false);
    }

    resized();
    repaint();
}

void Knob::setNameVisible (bool shouldBeVisible)
{
    nameLabel.setVisible (shouldBeVisible);
    resized();
}

void Knob::setValueWindowEnabled (bool shouldBeEnabled)
{
    valueWindowEnabled = shouldBeEnabled;
    if (shouldBeEnabled && artMode())
    {
        valueWindowActive = true;
    }
    else
    {
        valueWindowActive = false;
        valueWindow.setVisible (false);
    }
}

void Knob::updateValueText()
{
    if (valueWindowActive)
        valueWindow.setText (slider.getTextFromValue (slider.getValue()));
}

void Knob::mouseEnter (const juce::MouseEvent&)
{
    if (! valueWindowActive)
        return;
    updateValueText();
    valueWindow.setVisible (true);
}

void Knob::mouseExit (const juce::MouseEvent&)
{
    if (! isMouseOverOrDragging (true))
        valueWindow.setVisible (false);
}

void Knob::resized()
{
    auto area = getLocalBounds();
    if (nameLabel.isVisible())
        nameLabel.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 18)));

    slider.setBounds (area);
    valueWindow.setBounds (valueWindowArea (area));
}
} // namespace zq
