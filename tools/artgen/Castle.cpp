// The bouncy castle in its six states, from plump (0) to collapsed (5). The
// back (turrets, netted wall, floor) sits behind everything; the front (bolster
// and front turrets) is also the lip layer drawn in front of the drummer.
#include "Parts.h"

namespace artgen
{
namespace
{
constexpr float sagOf[6] = { 0.0f, 0.1f, 0.22f, 0.5f, 0.75f, 1.0f };
constexpr float ground = 330.0f;
constexpr float backBase = 238.0f;
constexpr float centreX = 281.0f;

const juce::Colour floorBlue { 0xff5aa9e6 };
const juce::Colour floorBlueDark { 0xff3f87c4 };

P mirrored (P p)
{
    return { 2.0f * centreX - p.x, p.y };
}

std::vector<P> mirrored (const std::vector<P>& pts)
{
    std::vector<P> out;
    for (auto p : pts)
        out.push_back (mirrored (p));
    return out;
}

// Points evenly spaced along the smooth curve through `pts`, between fractions t0 and t1.
std::vector<P> along (const std::vector<P>& pts, float t0, float t1, int count)
{
    const auto path = smoothThrough (pts, false);
    const float length = path.getLength();
    std::vector<P> out;
    for (int i = 0; i < count; ++i)
        out.push_back (path.getPointAlongPath (length * mix (t0, t1, (float) i / (float) (count - 1))));
    return out;
}

P directionAt (const std::vector<P>& pts, float t)
{
    const auto a = along (pts, juce::jmax (0.0f, t - 0.02f), juce::jmin (1.0f, t + 0.02f), 2);
    auto d = a[1] - a[0];
    return d / juce::jmax (1.0e-4f, d.getDistanceFromOrigin());
}

// A crease: a short soft curve in a darker tone of the fabric.
void crease (juce::Graphics& g, P a, P mid, P b, juce::Colour fabric)
{
    stroke (g, smoothThrough ({ a, mid, b }, false), fabric.darker (0.35f), 1.1f);
}

// An inflated column along a spine with two coloured bands and a cone roof.
void turret (juce::Graphics& g, const std::vector<P>& spine, float width, float sag, juce::Random& rng)
{
    const auto tube = ribbon (along (spine, 0.0f, 1.0f, 24), width, width * 0.9f);
    g.setColour (ink::yellow);
    g.fillPath (tube);
    // Shade the side away from the light (the light comes from the upper left).
    auto shadeSpine = along (spine, 0.0f, 1.0f, 24);
    for (auto& p : shadeSpine)
        p.x += width * 0.42f;
    shadeInside (g, tube, ribbon (shadeSpine, width * 0.5f, width * 0.45f), ink::yellowDark);
    for (const float t : { 0.3f, 0.62f })
        shadeInside (g, tube, ribbon (along (spine, t, t + 0.09f, 6), width * 1.2f, width * 1.2f), ink::red);
    auto shine = along (spine, 0.08f, 0.9f, 12);
    for (auto& p : shine)
        p.x -= width * 0.24f;
    stroke (g, smoothThrough (shine, false), ink::white.withAlpha (0.55f), width * 0.1f);
    stroke (g, tube, ink::line, lineWidth);

    if (sag > 0.3f)
        for (int i = 0; i < (int) (sag * 5.0f); ++i)
        {
            const float t = 0.25f + rng.nextFloat() * 0.6f;
            const auto c = along (spine, t, t, 2)[0];
            const auto d = directionAt (spine, t);
            const P n { -d.y, d.x };
            crease (g, c + n * (width * 0.35f), c + n * (width * 0.05f) + d * 3.0f, c - n * (width * 0.2f),
                    ink::yellow);
        }

    // Roof: a cone continuing the spine's direction, drooping as the castle sags.
    const auto top = spine.back();
    const auto d = directionAt (spine, 0.999f);
    const P n { -d.y, d.x };
    const float half = width * 0.66f, height = width * 0.85f * (1.0f - 0.25f * sag);
    const P baseL = top + n * half, baseR = top - n * half;
    const P droop { (d.x >= 0 ? 1.0f : -1.0f) * sag * 6.0f, sag * 10.0f };
    const P apex = top + d * height + droop;
    juce::Path roof;
    roof.startNewSubPath (baseL);
    roof.quadraticTo (mix (baseL, apex, 0.5f) + n * (2.0f + 3.0f * sag), apex);
    roof.quadraticTo (mix (baseR, apex, 0.5f) - n * (2.0f + 3.0f * sag), baseR);
    roof.quadraticTo (top - d * 3.0f, baseL);
    roof.closeSubPath();
    g.setColour (ink::red);
    g.fillPath (roof);
    juce::Path stripe;
    stripe.startNewSubPath (top - d * 2.0f);
    stripe.quadraticTo (mix (top, apex, 0.5f) + n * 1.5f, apex);
    stroke (g, stripe, ink::yellow, width * 0.16f);
    shadeInside (g, roof, ribbon ({ baseR, mix (baseR, apex, 0.5f), apex }, half * 0.6f, 1.0f), ink::redDark);
    stroke (g, roof, ink::line, lineWidth);
    outlined (g, ellipse (apex, 3.2f, 3.2f), ink::yellow);
}

struct Spines
{
    std::vector<P> front, back;
    float frontWidth, backWidth;
};

Spines spinesFor (int state)
{
    switch (state)
    {
        case 0:
            return { { { 106, 330 }, { 106, 250 }, { 106, 170 }, { 106, 94 } },
                     { { 140, 240 }, { 140, 150 }, { 140, 60 } },
                     49,
                     34 };
        case 1:
            return { { { 106, 330 }, { 106, 250 }, { 106, 172 }, { 106, 99 } },
                     { { 140, 240 }, { 140, 150 }, { 140, 65 } },
                     46,
                     32 };
        case 2:
            return { { { 106, 330 }, { 106, 250 }, { 105, 174 }, { 104, 105 } },
                     { { 140, 240 }, { 139, 152 }, { 138, 72 } },
                     43,
                     30 };
        case 3:
            return { { { 106, 330 }, { 105, 252 }, { 100, 185 }, { 88, 134 } },
                     { { 140, 240 }, { 137, 170 }, { 127, 112 } },
                     42,
                     29 };
        case 4:
            return { { { 106, 330 }, { 104, 258 }, { 94, 205 }, { 70, 170 } },
                     { { 140, 240 }, { 133, 185 }, { 112, 152 } },
                     41,
                     29 };
        default:
            return { { { 106, 330 }, { 110, 262 }, { 126, 210 }, { 152, 182 }, { 180, 178 }, { 197, 193 } },
                     { { 140, 240 }, { 135, 216 }, { 120, 204 }, { 106, 210 } },
                     40,
                     28 };
    }
}

// The wall's top rail, left to right, for a state.
std::vector<P> railFor (int state)
{
    const float sag = sagOf[state];
    static const float railY[6] = { 111.0f, 118.0f, 126.0f, 147.0f, 173.0f, 204.0f };
    const float y = railY[state];
    std::vector<P> pts;
    for (int i = 0; i <= 8; ++i)
    {
        const float x = mix (140.0f, 422.0f, (float) i / 8.0f);
        const float wave = std::sin ((float) i * 1.9f + 0.4f) * 7.0f * sag + (i % 2 == 0 ? 3.0f : -2.0f) * sag;
        pts.push_back ({ x, y + wave });
    }
    return pts;
}

// The height of a left-to-right polyline at x.
float yAlong (const std::vector<P>& line, float x)
{
    for (size_t i = 1; i < line.size(); ++i)
        if (x <= line[i].x)
            return mix (line[i - 1].y, line[i].y, (x - line[i - 1].x) / (line[i].x - line[i - 1].x));
    return line.back().y;
}

// The area between a smooth left-to-right edge and a flat bottom.
juce::Path areaBelow (const std::vector<P>& edge, float bottom)
{
    juce::Path area = smoothThrough (edge, false);
    area.lineTo (edge.back().x, bottom);
    area.lineTo (edge.front().x, bottom);
    area.closeSubPath();
    return area;
}

void backWall (juce::Graphics& g, int state, juce::Random& rng)
{
    const float sag = sagOf[state];
    const auto rail = railFor (state);

    // Net panel: the studio wall shows through a white mesh.
    const auto panel = areaBelow (rail, backBase);
    {
        juce::Graphics::ScopedSaveState keep (g);
        g.reduceClipRegion (panel);
        g.setColour (juce::Colour (0xff2c3a5a));
        g.fillPath (panel);
        const float step = 7.0f;
        for (float x = 120.0f; x < 460.0f; x += step)
        {
            const float wob = sag * 2.5f * std::sin (x * 0.21f);
            stroke (g, segment ({ x + wob, 100.0f }, { x - 60.0f - wob, 240.0f }), ink::net.withAlpha (0.55f), 0.7f);
            stroke (g, segment ({ x - wob, 100.0f }, { x + 60.0f + wob, 240.0f }), ink::net.withAlpha (0.55f), 0.7f);
        }
    }

    // Lower inflated band.
    const float bandTop = mix (200.0f, 222.0f, sag);
    std::vector<P> bandEdge;
    for (int i = 0; i <= 6; ++i)
        bandEdge.push_back (
            { mix (140.0f, 422.0f, (float) i / 6.0f), bandTop + (i % 2 == 0 ? 0.0f : 3.0f + 4.0f * sag) });
    const auto band = areaBelow (bandEdge, backBase + 2.0f);
    outlined (g, band, ink::red);
    shadeInside (g, band, ellipse (281.0f, backBase + 4.0f, 160.0f, 9.0f), ink::redDark);

    // Pillars between the net windows.
    for (const float x : { 205.0f, 281.0f, 357.0f })
    {
        const float top = yAlong (rail, x);
        const float lean = (x < centreX ? -1.0f : x > centreX ? 1.0f : 0.3f) * sag * 10.0f;
        const auto pillar = ribbon (
            { { x, backBase }, { x + lean * 0.3f, mix (backBase, top, 0.5f) }, { x + lean, top } }, 15.0f, 14.0f);
        g.setColour (ink::yellow);
        g.fillPath (pillar);
        shadeInside (g, pillar,
                     ribbon ({ { x + 5.5f, backBase },
                               { x + 5.5f + lean * 0.3f, mix (backBase, top, 0.5f) },
                               { x + 5.5f + lean, top } },
                             6.0f, 6.0f),
                     ink::yellowDark);
        stroke (g, pillar, ink::line, lineWidth);
    }

    // Top rail with its merlons.
    const auto railTube = ribbon (rail, 12.0f, 12.0f);
    const float merlonH = (state == 0 ? 20.0f : 17.0f) * (1.0f - 0.65f * sag);
    int index = 0;
    for (const float x : { 168.0f, 224.0f, 281.0f, 338.0f, 394.0f })
    {
        const float y = yAlong (rail, x) - 4.0f;
        const float lean = juce::degreesToRadians ((index % 2 == 0 ? -1.0f : 1.0f) * 32.0f * sag);
        juce::Path merlon;
        merlon.addRoundedRectangle (-11.0f, -merlonH, 22.0f, merlonH + 4.0f, 9.0f * (1.0f + 0.2f * sag));
        merlon.applyTransform (juce::AffineTransform::rotation (lean).translated (x, y));
        outlined (g, merlon, ink::blue);
        shadeInside (g, merlon, ellipse (x + 8.0f, y - merlonH * 0.4f, 6.0f, merlonH), ink::blueDark);
        ++index;
    }
    outlined (g, railTube, ink::blue);
    auto railShine = rail;
    for (auto& p : railShine)
        p.y -= 2.5f;
    stroke (g, smoothThrough (railShine, false), ink::white.withAlpha (0.45f), 1.5f);

    if (sag > 0.3f)
        for (int i = 0; i < (int) (sag * 8.0f); ++i)
        {
            const float x = 150.0f + rng.nextFloat() * 262.0f;
            const float y = bandTop + 6.0f + rng.nextFloat() * 20.0f;
            crease (g, { x - 6.0f, y }, { x, y + 3.0f }, { x + 5.0f, y - 1.0f }, ink::red);
        }
}

void castleFloor (juce::Graphics& g, int state, juce::Random& rng)
{
    const float sag = sagOf[state];
    juce::Path surface;
    surface.startNewSubPath (140.0f, backBase);
    surface.lineTo (422.0f, backBase);
    surface.lineTo (470.0f, 296.0f);
    surface.lineTo (92.0f, 296.0f);
    surface.closeSubPath();
    g.setColour (floorBlue);
    g.fillPath (surface);

    {
        juce::Graphics::ScopedSaveState keep (g);
        g.reduceClipRegion (surface);
        // Seams running towards the back.
        for (int i = 0; i <= 8; ++i)
        {
            const float t = (float) i / 8.0f;
            stroke (g, segment ({ mix (140.0f, 422.0f, t), backBase }, { mix (92.0f, 470.0f, t), 296.0f }),
                    floorBlueDark.withAlpha (0.6f), 1.0f);
        }
        // Where the drummer sits the floor gives way more the softer the castle is.
        const float dip = 0.15f + 0.5f * sag;
        g.setColour (floorBlueDark.withAlpha (dip));
        g.fillPath (ellipse (286.0f, 262.0f, 70.0f + 40.0f * sag, 14.0f + 6.0f * sag));
        g.setColour (ink::white.withAlpha (0.25f * (1.0f - sag)));
        g.fillPath (ellipse (200.0f, 246.0f, 40.0f, 4.0f));
        if (sag > 0.3f)
            for (int i = 0; i < (int) (sag * 10.0f); ++i)
            {
                const float a = rng.nextFloat() * juce::MathConstants<float>::twoPi;
                const P c { 286.0f + std::cos (a) * 80.0f, 262.0f + std::sin (a) * 16.0f };
                crease (g, c, c + P { std::cos (a) * 10.0f, std::sin (a) * 3.0f + 1.0f },
                        c + P { std::cos (a) * 22.0f, std::sin (a) * 5.0f }, floorBlue);
            }
    }
    stroke (g, segment ({ 140.0f, backBase }, { 422.0f, backBase }), ink::line, 1.2f);
}

// Top edge of the front bolster from left to right.
std::vector<P> bolsterTop (int state)
{
    // Soft castles bunch up at the sides, where the microphone stands sink in.
    static const float xs[] = { 88, 106, 140, 167, 200, 240, 282, 324, 362, 394, 422, 456, 474 };
    static const float ys[6][13] = {
        { 282, 279, 278, 277, 277, 277, 277, 277, 277, 277, 278, 279, 282 },
        { 284, 281, 280, 279, 279, 279, 279, 279, 279, 279, 280, 281, 284 },
        { 286, 285, 284, 283, 283, 283, 283, 283, 283, 283, 284, 285, 286 },
        { 282, 276, 262, 249, 258, 266, 269, 266, 258, 249, 262, 276, 282 },
        { 278, 270, 254, 244, 252, 261, 264, 261, 252, 244, 254, 270, 278 },
        { 272, 262, 246, 238, 246, 254, 259, 254, 246, 238, 246, 262, 272 },
    };
    std::vector<P> pts;
    for (int i = 0; i < 13; ++i)
        pts.push_back ({ xs[i], ys[state][i] });
    return pts;
}

void bolster (juce::Graphics& g, int state, juce::Random& rng)
{
    const float sag = sagOf[state];
    const auto top = bolsterTop (state);
    const auto shape = areaBelow (top, ground);
    g.setColour (ink::red);
    g.fillPath (shape);

    // A yellow stripe following the top, shading underneath, a shine on top.
    auto stripeTop = top, stripeBottom = top;
    for (auto& p : stripeTop)
        p.y += 12.0f;
    for (auto& p : stripeBottom)
        p.y += 19.0f;
    juce::Path stripe = smoothThrough (stripeTop, false);
    for (auto it = stripeBottom.rbegin(); it != stripeBottom.rend(); ++it)
        stripe.lineTo (*it);
    stripe.closeSubPath();
    shadeInside (g, shape, stripe, ink::yellow);
    juce::Path underside;
    underside.addRectangle (80.0f, ground - 11.0f, 400.0f, 12.0f);
    shadeInside (g, shape, underside, ink::redDark);
    auto shine = top;
    for (auto& p : shine)
        p.y += 4.0f;
    {
        juce::Graphics::ScopedSaveState keep (g);
        g.reduceClipRegion (shape);
        stroke (g, smoothThrough (shine, false), ink::white.withAlpha (0.5f * (1.0f - 0.6f * sag)), 2.2f);
    }

    if (sag > 0.3f)
    {
        juce::Graphics::ScopedSaveState keep (g);
        g.reduceClipRegion (shape);
        const int creases = (int) (sag * 16.0f);
        for (int i = 0; i < creases; ++i)
        {
            const float x = 110.0f + rng.nextFloat() * 340.0f;
            const float y = yAlong (top, x);
            const float len = 8.0f + rng.nextFloat() * 14.0f * sag;
            const float bend = (rng.nextFloat() - 0.5f) * 8.0f;
            crease (g, { x, y + 2.0f }, { x + bend, y + len * 0.5f }, { x + bend * 0.4f, y + len }, ink::red);
        }
    }
    stroke (g, shape, ink::line, lineWidth);
}
} // namespace

void drawCastleBack (juce::Graphics& g, int state)
{
    juce::Random rng (0x43617374 + state);
    const auto spines = spinesFor (state);
    const float sag = sagOf[state];
    turret (g, spines.back, spines.backWidth, sag, rng);
    turret (g, mirrored (spines.back), spines.backWidth, sag, rng);
    backWall (g, state, rng);
    castleFloor (g, state, rng);
}

void drawCastleFront (juce::Graphics& g, int state)
{
    juce::Random rng (0x46726f6e + state);
    const auto spines = spinesFor (state);
    const float sag = sagOf[state];
    bolster (g, state, rng);
    turret (g, spines.front, spines.frontWidth, sag, rng);
    turret (g, mirrored (spines.front), spines.frontWidth, sag, rng);
}
} // namespace artgen
