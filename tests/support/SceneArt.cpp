#include "SceneArt.h"

#include "PluginEditor.h"
#include "zq/ArtManifest.h"

#ifndef VUSK_ART_JSON
#error "VUSK_ART_JSON names the shipped manifest"
#endif

const juce::StringArray& SceneArt::layers()
{
    return VuskEditor::artLayers();
}

juce::String SceneArt::manifestText()
{
    return juce::File (VUSK_ART_JSON).loadFileAsString();
}

juce::String SceneArt::rectKeyOf (const juce::String& layer)
{
    if (layer.startsWith ("room") || layer == "panel")
        return "room";
    if (layer.startsWith ("head"))
        return "head";
    if (layer.startsWith ("arms"))
        return "arms";
    if (layer.startsWith ("cymbal"))
        return "cymbalArea";
    return layer;
}

juce::Colour SceneArt::colourOf (const juce::String& layer)
{
    // Spread over the hue circle and three brightness steps so that neighbours in the list differ clearly.
    const auto i = layers().indexOf (layer);
    if (i < 0)
        return juce::Colours::magenta;
    const auto n = layers().size();
    const auto hue = (float) ((i * 7) % n) / (float) n;
    const auto brightness = 0.55f + 0.2f * (float) (i % 3);
    return juce::Colour::fromHSV (hue, 0.85f, brightness, 1.0f);
}

SceneArt::SceneArt (std::initializer_list<int> densities, const juce::StringArray& without)
{
    const auto text = manifestText();
    art.json ("art", text);

    zq::ArtManifest manifest;
    manifest.addLayer (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());

    for (const auto& layer : layers())
    {
        if (without.contains (layer))
            continue;
        const auto r = manifest.rect (rectKeyOf (layer), { 0.0f, 0.0f, 8.0f, 8.0f });
        for (int d : densities)
            art.solid (layer, d, juce::jmax (1, juce::roundToInt (r.getWidth() * (float) d)),
                       juce::jmax (1, juce::roundToInt (r.getHeight() * (float) d)), colourOf (layer));
    }
}
