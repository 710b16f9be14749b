// Scene painting: the layer stack, its primitives and the transforms.
#include "PluginEditor.h"

#include "zq/ArtImage.h"

#include <cmath>

namespace
{
constexpr float degToRad = 0.017453292f;

// How much of the hose's air shows in each room state: the hose comes loose from state 3 on.
const float hoseByState[6] = { 1.0f, 1.0f, 1.0f, 0.5f, 0.0f, 0.0f };

int clampState (int state)
{
    return juce::jlimit (0, 5, state);
}

// The number in a state's layer and key names: "20" for state 1.
juce::String stateNumber (int state)
{
    return juce::String ((int) VuskEditor::stateValues[clampState (state)]);
}

juce::String headName (int state)
{
    return "head" + stateNumber (state);
}

// Only the crushed states have a lip in front of the drummer.
juce::String lipName (int state)
{
    return state < 3 ? juce::String() : "lip" + stateNumber (state);
}
} // namespace

int VuskEditor::densityLevel (float pixelScale)
{
    const float wanted = std::ceil (pixelScale - 0.001f);
    if (! (wanted > 1.0f)) // NaN too
        return 1;
    return wanted >= 3.0f ? 3 : (int) wanted;
}

juce::Rectangle<float> VuskEditor::rect (const juce::String& key) const
{
    return skin.manifest.rect (key, {});
}

juce::Point<float> VuskEditor::point (const juce::String& key) const
{
    return rect (key).getPosition();
}

juce::String VuskEditor::roomName (int state)
{
    state = clampState (state);
    // The middle room is the panel itself.
    return state == 2 ? juce::String ("panel") : "room" + stateNumber (state);
}

juce::String VuskEditor::poseName (int pose)
{
    static const char* const names[6] = { "armsHit",       "armsTomUp",     "armsTomMid",
                                          "armsCymbalHit", "armsCymbalMid", "armsSilence" };
    return names[clampState (pose)];
}

float VuskEditor::micState (const char* prefix) const
{
    const auto value = [this, prefix] (int state) { return rect (prefix + stateNumber (state)).getX(); };
    if (roomBlend < 1.0f && roomFrom != roomTo)
        return value (roomFrom) + (value (roomTo) - value (roomFrom)) * roomBlend;
    return value (roomTo);
}

juce::AffineTransform VuskEditor::dialTransform (float degrees) const
{
    const auto c = point ("dialCentre");
    return juce::AffineTransform::rotation ((degrees - rect ("dialAngle").getX()) * degToRad, c.x, c.y);
}

juce::AffineTransform VuskEditor::squashTransform (float squash) const
{
    if (! (squash > 0.0f))
        return {};
    return juce::AffineTransform::scale (1.0f, 1.0f - 0.012f * squash, 0.0f, point ("floorY").y);
}

juce::AffineTransform VuskEditor::bounceTransform (float squash) const
{
    if (! (squash > 0.0f))
        return {};
    return juce::AffineTransform::translation (0.0f, 1.6f * squash);
}

juce::AffineTransform VuskEditor::legTransform (float lift) const
{
    const auto hip = point ("hip");
    const auto full = rect ("legLift");
    return juce::AffineTransform::rotation (full.getX() * lift * degToRad, hip.x, hip.y)
        .translated (0.0f, -lift * full.getY());
}

juce::AffineTransform VuskEditor::sweatTransform (float age) const
{
    const auto a = juce::jlimit (0.0f, 1.0f, age);
    const auto k = 0.9f + 0.3f * a;
    const auto c = point ("headCentre");
    return juce::AffineTransform::scale (k, k, c.x, c.y).translated (0.0f, -5.0f * (1.0f - (1.0f - a) * (1.0f - a)));
}

juce::AffineTransform VuskEditor::rippleTransform (float age) const
{
    const auto a = juce::jlimit (0.0f, 1.0f, age);
    const auto sx = 0.75f + 0.45f * a;
    const auto sy = 0.4f * sx + 0.6f;
    const auto c = point ("kitCentre");
    return juce::AffineTransform::scale (sx, sy, c.x, c.y);
}

juce::AffineTransform VuskEditor::micTransform (int side, float spring) const
{
    const auto sign = side == 0 ? -1.0f : 1.0f;
    const auto foot = point (side == 0 ? "micFootL" : "micFootR");
    return juce::AffineTransform::rotation ((spring * 0.9f + micState ("micLean")) * sign * degToRad, foot.x, foot.y)
        .translated (0.0f, micState ("micSink"))
        .followedBy (bounceTransform (squashPainted));
}

void VuskEditor::drawLayer (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> r,
                            juce::AffineTransform t, float opacity) const
{
    const auto* art = skin.art (name);
    if (art == nullptr || ! art->hasArt() || r.getWidth() <= 0.0f || r.getHeight() <= 0.0f || ! (opacity > 0.0f))
        return;

    juce::Graphics::ScopedSaveState state (g);
    // Physical pixels per design pixel of this layer, so a layer scaled up picks denser art.
    const auto s = skin.pixelScale (g) * std::sqrt (std::abs (t.getDeterminant()));
    g.addTransform (t.followedBy (designToScreen()));
    g.setOpacity (juce::jmin (opacity, 1.0f));

    if (densityLevel (s) == warmLevel)
    {
        const auto warm = warmCache.find (name);
        if (warm != warmCache.end() && warm->second.isValid())
        {
            g.drawImage (warm->second, r, juce::RectanglePlacement::stretchToFit, false);
            return;
        }
    }

    art->draw (g, r, s, juce::RectanglePlacement::stretchToFit);
}

void VuskEditor::drawLayer (juce::Graphics& g, const juce::String& name, juce::AffineTransform t, float opacity) const
{
    drawLayer (g, name, rect (name), t, opacity);
}

void VuskEditor::drawMasked (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> layerRect,
                             juce::Rectangle<float> maskRect, const juce::Image& mask, juce::AffineTransform t) const
{
    // A mask over nothing lets nothing through.
    if (! mask.isValid() || maskRect.getWidth() <= 0.0f || maskRect.getHeight() <= 0.0f)
        return;

    juce::Graphics::ScopedSaveState state (g);
    const auto m = juce::AffineTransform::scale (maskRect.getWidth() / (float) mask.getWidth(),
                                                 maskRect.getHeight() / (float) mask.getHeight())
                       .translated (maskRect.getX(), maskRect.getY())
                       .followedBy (t)
                       .followedBy (designToScreen());
    g.reduceClipRegion (mask, m);
    drawLayer (g, name, layerRect, t, 1.0f);
}

void VuskEditor::drawState (juce::Graphics& g, const std::function<juce::String (int)>& nameFor,
                            juce::Rectangle<float> layerRect, juce::Rectangle<float> maskRect,
                            const juce::Image& maskTo, const juce::Image& maskFrom, juce::AffineTransform t) const
{
    const auto placeOf = [&] (const juce::String& n) {
        return layerRect.getWidth() > 0.0f && layerRect.getHeight() > 0.0f ? layerRect : rect (n);
    };

    if (roomBlend < 1.0f && roomFrom != roomTo)
    {
        // Both sides through complementary masks, so the state dissolves rather than overlays.
        if (const auto n = nameFor (roomFrom); n.isNotEmpty())
            drawMasked (g, n, placeOf (n), maskRect, maskFrom, t);
        if (const auto n = nameFor (roomTo); n.isNotEmpty())
            drawMasked (g, n, placeOf (n), maskRect, maskTo, t);
        return;
    }

    if (const auto n = nameFor (roomTo); n.isNotEmpty())
        drawLayer (g, n, placeOf (n), t, 1.0f);
}

void VuskEditor::paint (juce::Graphics& g)
{
    zq::EditorBase::paint (g);
    if (! hasFace())
    {
        paintBricks (g, wallsArea);
        return;
    }

    if (const auto level = densityLevel (skin.pixelScale (g)); level != warmLevel)
        warmArt (level);

    // Nothing of the scene reaches the letterbox: the tick repaints only inside the design area, so
    // anything drawn outside it would never be wiped.
    g.reduceClipRegion (getDesignArea());

    const auto room = rect ("room");
    const bool crossfading = roomBlend < 1.0f && roomFrom != roomTo;
    const auto roomPass = [&] (juce::AffineTransform t) {
        if (crossfading)
        {
            drawLayer (g, roomName (roomFrom), room, t, 1.0f);
            drawMasked (g, roomName (roomTo), room, room, roomMaskTo, t);
        }
        else if (roomTo != 2 || ! t.isIdentity()) // the backdrop already shows the panel
        {
            drawLayer (g, roomName (roomTo), room, t, 1.0f);
        }
    };

    roomPass ({});

    if (squashPainted > 0.0f)
    {
        // The squashed room only above the floor line, so the floor itself stays put.
        juce::Graphics::ScopedSaveState state (g);
        const auto f = point ("floorY").y;
        const juce::Rectangle<float> above (room.getX(), juce::jmin (room.getY(), f), room.getWidth(),
                                            juce::jmax (0.0f, f - room.getY()));
        g.reduceClipRegion (above.transformedBy (designToScreen()).getSmallestIntegerContainer());
        roomPass (squashTransform (squashPainted));
    }

    const auto bounce = bounceTransform (squashPainted);

    if (const auto a = rippleAgePainted; a < 1.0f)
        drawLayer (g, "ripples", rippleTransform (a).followedBy (bounce), std::pow (1.0f - a, 1.5f));

    for (int side = 0; side < 2; ++side)
    {
        const auto t = micTransform (side, springPosPainted);
        drawLayer (g, side == 0 ? "micL" : "micR", t, 1.0f);
        if (micShakePainted > 0.0f)
            drawLayer (g, side == 0 ? "micShakeL" : "micShakeR", t, micShakePainted);
    }

    drawLayer (g, "kickLeg", legTransform (legRaisePainted).followedBy (bounce), 1.0f);
    drawLayer (g, "body", bounce, 1.0f);
    drawState (g, headName, rect ("head"), rect ("head"), headMaskTo, headMaskFrom, bounce);

    if (wincing)
        drawLayer (g, "wince", bounce, 1.0f);
    else if (blinking)
        drawLayer (g, "blink", bounce, 1.0f);

    if (const auto a = sweatAgePainted; a < 1.0f)
        drawLayer (g, "sweat", sweatTransform (a).followedBy (bounce), a < 0.1f ? a / 0.1f : 1.0f - a * a);

    static const char* const cymbalNames[3] = { "cymbal", "cymbalL", "cymbalR" };
    drawLayer (g, poseName (pose), rect ("arms"), bounce, 1.0f);
    drawLayer (g, "kit", bounce, 1.0f);
    drawLayer (g, "tomL", bounce, 1.0f);
    drawLayer (g, "tomR", juce::AffineTransform::translation (0.0f, -1.4f * tomLiftPainted).followedBy (bounce), 1.0f);
    drawLayer (g, cymbalNames[juce::jlimit (0, 2, cymbalStatePainted)], rect ("cymbalArea"), bounce, 1.0f);

    if (kickBoomPainted > 0.0f)
        drawLayer (g, "kickBoom", bounce, kickBoomPainted);
    if (flashLevelPainted > 0.0f)
        drawLayer (g, "flash", bounce, flashLevelPainted);

    drawState (g, lipName, {}, room, roomMaskTo, roomMaskFrom, bounce);

    if (const auto h = hoseLevelPainted; h > 0.0f)
    {
        const auto to = hoseByState[clampState (roomTo)];
        const auto from = hoseByState[clampState (roomFrom)];
        const auto k = roomBlend < 1.0f ? (to - from) * roomBlend + from : to;
        drawLayer (g, "hose", {}, h * k);
        drawLayer (g, "puff", {}, h);
    }

    if (lampGlowPainted > 0.0f)
        drawLayer (g, "lampLit", {}, lampGlowPainted);

    drawLayer (g, "dial", dialTransform (dialDegPainted), 1.0f);
}
