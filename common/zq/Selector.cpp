#include "Selector.h"

#include "ArtImage.h"
#include "ArtManifest.h"
#include "ArtStore.h"
#include "Colours.h"
#include "Skin.h"

namespace zq
{
Selector::Selector (const juce::String& title, Mode selectorMode) : juce::ComboBox (juce::String()), mode (selectorMode)
{
    setTitle (title);
    setDescription (title);
}

void Selector::setSkin (const Skin* newSkin, const juce::String& newArtName)
{
    skin = newSkin;
    artName = newArtName;
    // The item text would show through the art.
    setColour (juce::ComboBox::textColourId, hasArt() ? juce::Colours::transparentBlack : colours::text);
    repaint();
}

bool Selector::hasArt() const
{
    return skin != nullptr && skin->store != nullptr && skin->art (artName) != nullptr;
}

int Selector::artFrame() const
{
    const auto items = juce::jmax (1, getNumItems());
    const auto frames = skin != nullptr ? skin->manifest.frames (artName, items) : items;
    return juce::jlimit (0, frames - 1, juce::jmax (0, getSelectedItemIndex()));
}

void Selector::paint (juce::Graphics& g)
{
    if (hasArt())
    {
        const auto frames = skin->manifest.frames (artName, juce::jmax (1, getNumItems()));
        if (skin->art (artName)->drawFrame (g, getLocalBounds().toFloat(), skin->pixelScale (g), artFrame(), frames))
            return;
    }

    juce::ComboBox::paint (g);
}

void Selector::mouseDown (const juce::MouseEvent& e)
{
    if (mode == Mode::cycle && ! e.mods.isRightButtonDown() && getNumItems() > 0)
    {
        const auto next = (getSelectedItemIndex() + 1) % getNumItems();
        setSelectedItemIndex (juce::jmax (0, next), juce::sendNotificationSync);
        return;
    }

    juce::ComboBox::mouseDown (e);
}
} // namespace zq
