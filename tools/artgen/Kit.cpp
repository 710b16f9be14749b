// The drum kit in front of the drummer: bass drum with stands, two toms, the
// cymbal in three tilts, and the hit effects (kick impact, tom flash, ripples).
#include "Layout.h"
#include "Scene.h"

namespace artgen
{
namespace
{
constexpr float drumRadius = 22.6f, headRadius = 18.2f;
constexpr P cymbalPivot { 283.5f, 193.5f };

struct Tom
{
    P top; // centre of the top head
    float rx, ry, depth;
};
constexpr Tom toms[2] = { { { 265.0f, 209.5f }, 15.5f, 4.5f, 17.0f }, { { 304.5f, 210.0f }, 16.5f, 5.0f, 17.5f } };

void chromeRod (juce::Graphics& g, P a, P b, float width)
{
    stroke (g, segment (a, b), ink::line, width + 2.0f);
    stroke (g, segment (a, b), ink::chrome, width);
}
} // namespace

void drawKit (juce::Graphics& g)
{
    const auto c = point ("kitCentre");
    // Stands behind the drum: cymbal post and the tom holder.
    chromeRod (g, { cymbalPivot.x, 203.0f }, { cymbalPivot.x, c.y - drumRadius + 2.0f }, 2.2f);
    chromeRod (g, { c.x - 3.0f, c.y - drumRadius + 2.0f }, { toms[0].top.x + 4.0f, 222.0f }, 2.0f);
    chromeRod (g, { c.x + 3.0f, c.y - drumRadius + 2.0f }, { toms[1].top.x - 4.0f, 222.0f }, 2.0f);

    // Spurs.
    chromeRod (g, { c.x - 19.0f, c.y + 10.0f }, { c.x - 28.0f, c.y + 20.5f }, 1.8f);
    chromeRod (g, { c.x + 19.0f, c.y + 10.0f }, { c.x + 28.0f, c.y + 20.5f }, 1.8f);

    // Bass drum from the front: hoop, lugs, head with a badge.
    outlined (g, ellipse (c, drumRadius, drumRadius), ink::shell);
    shadeInside (g, ellipse (c, drumRadius, drumRadius), ellipse (c.x + 6.0f, c.y + 6.0f, drumRadius, drumRadius),
                 ink::shellDark);
    for (int i = 0; i < 8; ++i)
    {
        const auto p = polar (c, drumRadius - 2.2f, 22.5f + (float) i * 45.0f);
        outlined (g, ellipse (p, 1.6f, 1.6f), ink::chrome, 0.8f);
    }
    outlined (g, ellipse (c, headRadius, headRadius), ink::drumHead, 1.3f);
    stroke (g, ellipse (c, headRadius - 2.0f, headRadius - 2.0f), ink::chromeDark.withAlpha (0.35f), 1.0f);
    outlined (g, ellipse (c, 8.5f, 8.5f), ink::red, 1.2f);
    juce::Path star;
    star.addStar (c, 5, 2.6f, 6.0f);
    g.setColour (ink::yellow);
    g.fillPath (star);
    g.setColour (ink::white.withAlpha (0.6f));
    g.fillPath (ellipse (c.x - 8.0f, c.y - 9.0f, 4.0f, 2.2f));
}

void drawTom (juce::Graphics& g, int side)
{
    const auto& t = toms[side];
    const P bottom { t.top.x, t.top.y + t.depth };
    juce::Path shell;
    shell.startNewSubPath (t.top.x - t.rx, t.top.y);
    shell.lineTo (t.top.x - t.rx, bottom.y);
    shell.addCentredArc (bottom.x, bottom.y, t.rx, t.ry, 0.0f, -juce::MathConstants<float>::halfPi,
                         juce::MathConstants<float>::halfPi, false);
    shell.lineTo (t.top.x + t.rx, t.top.y);
    shell.closeSubPath();
    g.setColour (ink::shell);
    g.fillPath (shell);
    juce::Path side_;
    side_.addRectangle (t.top.x + t.rx * 0.45f, t.top.y, t.rx, t.depth + t.ry + 1.0f);
    shadeInside (g, shell, side_, ink::shellDark);
    juce::Path shine;
    shine.addRectangle (t.top.x - t.rx * 0.6f, t.top.y, 2.5f, t.depth + t.ry);
    shadeInside (g, shell, shine, ink::white.withAlpha (0.35f));
    // Lugs down the shell.
    for (const float f : { -0.7f, 0.0f, 0.7f })
    {
        juce::Path lug;
        lug.addRoundedRectangle (t.top.x + f * t.rx - 1.3f, t.top.y + 4.0f, 2.6f, t.depth - 5.0f, 1.2f);
        outlined (g, lug, ink::chrome, 0.8f);
    }
    stroke (g, shell, ink::line, lineWidth);
    // Bottom hoop.
    juce::Path hoop;
    hoop.addCentredArc (bottom.x, bottom.y, t.rx, t.ry, 0.0f, -juce::MathConstants<float>::halfPi,
                        juce::MathConstants<float>::halfPi, true);
    stroke (g, hoop, ink::chrome, 1.6f);
    // Head with its rim.
    outlined (g, ellipse (t.top, t.rx, t.ry), ink::drumHead, 1.3f);
    stroke (g, ellipse (t.top, t.rx - 0.8f, t.ry - 0.5f), ink::chrome, 1.3f);
    stroke (g, ellipse (t.top, t.rx, t.ry), ink::line, 1.2f);
}

void drawCymbal (juce::Graphics& g, int tilt)
{
    chromeRod (g, cymbalPivot, { cymbalPivot.x, 208.0f }, 2.2f);
    juce::Graphics::ScopedSaveState keep (g);
    const float angles[] = { 0.0f, -9.0f, 9.0f };
    g.addTransform (
        juce::AffineTransform::rotation (juce::degreesToRadians (angles[tilt]), cymbalPivot.x, cymbalPivot.y));
    const P c { cymbalPivot.x, cymbalPivot.y - 1.5f };
    const auto disc = ellipse (c, 23.0f, 4.6f);
    g.setColour (ink::bronze);
    g.fillPath (disc);
    shadeInside (g, disc, ellipse (c.x, c.y + 3.5f, 24.0f, 3.0f), ink::bronzeDark);
    for (const float r : { 8.0f, 13.0f, 18.0f })
        stroke (g, ellipse (c.x, c.y - 0.4f, r, r * 0.2f), ink::bronzeDark.withAlpha (0.7f), 0.7f);
    g.setColour (ink::white.withAlpha (0.55f));
    g.fillPath (ellipse (c.x - 11.0f, c.y - 1.4f, 5.0f, 1.0f));
    stroke (g, disc, ink::line, 1.4f);
    juce::Path bell;
    bell.addCentredArc (c.x, c.y - 0.5f, 5.5f, 3.6f, 0.0f, -juce::MathConstants<float>::halfPi,
                        juce::MathConstants<float>::halfPi, true);
    bell.closeSubPath();
    outlined (g, bell, ink::bronze, 1.2f);
    outlined (g, ellipse (c.x, c.y - 4.6f, 1.6f, 1.2f), ink::stand, 0.8f);
}

void drawKickBoom (juce::Graphics& g)
{
    const auto c = point ("kitCentre");
    // The head flashes, rings travel out and the hoop rattles.
    g.setColour (juce::Colour (0x90fff6d8));
    g.fillPath (ellipse (c, headRadius, headRadius));
    for (const float r : { 7.0f, 13.0f })
        stroke (g, ellipse (c, r, r), ink::white, 1.8f);
    for (int i = 0; i < 12; ++i)
    {
        const float a = 15.0f + (float) i * 30.0f;
        stroke (g, segment (polar (c, 19.0f, a), polar (c, 21.2f, a)), juce::Colour (0xffffe37a), 2.0f);
    }
}

void drawFlash (juce::Graphics& g)
{
    const P c { 305.5f, 206.5f };
    juce::ColourGradient glow (juce::Colour (0xb0fff6b0), c.x, c.y, juce::Colour (0x00fff6b0), c.x + 12.0f, c.y, true);
    g.setGradientFill (glow);
    g.fillPath (ellipse (c, 12.5f, 6.5f));
    juce::Path star;
    star.addStar (c, 8, 2.0f, 5.6f);
    star.applyTransform (juce::AffineTransform::scale (1.6f, 1.0f, c.x, c.y));
    outlined (g, star, juce::Colour (0xfffff3a0), 1.0f);
    g.setColour (ink::white);
    g.fillPath (ellipse (c, 2.5f, 1.8f));
}

void drawRipples (juce::Graphics& g)
{
    // Rings in the castle floor, centred under the kit.
    const P c { 282.5f, 266.5f };
    const float rx[] = { 62.0f, 118.0f, 176.0f };
    const float alpha[] = { 0.85f, 0.6f, 0.38f };
    for (int i = 0; i < 3; ++i)
    {
        const float ry = rx[i] * 0.175f;
        stroke (g, ellipse (c.x, c.y + 1.2f, rx[i], ry), juce::Colour (0xff2f6fae).withAlpha (alpha[i]), 2.0f);
        stroke (g, ellipse (c, rx[i], ry), ink::white.withAlpha (alpha[i]), 2.0f);
    }
}
} // namespace artgen
