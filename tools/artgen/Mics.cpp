// Two overhead microphones on boom stands, standing on the castle floor. The
// right one is the left one mirrored about the midpoint of their feet.
#include "Layout.h"
#include "Scene.h"

namespace artgen
{
namespace
{
void mirrorForSide (juce::Graphics& g, int side)
{
    if (side == 1)
    {
        const float axis = (point ("micFootL").x + point ("micFootR").x) * 0.5f;
        g.addTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (2.0f * axis, 0.0f));
    }
}

void rod (juce::Graphics& g, P a, P b, float width, juce::Colour colour)
{
    stroke (g, segment (a, b), ink::line, width + 2.0f * lineWidth * 0.8f);
    stroke (g, segment (a, b), colour, width);
}

constexpr P micBack { 195.0f, 91.0f };
constexpr P micFront { 214.0f, 114.0f };
} // namespace

void drawMic (juce::Graphics& g, int side)
{
    juce::Graphics::ScopedSaveState keep (g);
    mirrorForSide (g, side);
    const auto foot = point ("micFootL");
    const P hub { foot.x, foot.y - 12.0f };
    const P joint { foot.x, 120.0f };
    const P clip { 203.0f, 101.0f };

    // Tripod: the back leg first, then the two front legs.
    rod (g, hub, { foot.x + 3.0f, foot.y - 4.0f }, 2.2f, ink::stand);
    rod (g, hub, { foot.x - 15.0f, foot.y - 1.0f }, 2.4f, ink::stand);
    rod (g, hub, { foot.x + 15.0f, foot.y - 1.0f }, 2.4f, ink::stand);
    for (const float dx : { -15.0f, 15.0f })
        outlined (g, ellipse (foot.x + dx, foot.y - 0.5f, 2.6f, 1.4f), ink::line, 0.8f);

    // Pole in two stages with a clutch.
    rod (g, hub, { foot.x, 170.0f }, 3.6f, ink::stand);
    rod (g, { foot.x, 171.0f }, joint, 2.6f, ink::chromeDark);
    juce::Path clutch;
    clutch.addRoundedRectangle (foot.x - 3.5f, 167.0f, 7.0f, 6.0f, 1.5f);
    outlined (g, clutch, ink::stand, 1.2f);

    // Boom with its counterweight.
    const P tail { 154.0f, 127.0f };
    rod (g, tail, clip, 2.2f, ink::chromeDark);
    juce::Path weight;
    weight.addRoundedRectangle (-4.0f, -3.5f, 9.0f, 7.0f, 2.0f);
    weight.applyTransform (
        juce::AffineTransform::rotation (std::atan2 (clip.y - tail.y, clip.x - tail.x)).translated (tail.x, tail.y));
    outlined (g, weight, ink::stand, 1.2f);
    outlined (g, ellipse (joint, 3.0f, 3.0f), ink::stand, 1.2f);

    // Pencil condenser pointing down at the kit.
    const auto axis = micFront - micBack;
    const float length = axis.getDistanceFromOrigin();
    const float angle = std::atan2 (axis.y, axis.x);
    const auto place = juce::AffineTransform::rotation (angle).translated (micBack.x, micBack.y);
    juce::Path body;
    body.addRoundedRectangle (0.0f, -4.0f, length, 8.0f, 3.5f);
    body.applyTransform (place);
    g.setColour (ink::chrome);
    g.fillPath (body);
    juce::Path lower;
    lower.addRectangle (0.0f, 1.2f, length, 3.0f);
    lower.applyTransform (place);
    shadeInside (g, body, lower, ink::chromeDark);
    juce::Path grille;
    grille.addRectangle (length - 7.0f, -5.0f, 8.0f, 10.0f);
    grille.applyTransform (place);
    shadeInside (g, body, grille, juce::Colour (0xff5c6470));
    for (float x = length - 6.0f; x < length; x += 2.0f)
    {
        juce::Path mesh = segment ({ x, -4.0f }, { x, 4.0f });
        mesh.applyTransform (place);
        {
            juce::Graphics::ScopedSaveState clipToBody (g);
            g.reduceClipRegion (body);
            stroke (g, mesh, ink::chrome.withAlpha (0.6f), 0.6f);
        }
    }
    juce::Path band;
    band.addRectangle (4.0f, -4.0f, 2.2f, 8.0f);
    band.applyTransform (place);
    shadeInside (g, body, band, ink::red);
    stroke (g, body, ink::line, lineWidth);
    outlined (g, ellipse (clip, 2.6f, 2.6f), ink::stand, 1.0f);
}

void drawMicShake (juce::Graphics& g, int side)
{
    juce::Graphics::ScopedSaveState keep (g);
    mirrorForSide (g, side);
    const P centre = (micBack + micFront) * 0.5f;
    // Two pairs of vibration arcs either side of the capsule.
    for (int i = 0; i < 2; ++i)
    {
        const float r = 15.0f + (float) i * 6.0f;
        juce::Path left, right;
        left.addCentredArc (centre.x, centre.y, r, r, 0.0f, juce::degreesToRadians (-115.0f),
                            juce::degreesToRadians (-65.0f), true);
        right.addCentredArc (centre.x, centre.y, r, r, 0.0f, juce::degreesToRadians (65.0f),
                             juce::degreesToRadians (115.0f), true);
        for (const auto* arc : { &left, &right })
        {
            stroke (g, *arc, ink::line.withAlpha (0.6f), 3.4f);
            stroke (g, *arc, juce::Colour (0xfffff6b0), 1.8f);
        }
    }
}
} // namespace artgen
