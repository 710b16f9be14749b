#include "Skin.h"
#include "ArtStore.h"

namespace zq
{

const ArtImage* Skin::art (const juce::String& name) const
{
    return store != nullptr ? store->find (name) : nullptr;
}

float Skin::pixelScale (juce::Graphics& g) const
{
    return g.getInternalContext().getPhysicalPixelScaleFactor() * scale;
}

} // namespace zq
