// Scene painting: the layer stack and its primitives.
#include "PluginEditor.h"

#include "zq/ArtImage.h"

#include <cmath>

namespace
{
// How much of the hose's air shows in each room state: the hose comes loose from state 3 on.
const float hoseByState[6] = { 1.0f, 1.0f, 1.0f, 0.5f, 0.0f, 0.0f };
} // namespace

// Rounds the pixel scale up to a whole density from 1 to 3, with a thousandth of slack so a scale
// just over a whole number stays on it: 2.0005 gives ceil(1.9995) = 2, 1.5 gives 2, 3.7 is capped
// to 3, and anything at or below 1 gives 1.
int VuskEditor::densityLevel (float pixelScale)
{
    const float wanted = std::ceil (pixelScale - 0.001f);
    if (! (wanted > 1.0f)) // NaN too
        return 1;
    return wanted >= 3.0f ? 3 : (int) wanted;
}

// Builds a SceneLayer on the spot from the skin's art for the name, with r as its own rect, and
// hands it to the SceneLayer overload.
void VuskEditor::drawLayer (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> r,
                            juce::AffineTransform t, float opacity) const
{
    drawLayer (g, SceneLayer { name, skin.art (name), r }, r, t, opacity);
}

// The name's own rect stands as the rectangle drawn into.
void VuskEditor::drawLayer (juce::Graphics& g, const juce::String& name, juce::AffineTransform t, float opacity) const
{
    drawLayer (g, name, rect (name), t, opacity);
}

// Prefers the warmed image for the layer's name only when the density for s is the one warmArt
// last prepared and the cached image is valid; otherwise the art picks its own image for the
// scale.
const juce::Image& VuskEditor::layerImage (const SceneLayer& layer, float s) const
{
    if (densityLevel (s) == warmLevel)
    {
        const auto warm = warmCache.find (layer.name);
        if (warm != warmCache.end() && warm->second.isValid())
            return warm->second;
    }
    return layer.art->forScale (s);
}

void VuskEditor::drawLayer (juce::Graphics& g, const SceneLayer& layer, juce::Rectangle<float> r,
                            juce::AffineTransform t, float opacity) const
{
    const auto* art = layer.art;
    // Opacity is tested negated so a NaN opacity draws nothing.
    if (art == nullptr || ! art->hasArt() || r.getWidth() <= 0.0f || r.getHeight() <= 0.0f || ! (opacity > 0.0f))
        return;

    // Physical pixels per design pixel of this layer, so a layer scaled up picks denser art.
    const auto s = skin.pixelScale (g) * std::sqrt (std::abs (t.getDeterminant()));
    // t acts in design space, before designToScreen, and opacity above 1 is clamped to 1.
    renderCache.draw (g, layerImage (layer, s), r, t.followedBy (designToScreen()), juce::jmin (opacity, 1.0f));
}

// Draws the layer at full opacity with its pixels scaled by the mask, which is stretched over
// maskRect and moved by the same t as the layer so the two stay together.
void VuskEditor::drawMasked (juce::Graphics& g, const SceneLayer& layer, juce::Rectangle<float> layerRect,
                             juce::Rectangle<float> maskRect, const juce::Image& mask, juce::AffineTransform t) const
{
    // A mask over nothing lets nothing through.
    if (! mask.isValid() || maskRect.getWidth() <= 0.0f || maskRect.getHeight() <= 0.0f)
        return;
    const auto* art = layer.art;
    if (art == nullptr || ! art->hasArt() || layerRect.getWidth() <= 0.0f || layerRect.getHeight() <= 0.0f)
        return;

    const auto toScreen = t.followedBy (designToScreen());
    // Maps mask pixels onto maskRect, e.g. a 200×100 mask over a 400×100 rect scales by 2 across
    // and 1 down, then places it and goes to the screen.
    const auto m = juce::AffineTransform::scale (maskRect.getWidth() / (float) mask.getWidth(),
                                                 maskRect.getHeight() / (float) mask.getHeight())
                       .translated (maskRect.getX(), maskRect.getY())
                       .followedBy (toScreen);
    // Density comes from t's area scale, as in drawLayer, so mask and unmasked draws of a layer
    // read the same art.
    const auto s = skin.pixelScale (g) * std::sqrt (std::abs (t.getDeterminant()));
    renderCache.drawMasked (g, layerImage (layer, s), layerRect, toScreen, mask, m);
}

// Picks the state layer by roomTo and, while roomBlend is under 1 and the states differ, draws the
// old state through maskFrom and the new through maskTo; a state with an empty name is skipped.
void VuskEditor::drawState (juce::Graphics& g, const SceneLayer (&byState)[6], juce::Rectangle<float> maskRect,
                            const juce::Image& maskTo, const juce::Image& maskFrom, juce::AffineTransform t) const
{
    const auto& to = byState[clampState (roomTo)];
    if (roomBlend < 1.0f && roomFrom != roomTo)
    {
        // Both sides through complementary masks, so the state dissolves rather than overlays.
        if (const auto& from = byState[clampState (roomFrom)]; from.name.isNotEmpty())
            drawMasked (g, from, from.rect, maskRect, maskFrom, t);
        if (to.name.isNotEmpty())
            drawMasked (g, to, to.rect, maskRect, maskTo, t);
        return;
    }

    if (to.name.isNotEmpty())
        drawLayer (g, to, to.rect, t, 1.0f);
}

// Falls back to the whole base paint when there is no panel image, lettering art is present, the
// area is empty, the area is not on whole device pixels, or the panel is not opaque.
void VuskEditor::paintBase (juce::Graphics& g)
{
    // The panel covers the design area opaquely: where it lands on whole device pixels, the base paints
    // only around it and the panel comes from the render cache, so it is not resampled on every paint.
    const auto area = getDesignArea();
    const auto* panel = skin.panel != nullptr && (skin.lettering == nullptr || ! skin.lettering->hasArt())
                            ? &skin.panel->forScale (skin.pixelScale (g))
                            : nullptr;
    if (panel == nullptr || ! panel->isValid() || area.isEmpty()
        || ! LayerRenderCache::coversWholePixels (g, area.toFloat()) || ! renderCache.isOpaque (*panel))
    {
        zq::EditorBase::paint (g);
        return;
    }

    {
        juce::Graphics::ScopedSaveState state (g);
        g.excludeClipRegion (area);
        zq::EditorBase::paint (g);
    }
    // The panel goes through the render cache with no extra transform, filling exactly the area
    // left out of the base.
    renderCache.draw (g, *panel, area.toFloat(), {}, 1.0f);
}

void VuskEditor::paint (juce::Graphics& g)
{
    // Without a face only the base and the bricks over the walls are painted.
    if (! hasFace())
    {
        zq::EditorBase::paint (g);
        paintBricks (g, wallsArea);
        return;
    }

    // The render cache is told of a new paint, with the editor's clock, before anything is drawn
    // through it.
    renderCache.nextPaint (clock);

    const auto& layers = places.layers;
    const auto room = places.room;
    const bool crossfading = roomBlend < 1.0f && roomFrom != roomTo;

    // Under an opaque squashed room (in a crossfade, the old one, drawn whole) nothing drawn before it
    // shows: the backdrop and the room at rest are left out there.
    juce::Rectangle<int> hidden;
    // hidden stays empty unless the squashed room's image is opaque, and excluding an empty
    // rectangle leaves the clip as it was.
    if (squashPainted > 0.0f)
    {
        const auto& layer = layers.rooms[clampState (crossfading ? roomFrom : roomTo)];
        const auto t = squashTransform (squashPainted);
        const auto s = skin.pixelScale (g) * std::sqrt (std::abs (t.getDeterminant()));
        if (layer.art != nullptr && layer.art->hasArt() && renderCache.isOpaque (layerImage (layer, s)))
        {
            const auto toScreen = designToScreen();
            const auto top = juce::Point<float> (room.getX(), room.getY()).transformedBy (t.followedBy (toScreen)).y;
            const auto floor = juce::Point<float> (room.getX(), places.floorY.y).transformedBy (toScreen).y;
            const auto sides = room.transformedBy (toScreen);
            // ceil and floor with a one-pixel inset on the sides and top keep hidden to device
            // pixels the squashed room wholly covers; the bottom stops at the unsquashed floor
            // line.
            hidden = juce::Rectangle<int>::leftTopRightBottom (
                         (int) std::ceil (sides.getX()) + 1, (int) std::ceil (top) + 1,
                         (int) std::floor (sides.getRight()) - 1, (int) std::floor (floor))
                         .getIntersection (getDesignArea());
        }
    }

    {
        juce::Graphics::ScopedSaveState state (g);
        g.excludeClipRegion (hidden);
        paintBase (g);
    }

    // Warms art for the current density when it changes, so layerImage below finds the cache for
    // this level.
    if (const auto level = densityLevel (skin.pixelScale (g)); level != warmLevel)
        warmArt (level);

    // Nothing of the scene reaches the letterbox: the tick repaints only inside the design area, so
    // anything drawn outside it would never be wiped.
    g.reduceClipRegion (getDesignArea());
    // In a crossfade the old room is drawn whole and only the new one through its mask, so the old
    // room alone fills what the mask lets out; room state 2 at rest with no transform is skipped.
    const auto roomPass = [&] (juce::AffineTransform t)
    {
        const auto& to = layers.rooms[clampState (roomTo)];
        if (crossfading)
        {
            drawLayer (g, layers.rooms[clampState (roomFrom)], room, t, 1.0f);
            drawMasked (g, to, room, room, roomMaskTo, t);
        }
        else if (roomTo != 2 || ! t.isIdentity()) // the backdrop already shows the panel
        {
            drawLayer (g, to, room, t, 1.0f);
        }
    };

    {
        juce::Graphics::ScopedSaveState state (g);
        g.excludeClipRegion (hidden);
        roomPass ({});
    }

    if (squashPainted > 0.0f)
    {
        // The squashed room only above the floor line, so the floor itself stays put.
        juce::Graphics::ScopedSaveState state (g);
        const auto f = places.floorY.y;
        // If the floor line lies above the room's top the height clamps to 0 and the squashed pass
        // draws nothing.
        const juce::Rectangle<float> above (room.getX(), juce::jmin (room.getY(), f), room.getWidth(),
                                            juce::jmax (0.0f, f - room.getY()));
        g.reduceClipRegion (above.transformedBy (designToScreen()).getSmallestIntegerContainer());
        roomPass (squashTransform (squashPainted));
    }

    // The bounce is computed once and followed by most layers below, so they all move together.
    const auto bounce = bounceTransform (squashPainted);
    const auto drawOwn = [&] (const SceneLayer& layer, juce::AffineTransform t, float opacity)
    { drawLayer (g, layer, layer.rect, t, opacity); };

    // Ripple opacity falls as (1 − age)^1.5: at age 0.5 about 0.35.
    if (const auto a = rippleAgePainted; a < 1.0f)
        drawOwn (layers.ripples, rippleTransform (a).followedBy (bounce), std::pow (1.0f - a, 1.5f));

    for (int side = 0; side < 2; ++side)
    {
        const auto t = micTransform (side, springPosPainted);
        drawOwn (layers.mics[side], t, 1.0f);
        if (micShakePainted > 0.0f)
            drawOwn (layers.micShakes[side], t, micShakePainted);
    }

    drawOwn (layers.kickLeg, legTransform (legRaisePainted).followedBy (bounce), 1.0f);
    drawOwn (layers.body, bounce, 1.0f);
    drawState (g, layers.heads, places.head, headMaskTo, headMaskFrom, bounce);

    if (wincing)
        drawOwn (layers.wince, bounce, 1.0f);
    else if (blinking)
        drawOwn (layers.blink, bounce, 1.0f);

    if (const auto a = sweatAgePainted; a < 1.0f)
        drawOwn (layers.sweat, sweatTransform (a).followedBy (bounce), a < 0.1f ? a / 0.1f : 1.0f - a * a);

    drawOwn (layers.poses[clampState (pose)], bounce, 1.0f);
    drawOwn (layers.kit, bounce, 1.0f);
    drawOwn (layers.tomL, bounce, 1.0f);
    drawOwn (layers.tomR, juce::AffineTransform::translation (0.0f, -1.4f * tomLiftPainted).followedBy (bounce), 1.0f);
    // The cymbal state is clamped to the three cymbal layers.
    drawOwn (layers.cymbals[juce::jlimit (0, 2, cymbalStatePainted)], bounce, 1.0f);

    if (kickBoomPainted > 0.0f)
        drawOwn (layers.kickBoom, bounce, kickBoomPainted);
    if (flashLevelPainted > 0.0f)
        drawOwn (layers.flash, bounce, flashLevelPainted);

    // The lips dissolve with the room's masks over the room's rect, in step with the room itself.
    drawState (g, layers.lips, room, roomMaskTo, roomMaskFrom, bounce);

    if (const auto h = hoseLevelPainted; h > 0.0f)
    {
        const auto to = hoseByState[clampState (roomTo)];
        const auto from = hoseByState[clampState (roomFrom)];
        // Hose opacity moves between the two states' values by roomBlend: from state 2 (1.0) to 3
        // (0.5) at a blend of 0.5 gives 0.75, then times h.
        const auto k = roomBlend < 1.0f ? (to - from) * roomBlend + from : to;
        drawOwn (layers.hose, {}, h * k);
        drawOwn (layers.puff, {}, h);
    }

    if (lampGlowPainted > 0.0f)
        drawOwn (layers.lampLit, {}, lampGlowPainted);

    // The dial is drawn last and without the bounce.
    drawOwn (layers.dial, dialTransform (dialDegPainted), 1.0f);
}
