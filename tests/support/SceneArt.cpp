#include "SceneArt.h"

#include "zq/ArtManifest.h"

#ifndef VUSK_ART_JSON
 #error "VUSK_ART_JSON names the shipped manifest"
#endif

const juce::StringArray& SceneArt::layers()
{
    static const juce::StringArray all {
        "room0",   "room20",  "room50",  "room75",   "room100",     "lip50",       "lip75",         "lip100",
        "ripples", "micL",    "micR",    "micShakeL", "micShakeR",  "kickLeg",     "body",          "head0",
        "head20",  "head35",  "head50",  "head75",   "head100",     "blink",       "wince",         "sweat",
        "armsHit", "armsTomUp", "armsTomMid", "armsCymbalHit", "armsCymbalMid", "armsSilence", "kit", "tomL",
        "tomR",    "cymbal",  "cymbalL", "cymbalR",  "kickBoom",    "flash",       "hose",          "puff",
        "lampLit", "dial",    "panel",   "logo"
    };
    return all;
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
    const auto hue = (float) ((i * 7) % 44) / 44.0f;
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
