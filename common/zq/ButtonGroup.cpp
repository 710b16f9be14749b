#include "ButtonGroup.h"

#include <atomic>

namespace zq
{
namespace
{
// Groups in different editors of one process must never share a radio group.
int nextRadioGroupId()
{
    static std::atomic<int> counter { 39680 };
    return counter.fetch_add (1);
}
} // namespace

ButtonGroup::ButtonGroup (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                          const juce::String& title)
{
    setTitle (title);
    setDescription (title);
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);

    param = state.getParameter (parameterID);
    if (param == nullptr)
        return;

    const auto values = param->getAllValueStrings();
    const auto radio = nextRadioGroupId();

    for (int j = 0; j < values.size(); ++j)
    {
        auto* button = buttons.add (new ArtButton (values[j]));
        button->setButtonText (values[j]);
        button->setTitle (values[j]);
        button->setDescription (title + ": " + values[j]);
        button->setClickingTogglesState (true);
        button->setRadioGroupId (radio, juce::dontSendNotification);

        int edges = 0;
        if (j < values.size() - 1)
            edges |= juce::Button::ConnectedOnRight;
        if (j > 0)
            edges |= juce::Button::ConnectedOnLeft;
        button->setConnectedEdges (edges);

        button->onClick = [this, button, j]
        {
            if (attachment != nullptr && button->getToggleState())
                attachment->setValueAsCompleteGesture ((float) j);
        };
        addAndMakeVisible (button);
    }

    attachment = std::make_unique<juce::ParameterAttachment> (
        *param, [this] (float value) { showParameterValue (value); }, state.undoManager);
    attachment->sendInitialUpdate();
}

ButtonGroup::~ButtonGroup()
{
    attachment.reset();
}

void ButtonGroup::showParameterValue (float value)
{
    const auto index = juce::roundToInt (value);
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState (i == index, juce::dontSendNotification);
}

void ButtonGroup::setVertical (bool shouldBeVertical)
{
    vertical = shouldBeVertical;
    resized();
}

void ButtonGroup::setSkin (const Skin* newSkin)
{
    for (auto* button : buttons)
    {
        button->skin = newSkin;
        button->repaint();
    }
}

void ButtonGroup::setHelpText (const juce::String& text)
{
    juce::Component::setHelpText (text);
    for (auto* button : buttons)
        button->setHelpText (text);
}

void ButtonGroup::resized()
{
    if (buttons.isEmpty())
        return;

    const bool stacked = getWidth() < getHeight() || vertical;
    auto area = getLocalBounds();

    for (int i = 0; i < buttons.size(); ++i)
    {
        const auto left = buttons.size() - i;
        if (stacked)
            buttons[i]->setBounds (area.removeFromTop (area.getHeight() / left));
        else
            buttons[i]->setBounds (area.removeFromLeft (area.getWidth() / left));
    }
}
} // namespace zq
