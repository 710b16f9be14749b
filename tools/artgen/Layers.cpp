#include "Layers.h"
#include "Layout.h"
#include "Scene.h"

namespace artgen
{
std::vector<Layer> productLayers()
{
    std::vector<Layer> layers;
    auto add = [&] (juce::String name, juce::String key, bool opaque, std::function<void (juce::Graphics&)> fn) {
        layers.push_back ({ std::move (name), std::move (key), opaque, std::move (fn) });
    };

    for (int state = 0; state < 6; ++state)
    {
        const juce::String name = state == 2 ? "panel" : "room" + juce::String (stateValues[state]);
        add (name, "room", true, [state] (juce::Graphics& g) { drawRoom (g, state); });
    }
    for (int state = 3; state < 6; ++state)
    {
        const auto name = "lip" + juce::String (stateValues[state]);
        add (name, name, false, [state] (juce::Graphics& g) { drawLip (g, state); });
    }
    for (int state = 0; state < 6; ++state)
        add ("head" + juce::String (stateValues[state]), "head", false,
             [state] (juce::Graphics& g) { drawHead (g, state); });

    const std::pair<const char*, Pose> poses[] = {
        { "armsHit", Pose::hit },
        { "armsTomUp", Pose::tomUp },
        { "armsTomMid", Pose::tomMid },
        { "armsCymbalHit", Pose::cymbalHit },
        { "armsCymbalMid", Pose::cymbalMid },
        { "armsSilence", Pose::silence },
    };
    for (const auto& [name, pose] : poses)
    {
        const auto p = pose;
        add (name, "arms", false, [p] (juce::Graphics& g) { drawArms (g, p); });
    }

    const char* cymbals[] = { "cymbal", "cymbalL", "cymbalR" };
    for (int tilt = 0; tilt < 3; ++tilt)
        add (cymbals[tilt], "cymbalArea", false, [tilt] (juce::Graphics& g) { drawCymbal (g, tilt); });

    add ("ripples", "ripples", false, drawRipples);
    add ("micL", "micL", false, [] (juce::Graphics& g) { drawMic (g, 0); });
    add ("micR", "micR", false, [] (juce::Graphics& g) { drawMic (g, 1); });
    add ("micShakeL", "micShakeL", false, [] (juce::Graphics& g) { drawMicShake (g, 0); });
    add ("micShakeR", "micShakeR", false, [] (juce::Graphics& g) { drawMicShake (g, 1); });
    add ("kickLeg", "kickLeg", false, drawKickLeg);
    add ("body", "body", false, drawBody);
    add ("blink", "blink", false, drawBlink);
    add ("wince", "wince", false, drawWince);
    add ("sweat", "sweat", false, drawSweat);
    add ("kit", "kit", false, drawKit);
    add ("tomL", "tomL", false, [] (juce::Graphics& g) { drawTom (g, 0); });
    add ("tomR", "tomR", false, [] (juce::Graphics& g) { drawTom (g, 1); });
    add ("kickBoom", "kickBoom", false, drawKickBoom);
    add ("flash", "flash", false, drawFlash);
    add ("hose", "hose", false, drawHoseFlow);
    add ("puff", "puff", false, drawPuff);
    add ("lampLit", "lampLit", false, drawLampLit);
    add ("dial", "dial", false, drawDial);
    return layers;
}

Layer logoLayer()
{
    return { "logo", "logo", false, drawLogo };
}

const Layer* findLayer (const std::vector<Layer>& layers, const juce::String& name)
{
    for (const auto& layer : layers)
        if (layer.name == name)
            return &layer;
    return nullptr;
}

juce::Image renderLayer (const Layer& layer, int density)
{
    const auto r = pixelRect (layer.rectKey);
    juce::Image image (layer.opaque ? juce::Image::RGB : juce::Image::ARGB, r.getWidth() * density,
                       r.getHeight() * density, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::translation ((float) -r.getX(), (float) -r.getY()).scaled ((float) density));
    layer.draw (g);
    return image;
}

juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;
    png.writeImageToStream (image, out);
    return out.getMemoryBlock();
}
} // namespace artgen
