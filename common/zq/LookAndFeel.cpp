#include "LookAndFeel.h"

#include "ArtImage.h"
#include "ArtStore.h"
#include "Colours.h"
#include "Skin.h"
#include "ValueText.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zq
{
namespace
{
const juce::String knobArtProperty { "zqKnobArt" };

juce::AudioProcessorEditor* nearestEditor (juce::Component* c)
{
    for (; c != nullptr; c = c->getParentComponent())
        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (c))
            return editor;
    return nullptr;
}
} // namespace

LookAndFeel::LookAndFeel()
{
    using namespace colours;
    setColour (juce::ResizableWindow::backgroundColourId, background);
    setColour (juce::Slider::rotarySliderFillColourId, accent);
    setColour (juce::Slider::rotarySliderOutlineColourId, accentSoft);
    setColour (juce::Slider::thumbColourId, text);
    setColour (juce::Slider::textBoxTextColourId, text);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::textColourId, text);
    setColour (juce::TextButton::buttonColourId, panel);
    setColour (juce::TextButton::buttonOnColourId, accent);
    setColour (juce::TextButton::textColourOffId, text);
    setColour (juce::TextButton::textColourOnId, background);
    setColour (juce::ToggleButton::textColourId, text);
    setColour (juce::ToggleButton::tickColourId, accent);
    setColour (juce::ComboBox::backgroundColourId, panel);
    setColour (juce::ComboBox::textColourId, text);
    setColour (juce::ComboBox::outlineColourId, outline);
    setColour (juce::PopupMenu::backgroundColourId, panel);
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accent);
    setColour (juce::PopupMenu::highlightedTextColourId, background);
}

// JUCE 7 has no FontOptions: the default sans-serif face is named directly, with the style by name.
juce::Font LookAndFeel::titleFont (float height)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), "Bold", height);
}

juce::Font LookAndFeel::bodyFont (float height)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), "Regular", height);
}

int LookAndFeel::knobFrame (int frames, float sliderPos)
{
    return juce::jlimit (0, juce::jmax (0, frames - 1), juce::roundToInt ((float) (frames - 1) * sliderPos));
}

int LookAndFeel::buttonFrame (int frames, bool down, bool on, bool highlighted)
{
    int frame = 0;
    if (down || on)
        frame = 1;
    else if (frames > 2 && highlighted)
        frame = 2;
    return juce::jmin (frame, frames - 1);
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (6.0f);
    const auto r = juce::jmin (bounds.getWidth(), bounds.getHeight()) * 0.5f;
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    if (skin != nullptr && skin->store != nullptr)
    {
        const auto name = slider.getProperties().getWithDefault (knobArtProperty, "knob").toString();

        if (const auto* art = skin->art (name))
        {
            const auto p = skin->pixelScale (g);
            const auto frames = skin->manifest.frames (name, 1);
            auto target = bounds;
            bool drawn;

            if (frames > 1)
            {
                drawn = art->drawFrame (g, target, p, knobFrame (frames, sliderPos), frames);
            }
            else
            {
                target = bounds.withSizeKeepingCentre (2.0f * r, 2.0f * r);
                drawn = art->drawRotated (g, target, p, angle);
            }

            if (drawn)
            {
                if (! slider.isEnabled())
                {
                    g.setColour (colours::background.withAlpha (0.55f));
                    g.fillRect (target);
                }
                return;
            }
        }
    }

    drawVectorKnob (g, bounds, sliderPos, rotaryStartAngle, rotaryEndAngle, slider.isEnabled());
}

void LookAndFeel::drawVectorKnob (juce::Graphics& g, juce::Rectangle<float> bounds, float sliderPos, float startAngle,
                                  float endAngle, bool enabled)
{
    const auto r = juce::jmin (bounds.getWidth(), bounds.getHeight()) * 0.5f;
    const auto centre = bounds.getCentre();
    const auto angle = startAngle + sliderPos * (endAngle - startAngle);
    const auto t = juce::jmax (0.14f * r, 3.0f);
    const auto a = r - t * 0.5f;
    const juce::PathStrokeType stroke (t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc (centre.x, centre.y, a, a, 0.0f, startAngle, endAngle, true);
    g.setColour (enabled ? colours::accentSoft : colours::outline);
    g.strokePath (track, stroke);

    if (sliderPos > 0.0f)
    {
        juce::Path value;
        value.addCentredArc (centre.x, centre.y, a, a, 0.0f, startAngle, angle, true);
        g.setColour (enabled ? colours::accent : colours::textDim);
        g.strokePath (value, stroke);
    }

    const auto b = juce::jmax (0.0f, a - 1.4f * t);
    const auto body = juce::Rectangle<float> (2.0f * b, 2.0f * b).withCentre (centre);
    g.setColour (colours::panel);
    g.fillEllipse (body);
    g.setColour (colours::outline);
    g.drawEllipse (body, 1.5f);

    const auto w = juce::jmax (0.12f * b, 3.0f);
    juce::Path pointer;
    pointer.addRoundedRectangle (-w * 0.5f, 4.0f - b, w, 0.45f * b, w * 0.5f);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (centre));
    g.setColour (colours::text);
    g.fillPath (pointer);
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto bounds = button.getLocalBounds().toFloat().reduced (1.0f);
    const bool on = button.getToggleState();

    if (skin != nullptr && skin->button != nullptr)
    {
        const auto frames = skin->manifest.frames ("button", 2);
        const auto frame = buttonFrame (frames, shouldDrawButtonAsDown, on, shouldDrawButtonAsHighlighted);
        if (skin->button->drawFrame (g, bounds, skin->pixelScale (g), frame, frames))
            return;
    }

    auto base = on ? colours::accent : colours::panel;
    if (shouldDrawButtonAsDown)
        base = base.darker (0.2f);
    else if (shouldDrawButtonAsHighlighted)
        base = base.brighter (0.08f);

    g.setColour (base);
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (colours::outline);
    g.drawRoundedRectangle (bounds, 6.0f, 1.0f);
}

void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                                    bool shouldDrawButtonAsDown)
{
    const auto bounds = button.getLocalBounds().toFloat();
    const bool on = button.getToggleState();

    if (skin != nullptr && skin->toggle != nullptr)
    {
        const auto frames = skin->manifest.frames ("toggle", 2);
        const auto p = skin->pixelScale (g);

        if (skin->toggle->drawFrame (g, bounds, p, juce::jmin (on ? 1 : 0, frames - 1), frames))
        {
            if (shouldDrawButtonAsHighlighted && ! shouldDrawButtonAsDown)
            {
                g.setColour (colours::text.withAlpha (0.08f));
                g.fillRoundedRectangle (bounds, 4.0f);
            }

            // Panel art carries its own lettering.
            if (skin->panel == nullptr)
            {
                const juce::Rectangle<float> textArea (bounds.getX() + 2.0f, bounds.getY() + 0.3f * bounds.getHeight(),
                                                       juce::jmax (0.0f, bounds.getWidth() - 4.0f),
                                                       juce::jmax (0.0f, 0.4f * bounds.getHeight()));
                drawValueText (g, *skin, button.getButtonText(), textArea, juce::Justification::centred, p,
                               colours::text);
            }
            return;
        }
    }

    drawButtonBackground (g, button, juce::Colours::transparentBlack, shouldDrawButtonAsHighlighted,
                          shouldDrawButtonAsDown);
    g.setColour (on ? colours::background : colours::text);
    g.setFont (bodyFont (14.0f));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

juce::Component* LookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    if (auto* parent = options.getParentComponent())
        return parent;

    if (auto* editor = nearestEditor (options.getTargetComponent()))
        return editor;

    return juce::LookAndFeel_V4::getParentComponentForMenuOptions (options);
}

juce::PopupMenu::Options LookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    auto options = juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label);
    auto* editor = nearestEditor (box.getParentComponent());

    if (editor == nullptr)
        return options;

    // A menu that fits opens at its ordinary place rather than being shifted to the selected item.
    const auto needed =
        box.getNumItems() * juce::jmax (label.getHeight(), 1) + 2 * getPopupMenuBorderSizeWithOptions (options) + 8;
    if (needed < editor->getHeight() - 31)
        options = options.withItemThatMustBeVisible (0);

    return options;
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    return label.getFont();
}

juce::Label* LookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* box = juce::LookAndFeel_V4::createSliderTextBox (slider);
    box->setFont (bodyFont (14.0f));
    box->setJustificationType (juce::Justification::centred);
    return box;
}
} // namespace zq
