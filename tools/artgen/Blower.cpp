// The blower in the bottom-left corner: its body with the lamp and the dial's
// scale (part of every room), the hose, and the overlays the editor fades in:
// air in the hose, puffs, the lit lamp and the turning dial.
#include "Layout.h"
#include "Parts.h"
#include "Scene.h"

namespace artgen
{
namespace
{
const juce::Rectangle<float> box { 4.0f, 292.0f, 78.0f, 118.0f };
constexpr float bezelRadius = 10.0f, bulbRadius = 7.0f;
constexpr float knobRadius = 15.5f;

std::vector<P> looseHosePath()
{
    return { { 58, 287 },  { 62, 272 },  { 79, 267 },  { 92, 279 }, { 96, 310 },
             { 104, 344 }, { 118, 364 }, { 138, 369 }, { 152, 363 } };
}

// Ribs across a hose, clipped to it.
void ribs (juce::Graphics& g, const juce::Path& tube, const std::vector<P>& spine, float width, juce::Colour colour)
{
    juce::Graphics::ScopedSaveState keep (g);
    g.reduceClipRegion (tube);
    const auto path = smoothThrough (spine, false);
    const float length = path.getLength();
    for (float d = 3.0f; d < length; d += 4.0f)
    {
        const auto a = path.getPointAlongPath (d - 0.5f), b = path.getPointAlongPath (d + 0.5f);
        auto dir = b - a;
        dir /= juce::jmax (1.0e-4f, dir.getDistanceFromOrigin());
        const P n { -dir.y, dir.x };
        const auto c = path.getPointAlongPath (d);
        stroke (g, segment (c + n * width, c - n * width), colour, 0.9f);
    }
}

void hoseTube (juce::Graphics& g, const std::vector<P>& spine, float width, juce::Colour fill, juce::Colour dark)
{
    const auto tube = ribbon (spine, width, width);
    g.setColour (fill);
    g.fillPath (tube);
    auto lower = spine;
    for (auto& p : lower)
        p += P { 2.0f, 2.5f };
    shadeInside (g, tube, ribbon (lower, width * 0.6f, width * 0.6f), dark);
    ribs (g, tube, spine, width, dark.withAlpha (0.8f));
    auto upper = spine;
    for (auto& p : upper)
        p += P { -1.5f, -2.2f };
    {
        juce::Graphics::ScopedSaveState keep (g);
        g.reduceClipRegion (tube);
        stroke (g, smoothThrough (upper, false), ink::white.withAlpha (0.45f), 1.6f);
    }
    stroke (g, tube, ink::line, lineWidth);
}

void collar (juce::Graphics& g, P at, P along, float width)
{
    const auto ring = ribbon ({ at - along * 2.5f, at + along * 2.5f }, width + 4.0f, width + 4.0f);
    outlined (g, ring, ink::chrome);
}

void cloud (juce::Graphics& g, P c, float size, float alpha)
{
    juce::Path puff;
    const float offsets[][3] = {
        { 0, 0, 1.0f }, { -0.8f, 0.25f, 0.7f }, { 0.8f, 0.2f, 0.75f }, { -0.3f, -0.6f, 0.7f }, { 0.45f, -0.5f, 0.6f }
    };
    for (const auto& o : offsets)
        puff.addEllipse (c.x + o[0] * size - o[2] * size, c.y + o[1] * size - o[2] * size, o[2] * size * 2.0f,
                         o[2] * size * 2.0f);
    g.setColour (juce::Colour (0xfff4f8ff).withAlpha (alpha));
    g.fillPath (puff);
    g.setColour (juce::Colour (0xffc4d3e6).withAlpha (alpha));
    g.fillPath (ellipse (c.x + size * 0.2f, c.y + size * 0.45f, size * 0.9f, size * 0.35f));
}
} // namespace

std::vector<P> connectedHosePath()
{
    return { { 58, 287 }, { 61, 279 }, { 76, 273.5f }, { 97, 276 }, { 114, 285 }, { 125, 296 }, { 133, 301 } };
}

void drawBlowerBody (juce::Graphics& g)
{
    // Feet and handle first, the box over them.
    for (const float x : { 11.0f, 63.0f })
    {
        juce::Path foot;
        foot.addRoundedRectangle (x, box.getBottom() - 3.0f, 12.0f, 7.0f, 2.0f);
        outlined (g, foot, ink::stand);
    }
    juce::Path handle;
    handle.startNewSubPath (16.0f, box.getY() + 2.0f);
    handle.cubicTo (16.0f, box.getY() - 11.0f, 40.0f, box.getY() - 11.0f, 40.0f, box.getY() + 2.0f);
    stroke (g, handle, ink::line, 6.0f);
    stroke (g, handle, ink::stand, 3.2f);

    // Spout on top.
    juce::Path spout;
    spout.addRoundedRectangle (51.0f, box.getY() - 7.0f, 14.0f, 10.0f, 2.0f);
    outlined (g, spout, ink::chrome);

    juce::Path body;
    body.addRoundedRectangle (box, 8.0f);
    g.setColour (ink::blower);
    g.fillPath (body);
    juce::Path topFace;
    topFace.addRectangle (box.getX(), box.getY(), box.getWidth(), 8.0f);
    shadeInside (g, body, topFace, ink::blower.brighter (0.25f));
    juce::Path side;
    side.addRectangle (box.getRight() - 7.0f, box.getY(), 7.0f, box.getHeight());
    shadeInside (g, body, side, ink::blowerDark);
    stroke (g, body, ink::line, lineWidth);

    juce::Path panel;
    panel.addRoundedRectangle (10.0f, 303.0f, 62.0f, 99.0f, 5.0f);
    outlined (g, panel, ink::blowerDark, 1.2f);
    for (const P bolt : { P { 14.5f, 307.5f }, P { 67.5f, 307.5f }, P { 14.5f, 397.5f }, P { 67.5f, 397.5f } })
        outlined (g, ellipse (bolt, 1.6f, 1.6f), ink::chrome, 0.8f);

    // Grille.
    for (int i = 0; i < 3; ++i)
    {
        juce::Path slot;
        slot.addRoundedRectangle (18.0f, 380.0f + i * 6.0f, 46.0f, 3.2f, 1.6f);
        g.setColour (ink::line.withAlpha (0.85f));
        g.fillPath (slot);
    }

    // Lamp, unlit.
    const auto lamp = point ("lampCentre");
    outlined (g, ellipse (lamp, bezelRadius, bezelRadius), ink::chrome);
    outlined (g, ellipse (lamp, bulbRadius, bulbRadius), juce::Colour (0xff7b2323), 1.0f);
    g.setColour (ink::white.withAlpha (0.35f));
    g.fillPath (ellipse (lamp.x - 2.5f, lamp.y - 2.5f, 2.0f, 1.5f));

    // Dial well and its scale: one tick per 10 on the knob, -77 to +143 degrees around the rest angle.
    const auto c = point ("dialCentre");
    outlined (g, ellipse (c, knobRadius + 2.0f, knobRadius + 2.0f), juce::Colour (0xff3a2a20), 1.2f);
    const float rest = scalar ("dialAngle");
    for (int k = 0; k <= 10; ++k)
    {
        const float a = rest + (float) (k * 10 - 35) * 2.2f;
        const bool major = k % 5 == 0;
        stroke (g, segment (polar (c, 19.0f, a), polar (c, major ? 23.5f : 21.5f, a)), major ? ink::white : ink::line,
                major ? 1.8f : 1.3f);
    }
}

void drawHose (juce::Graphics& g, int state)
{
    if (state <= 3)
    {
        const auto spine = connectedHosePath();
        hoseTube (g, spine, hoseWidth, ink::hose, ink::hoseDark);
        collar (g, spine.back(), P { 0.8f, 0.6f }, hoseWidth);
    }
    else
    {
        const auto spine = looseHosePath();
        hoseTube (g, spine, hoseWidth, ink::hose, ink::hoseDark);
        const auto end = spine.back();
        juce::Path mouth = ellipse (end, 3.2f, 6.5f);
        mouth.applyTransform (juce::AffineTransform::rotation (-0.5f, end.x, end.y));
        outlined (g, mouth, ink::line.brighter (0.2f), 1.2f);
    }
}

void drawHoseFlow (juce::Graphics& g)
{
    // The hose swollen with air, with arrows running towards the castle.
    const auto spine = connectedHosePath();
    hoseTube (g, spine, hoseWidth + 3.0f, ink::hose.brighter (0.35f), ink::hose);
    collar (g, spine.back(), P { 0.8f, 0.6f }, hoseWidth + 1.0f);
    const auto path = smoothThrough (spine, false);
    const float length = path.getLength();
    for (const float t : { 0.22f, 0.5f, 0.78f })
    {
        const auto c = path.getPointAlongPath (length * t);
        auto d = path.getPointAlongPath (length * t + 1.0f) - path.getPointAlongPath (length * t - 1.0f);
        d /= d.getDistanceFromOrigin();
        const P n { -d.y, d.x };
        juce::Path chevron;
        chevron.startNewSubPath (c - d * 3.0f + n * 4.0f);
        chevron.lineTo (c + d * 2.0f);
        chevron.lineTo (c - d * 3.0f - n * 4.0f);
        stroke (g, chevron, ink::white, 2.2f);
    }
}

void drawPuff (juce::Graphics& g)
{
    cloud (g, { 15, 280 }, 11.0f, 0.92f);
    cloud (g, { 34, 275 }, 7.0f, 0.85f);
    cloud (g, { 6, 309 }, 7.0f, 0.85f);
    cloud (g, { 4, 345 }, 9.0f, 0.9f);
    cloud (g, { 7, 378 }, 6.0f, 0.8f);
    cloud (g, { 30, 404 }, 6.5f, 0.85f);
    cloud (g, { 55, 405 }, 5.0f, 0.8f);
    cloud (g, { 84, 398 }, 6.0f, 0.85f);
    // Motion strokes away from the box.
    for (const auto& [a, b] : { std::pair<P, P> { { 8, 293 }, { 2, 286 } },
                                { { 20, 268 }, { 14, 266 } },
                                { { 60, 401 }, { 70, 407 } },
                                { { 2, 326 }, { 1, 318 } } })
        stroke (g, segment (a, b), ink::white.withAlpha (0.8f), 1.4f);
}

void drawLampLit (juce::Graphics& g)
{
    const auto c = point ("lampCentre");
    juce::ColourGradient glow (juce::Colour (0xa0ff7a3c), c.x, c.y, juce::Colour (0x00ff7a3c), c.x + 38.0f, c.y, true);
    glow.addColour (0.3, juce::Colour (0x60ff7a3c));
    g.setGradientFill (glow);
    g.fillPath (ellipse (c, 38.5f, 38.5f));

    juce::ColourGradient bulb (juce::Colour (0xfffff4c4), c.x - 1.5f, c.y - 1.5f, juce::Colour (0xffff4a22),
                               c.x + bulbRadius, c.y, true);
    g.setGradientFill (bulb);
    g.fillPath (ellipse (c, bulbRadius, bulbRadius));
    stroke (g, ellipse (c, bulbRadius, bulbRadius), ink::line, 1.0f);
    g.setColour (ink::white.withAlpha (0.8f));
    g.fillPath (ellipse (c.x - 2.5f, c.y - 2.5f, 2.0f, 1.5f));
}

void drawDial (juce::Graphics& g)
{
    const auto c = point ("dialCentre");
    const float rest = scalar ("dialAngle");
    // Knurled skirt; everything is round so only the pointer shows the turn.
    juce::Path skirt;
    const int teeth = 28;
    for (int i = 0; i < teeth * 2; ++i)
    {
        const auto p = polar (c, i % 2 == 0 ? knobRadius : knobRadius - 1.2f, (float) i * 180.0f / (float) teeth);
        if (i == 0)
            skirt.startNewSubPath (p);
        else
            skirt.lineTo (p);
    }
    skirt.closeSubPath();
    outlined (g, skirt, juce::Colour (0xff2b2b33), 1.2f);
    g.setColour (juce::Colour (0xff474956));
    g.fillPath (ellipse (c, 11.5f, 11.5f));
    stroke (g, ellipse (c, 11.5f, 11.5f), ink::line, 1.0f);
    stroke (g, ellipse (c, 8.0f, 8.0f), ink::white.withAlpha (0.12f), 1.0f);
    stroke (g, segment (polar (c, 3.5f, rest), polar (c, 13.5f, rest)), ink::line, 4.2f);
    stroke (g, segment (polar (c, 3.5f, rest), polar (c, 13.5f, rest)), juce::Colour (0xfffff0d0), 2.4f);
}
} // namespace artgen
