// The drummer's head: one bare head (shape, hair, sweatband, ears, nose) shared
// by every state, with a face per state from relaxed (0) to crushed (5), and
// the two overlays for the middle state: closed eyes and the wince.
#include "Parts.h"
#include "Scene.h"

namespace artgen
{
namespace
{
constexpr P faceCentre { 290.0f, 142.0f };
constexpr float faceRx = 33.0f, faceRy = 35.0f;

void eyeWhite (juce::Graphics& g, P c, float rx, float ry)
{
    outlined (g, ellipse (c, rx, ry), ink::white, 1.3f);
}

void pupil (juce::Graphics& g, P c, float r)
{
    g.setColour (ink::line);
    g.fillPath (ellipse (c, r, r));
    g.setColour (ink::white);
    g.fillPath (ellipse (c.x - r * 0.35f, c.y - r * 0.4f, r * 0.32f, r * 0.32f));
}

// Upper lid closing over an open eye: `closed` 0 open .. 1 shut.
void lid (juce::Graphics& g, P c, float rx, float ry, float closed)
{
    juce::Path lidShape;
    lidShape.addRectangle (c.x - rx - 2.0f, c.y - ry - 2.0f, rx * 2.0f + 4.0f, ry * 2.0f * closed + 2.0f);
    shadeInside (g, ellipse (c, rx, ry), lidShape, ink::skin);
    const float y = c.y - ry + ry * 2.0f * closed;
    juce::Path edge;
    edge.startNewSubPath (c.x - rx * 0.98f, y);
    edge.quadraticTo (c.x, y + 1.5f, c.x + rx * 0.98f, y);
    stroke (g, edge, ink::line, 1.5f);
    stroke (g, ellipse (c, rx, ry), ink::line, 1.3f);
}

// Both eyes open, the pupils looking `look` away from the centre (mirrored in x),
// the upper lids `closed` of the way down.
void openEyes (juce::Graphics& g, P look, float pupilRadius, float closed, float grow = 0.0f)
{
    const float rx = 5.5f + grow, ry = 7.5f + grow;
    eyeWhite (g, eyeLeft, rx, ry);
    eyeWhite (g, eyeRight, rx, ry);
    pupil (g, eyeLeft + look, pupilRadius);
    pupil (g, eyeRight + P { -look.x, look.y }, pupilRadius);
    if (closed > 0.0f)
    {
        lid (g, eyeLeft, rx, ry, closed);
        lid (g, eyeRight, rx, ry, closed);
    }
}

void brow (juce::Graphics& g, P inner, P outer, float arch)
{
    juce::Path b;
    b.startNewSubPath (inner);
    b.quadraticTo (mix (inner, outer, 0.5f) + P { 0.0f, -arch }, outer);
    stroke (g, b, ink::hair, 2.6f);
}

void blush (juce::Graphics& g, float amount)
{
    if (amount <= 0.0f)
        return;
    g.setColour (ink::blush.withAlpha (amount * 0.7f));
    g.fillPath (ellipse (268.0f, 156.0f, 7.0f, 4.0f));
    g.fillPath (ellipse (312.0f, 156.0f, 7.0f, 4.0f));
}

void bead (juce::Graphics& g, P at, float r)
{
    juce::Path drop;
    drop.startNewSubPath (at.x, at.y - r * 2.0f);
    drop.quadraticTo (at.x + r * 1.1f, at.y - r * 0.2f, at.x, at.y + r);
    drop.quadraticTo (at.x - r * 1.1f, at.y - r * 0.2f, at.x, at.y - r * 2.0f);
    drop.closeSubPath();
    outlined (g, drop, juce::Colour (0xff8fd3ff), 1.0f);
}

// "> <": eyes squeezed shut.
void squeezedEyes (juce::Graphics& g, float spread, float width)
{
    juce::Path l, r;
    l.startNewSubPath (eyeLeft.x - spread, eyeLeft.y - spread * 0.8f);
    l.lineTo (eyeLeft.x + spread * 0.7f, eyeLeft.y);
    l.lineTo (eyeLeft.x - spread, eyeLeft.y + spread * 0.8f);
    r.startNewSubPath (eyeRight.x + spread, eyeRight.y - spread * 0.8f);
    r.lineTo (eyeRight.x - spread * 0.7f, eyeRight.y);
    r.lineTo (eyeRight.x + spread, eyeRight.y + spread * 0.8f);
    stroke (g, l, ink::line, width);
    stroke (g, r, ink::line, width);
}

juce::Path mouthCurve (P a, P control, P b)
{
    juce::Path m;
    m.startNewSubPath (a);
    m.quadraticTo (control, b);
    return m;
}

void openMouth (juce::Graphics& g, const juce::Path& shape, bool tongue)
{
    g.setColour (juce::Colour (0xff6b1f2a));
    g.fillPath (shape);
    if (tongue)
        shadeInside (g, shape, ellipse (faceCentre.x + 2.0f, shape.getBounds().getBottom(), 6.0f, 4.0f), ink::blush);
    stroke (g, shape, ink::line, 1.5f);
}

void teeth (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    juce::Path mouth;
    mouth.addRoundedRectangle (area, corner);
    outlined (g, mouth, ink::white, 1.5f);
    {
        juce::Graphics::ScopedSaveState keep (g);
        g.reduceClipRegion (mouth);
        stroke (g, segment ({ area.getX(), area.getCentreY() }, { area.getRight(), area.getCentreY() }), ink::line,
                1.0f);
        for (float x = area.getX() + area.getWidth() / 5.0f; x < area.getRight() - 1.0f; x += area.getWidth() / 5.0f)
            stroke (g, segment ({ x, area.getY() }, { x, area.getBottom() }), ink::line, 0.9f);
    }
}

void face (juce::Graphics& g, int state)
{
    switch (state)
    {
        case 0: // relaxed: sleepy eyes, easy smile
            openEyes (g, { 0.0f, 3.0f }, 2.6f, 0.5f);
            brow (g, { 286.0f, 131.0f }, { 275.0f, 130.0f }, 2.0f);
            brow (g, { 294.0f, 131.0f }, { 305.0f, 130.0f }, 2.0f);
            stroke (g, mouthCurve ({ 281.0f, 162.0f }, { 291.0f, 168.0f }, { 301.0f, 161.0f }), ink::line, 1.8f);
            break;

        case 1: // happy: wide open smile
            openEyes (g, { 0.5f, 1.5f }, 2.8f, 0.0f);
            brow (g, { 286.0f, 130.0f }, { 275.0f, 128.0f }, 3.0f);
            brow (g, { 294.0f, 130.0f }, { 305.0f, 128.0f }, 3.0f);
            {
                juce::Path m;
                m.startNewSubPath (279.0f, 160.0f);
                m.quadraticTo (290.0f, 163.0f, 302.0f, 159.0f);
                m.quadraticTo (300.0f, 172.0f, 290.5f, 172.0f);
                m.quadraticTo (281.0f, 172.0f, 279.0f, 160.0f);
                m.closeSubPath();
                openMouth (g, m, true);
            }
            blush (g, 0.25f);
            break;

        case 2: // focused on the kit, tongue out in concentration
            openEyes (g, { 0.5f, 3.0f }, 2.8f, 0.15f);
            brow (g, { 286.0f, 132.0f }, { 275.0f, 130.5f }, 1.0f);
            brow (g, { 294.0f, 132.0f }, { 305.0f, 130.5f }, 1.0f);
            outlined (g, ellipse (297.0f, 164.5f, 3.2f, 3.0f), ink::blush, 1.2f);
            stroke (g, mouthCurve ({ 282.0f, 162.0f }, { 291.0f, 164.5f }, { 300.0f, 161.0f }), ink::line, 1.8f);
            blush (g, 0.2f);
            break;

        case 3: // straining: frown, tight mouth
            openEyes (g, { 0.5f, 2.0f }, 2.5f, 0.32f);
            brow (g, { 287.0f, 134.0f }, { 275.0f, 129.0f }, 0.5f);
            brow (g, { 293.0f, 134.0f }, { 305.0f, 129.0f }, 0.5f);
            {
                juce::Path m;
                m.startNewSubPath (281.0f, 164.0f);
                m.cubicTo (285.0f, 161.5f, 289.0f, 165.5f, 292.0f, 163.0f);
                m.cubicTo (295.0f, 160.5f, 298.0f, 164.5f, 301.0f, 162.0f);
                stroke (g, m, ink::line, 1.9f);
            }
            blush (g, 0.45f);
            bead (g, { 318.0f, 133.0f }, 2.2f);
            break;

        case 4: // stressed: wide eyes, gritted teeth
            openEyes (g, { 0.0f, 0.0f }, 1.7f, 0.0f, 0.5f);
            brow (g, { 287.0f, 131.0f }, { 274.0f, 125.0f }, -0.5f);
            brow (g, { 293.0f, 131.0f }, { 306.0f, 125.0f }, -0.5f);
            teeth (g, { 279.0f, 158.0f, 23.0f, 9.0f }, 3.5f);
            blush (g, 0.65f);
            bead (g, { 318.0f, 133.0f }, 2.4f);
            bead (g, { 263.0f, 138.0f }, 2.0f);
            break;

        default: // crushed: squeezed shut, wobbling open mouth
            squeezedEyes (g, 5.0f, 2.4f);
            brow (g, { 287.0f, 133.0f }, { 274.0f, 128.0f }, -1.5f);
            brow (g, { 293.0f, 133.0f }, { 306.0f, 128.0f }, -1.5f);
            {
                juce::Path m;
                m.startNewSubPath (278.0f, 162.0f);
                m.cubicTo (283.0f, 157.0f, 286.0f, 161.0f, 290.5f, 158.5f);
                m.cubicTo (295.0f, 156.0f, 298.0f, 160.0f, 303.0f, 161.0f);
                m.quadraticTo (301.0f, 173.0f, 290.5f, 173.0f);
                m.quadraticTo (280.0f, 173.0f, 278.0f, 162.0f);
                m.closeSubPath();
                openMouth (g, m, false);
                juce::Path upper;
                upper.addRectangle (278.0f, 157.0f, 26.0f, 4.5f);
                shadeInside (g, m, upper, ink::white);
                stroke (g, m, ink::line, 1.5f);
            }
            blush (g, 0.9f);
            bead (g, { 318.0f, 133.0f }, 2.6f);
            bead (g, { 263.0f, 136.0f }, 2.3f);
            bead (g, { 314.0f, 152.0f }, 1.8f);
            // Stress mark on the temple.
            for (const float a : { 0.0f, 1.5708f })
            {
                juce::Path mark = mouthCurve ({ -3.0f, -3.0f }, { 0.0f, 0.0f }, { 3.0f, -3.0f });
                mark.applyTransform (juce::AffineTransform::rotation (a).translated (266.0f, 128.0f));
                stroke (g, mark, ink::red, 1.5f);
            }
            break;
    }
}
} // namespace

juce::Path headShape()
{
    juce::Path head;
    head.startNewSubPath (faceCentre.x, faceCentre.y - faceRy);
    head.cubicTo (faceCentre.x + faceRx * 0.6f, faceCentre.y - faceRy, faceCentre.x + faceRx,
                  faceCentre.y - faceRy * 0.55f, faceCentre.x + faceRx, faceCentre.y + 2.0f);
    head.cubicTo (faceCentre.x + faceRx, faceCentre.y + faceRy * 0.75f, faceCentre.x + faceRx * 0.5f,
                  faceCentre.y + faceRy, faceCentre.x, faceCentre.y + faceRy);
    head.cubicTo (faceCentre.x - faceRx * 0.5f, faceCentre.y + faceRy, faceCentre.x - faceRx,
                  faceCentre.y + faceRy * 0.75f, faceCentre.x - faceRx, faceCentre.y + 2.0f);
    head.cubicTo (faceCentre.x - faceRx, faceCentre.y - faceRy * 0.55f, faceCentre.x - faceRx * 0.6f,
                  faceCentre.y - faceRy, faceCentre.x, faceCentre.y - faceRy);
    head.closeSubPath();
    return head;
}

void drawBareHead (juce::Graphics& g)
{
    // Ears behind the face.
    for (const float side : { -1.0f, 1.0f })
    {
        const P ear { faceCentre.x + side * (faceRx + 0.5f), 146.0f };
        outlined (g, ellipse (ear, 6.0f, 8.0f), ink::skin);
        g.setColour (ink::skinShade);
        g.fillPath (ellipse (ear.x + side * 0.5f, ear.y, 2.8f, 4.5f));
    }

    const auto head = headShape();
    g.setColour (ink::skin);
    g.fillPath (head);
    shadeInside (g, head, ellipse (faceCentre.x + 38.0f, faceCentre.y + 8.0f, 16.0f, 40.0f), ink::skinShade);

    // Hair: a mop over the top with a few spikes, clipped to the head's upper part.
    juce::Path mop;
    mop.startNewSubPath (faceCentre.x - faceRx - 3.0f, 134.0f);
    mop.quadraticTo (faceCentre.x - faceRx - 4.0f, 104.0f, faceCentre.x - 12.0f, 104.0f);
    mop.lineTo (faceCentre.x - 8.0f, 103.5f);
    mop.lineTo (faceCentre.x - 1.0f, 104.0f);
    mop.lineTo (faceCentre.x + 8.0f, 104.0f);
    mop.lineTo (faceCentre.x + 13.0f, 105.0f);
    mop.quadraticTo (faceCentre.x + faceRx + 4.0f, 104.0f, faceCentre.x + faceRx + 3.0f, 134.0f);
    mop.quadraticTo (faceCentre.x + faceRx - 4.0f, 122.0f, faceCentre.x + 18.0f, 124.0f);
    mop.quadraticTo (faceCentre.x, 120.0f, faceCentre.x - 18.0f, 124.0f);
    mop.quadraticTo (faceCentre.x - faceRx + 4.0f, 122.0f, faceCentre.x - faceRx - 3.0f, 134.0f);
    mop.closeSubPath();
    stroke (g, head, ink::line, lineWidth);
    outlined (g, mop, ink::hair);
    stroke (
        g,
        mouthCurve ({ faceCentre.x - 16.0f, 108.0f }, { faceCentre.x - 6.0f, 106.0f }, { faceCentre.x + 2.0f, 109.0f }),
        ink::hair.brighter (0.5f), 1.4f);

    // Sweatband across the forehead with its knot on the right.
    juce::Path band;
    band.startNewSubPath (faceCentre.x - faceRx - 0.5f, 121.5f);
    band.quadraticTo (faceCentre.x, 111.0f, faceCentre.x + faceRx + 0.5f, 121.5f);
    band.lineTo (faceCentre.x + faceRx + 0.5f, 128.5f);
    band.quadraticTo (faceCentre.x, 118.0f, faceCentre.x - faceRx - 0.5f, 128.5f);
    band.closeSubPath();
    outlined (g, band, ink::red, 1.4f);
    stroke (g,
            mouthCurve ({ faceCentre.x - 26.0f, 121.0f }, { faceCentre.x, 114.0f }, { faceCentre.x + 26.0f, 121.0f }),
            ink::white.withAlpha (0.75f), 1.3f);
    for (const auto& tail : { std::vector<P> { { 321, 123 }, { 328, 121 }, { 335, 125 } },
                              std::vector<P> { { 321, 125 }, { 328, 129 }, { 333, 135 } } })
        outlined (g, ribbon (tail, 4.0f, 2.6f), ink::red, 1.2f);

    // Nose.
    outlined (g, ellipse (faceCentre.x, 153.0f, 3.6f, 3.0f), ink::skinShade, 1.2f);
}

void drawHead (juce::Graphics& g, int state)
{
    drawBareHead (g);
    face (g, state);
}

void drawBlink (juce::Graphics& g)
{
    // The middle state's face with its eyes shut; the layer keeps only the eyes' patch.
    drawBareHead (g);
    for (const auto& eye : { eyeLeft, eyeRight })
    {
        juce::Path lash;
        lash.startNewSubPath (eye.x - 5.5f, eye.y + 0.5f);
        lash.quadraticTo (eye.x, eye.y + 4.5f, eye.x + 5.5f, eye.y + 0.5f);
        stroke (g, lash, ink::line, 1.8f);
    }
}

void drawWince (juce::Graphics& g)
{
    drawBareHead (g);
    squeezedEyes (g, 4.5f, 2.2f);
    brow (g, { 287.0f, 134.0f }, { 276.0f, 131.0f }, 1.5f);
    brow (g, { 293.0f, 134.0f }, { 304.0f, 131.0f }, 1.5f);
    teeth (g, { 281.0f, 159.0f, 19.0f, 7.0f }, 3.0f);
    blush (g, 0.3f);
}
} // namespace artgen
