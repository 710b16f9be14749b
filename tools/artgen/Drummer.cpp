// The drummer below the neck: body on the stool, the kick leg, the shoulders
// that the arm poses grow from, and the flying sweat.
#include "Layout.h"
#include "Parts.h"
#include "Scene.h"

namespace artgen
{
namespace
{
void limb (juce::Graphics& g, const std::vector<P>& spine, float w0, float w1, juce::Colour colour)
{
    outlined (g, ribbon (spine, w0, w1), colour);
}

juce::Path shoe (P heel, P toe, float height)
{
    auto d = toe - heel;
    const float length = d.getDistanceFromOrigin();
    juce::Path path;
    path.addRoundedRectangle (-2.0f, -height * 0.5f, length + 4.0f, height, height * 0.5f);
    path.applyTransform (juce::AffineTransform::rotation (std::atan2 (d.y, d.x)).translated (heel.x, heel.y));
    return path;
}

juce::Path teardrop (P c, float r, float angleTowardsTail)
{
    // A round drop with a point trailing behind it.
    juce::Path drop;
    drop.startNewSubPath (0.0f, -r * 2.3f);
    drop.cubicTo (r * 0.5f, -r * 1.2f, r, -r * 0.6f, r, 0.0f);
    drop.addCentredArc (0.0f, 0.0f, r, r, 0.0f, juce::MathConstants<float>::halfPi,
                        juce::MathConstants<float>::pi * 1.5f, false);
    drop.cubicTo (-r, -r * 0.6f, -r * 0.5f, -r * 1.2f, 0.0f, -r * 2.3f);
    drop.closeSubPath();
    drop.applyTransform (juce::AffineTransform::rotation (angleTowardsTail).translated (c.x, c.y));
    return drop;
}
} // namespace

void drawShoulderCap (juce::Graphics& g, P shoulder)
{
    outlined (g, ellipse (shoulder, shoulders.radius, shoulders.radius), ink::shirt);
}

void drawSleeve (juce::Graphics& g, P shoulder, P elbow)
{
    drawShoulderCap (g, shoulder);
    const auto end = mix (shoulder, elbow, 0.55f);
    const auto sleeve = ribbon ({ shoulder, end }, shoulders.radius * 2.0f, shoulders.radius * 1.6f);
    g.setColour (ink::shirt);
    g.fillPath (sleeve);
    shadeInside (g, sleeve, ellipse (end, 4.0f, 4.0f), ink::shirtDark);
    stroke (g, sleeve, ink::line, lineWidth);
    // Blend the sleeve into the cap without the cap's outline showing through.
    g.setColour (ink::shirt);
    g.fillPath (ellipse (shoulder, shoulders.radius - 1.0f, shoulders.radius - 1.0f));
}

void drawBody (juce::Graphics& g)
{
    // Stool behind the legs.
    outlined (g, segment ({ 294.0f, 246.0f }, { 294.0f, 264.0f }), ink::stand, 3.0f);
    outlined (g, ellipse (294.0f, 245.0f, 25.0f, 5.5f), juce::Colour (0xffa8322e));

    // Left leg (the viewer's right), foot on the hi-hat pedal.
    juce::Path pedal;
    pedal.addRoundedRectangle (333.0f, 261.0f, 22.0f, 4.0f, 1.5f);
    outlined (g, pedal, ink::chromeDark, 1.2f);
    limb (g, { { 334, 246 }, { 344, 255 }, { 346, 261 } }, 10.0f, 9.0f, ink::skin);
    outlined (g, shoe ({ 338.0f, 260.0f }, { 353.0f, 261.0f }, 7.0f), ink::red);
    limb (g, { { 300, 236 }, { 322, 236 }, { 338, 242 } }, 17.0f, 14.0f, ink::shorts);

    // Torso.
    juce::Path torso;
    torso.startNewSubPath (282.0f, 180.0f);
    torso.lineTo (306.0f, 180.0f);
    torso.quadraticTo (318.0f, 183.0f, 324.0f, 194.0f);
    torso.quadraticTo (324.0f, 218.0f, 318.0f, 236.0f);
    torso.lineTo (270.0f, 236.0f);
    torso.quadraticTo (264.0f, 218.0f, 264.0f, 194.0f);
    torso.quadraticTo (270.0f, 183.0f, 282.0f, 180.0f);
    torso.closeSubPath();
    g.setColour (ink::shirt);
    g.fillPath (torso);
    juce::Path stripe;
    stripe.addRectangle (250.0f, 204.0f, 90.0f, 6.0f);
    shadeInside (g, torso, stripe, ink::yellow);
    shadeInside (g, torso, ellipse (324.0f, 214.0f, 9.0f, 30.0f), ink::shirtDark);
    stroke (g, torso, ink::line, lineWidth);

    // Neck and collar.
    juce::Path neck;
    neck.addRoundedRectangle (285.0f, 172.0f, 18.0f, 12.0f, 4.0f);
    outlined (g, neck, ink::skinShade);
    juce::Path collar;
    collar.startNewSubPath (283.0f, 181.0f);
    collar.quadraticTo (294.0f, 191.0f, 305.0f, 181.0f);
    stroke (g, collar, ink::line, lineWidth);

    // Shorts over the hips.
    juce::Path shorts;
    shorts.addRoundedRectangle (267.0f, 228.0f, 54.0f, 15.0f, 5.0f);
    outlined (g, shorts, ink::shorts);

    drawShoulderCap (g, shoulders.left);
    drawShoulderCap (g, shoulders.right);
}

void drawKickLeg (juce::Graphics& g)
{
    // The right leg, seen from the front: knee out to the side, foot on the kick
    // pedal behind the bass drum. The thigh runs well under the shorts so the
    // leg can lift without a gap at the hip.
    limb (g, { { 238, 229 }, { 242, 248 }, { 247, 264 } }, 11.0f, 10.0f, ink::skin);
    juce::Path sock;
    sock.addRoundedRectangle (241.0f, 256.0f, 12.0f, 7.0f, 2.0f);
    outlined (g, sock, ink::white, 1.2f);
    outlined (g, shoe ({ 244.0f, 266.0f }, { 266.0f, 268.0f }, 8.0f), ink::red);
    limb (g, { { 284, 237 }, { 260, 232 }, { 236, 227 } }, 17.0f, 15.0f, ink::shorts);
    outlined (g, ellipse (235.5f, 228.0f, 7.0f, 7.5f), ink::skin);
}

void drawSweat (juce::Graphics& g)
{
    const auto c = point ("headCentre");
    const juce::Colour water { 0xff8fd3ff };
    // Drops flung off either side, tails pointing back at the head.
    const struct
    {
        float dx, dy, r;
    } drops[] = {
        { -60, -26, 4.2f }, { -68, -4, 5.0f }, { -58, 18, 3.6f }, { 57, -28, 4.0f }, { 64, -6, 5.0f }, { 58, 16, 3.8f },
    };
    for (const auto& d : drops)
    {
        const P at { c.x + d.dx, c.y + d.dy };
        const float towardsHead = std::atan2 (-d.dy, -d.dx) + juce::MathConstants<float>::halfPi;
        const auto drop = teardrop (at, d.r, towardsHead);
        outlined (g, drop, water, 1.2f);
        g.setColour (ink::white.withAlpha (0.85f));
        g.fillPath (ellipse (at.x - d.r * 0.3f, at.y - d.r * 0.3f, d.r * 0.3f, d.r * 0.3f));
    }
    // Little flick marks near the temples.
    for (const float side : { -1.0f, 1.0f })
        for (int i = 0; i < 2; ++i)
        {
            const float y = c.y - 14.0f + (float) i * 12.0f;
            stroke (g, segment ({ c.x + side * 42.0f, y }, { c.x + side * 50.0f, y - 3.0f }), water.darker (0.2f),
                    1.6f);
        }
}
} // namespace artgen
