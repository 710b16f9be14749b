#include "Preview.h"
#include "Layout.h"

namespace artgen
{
namespace
{
// One frozen instant of the animated scene.
struct Moment
{
    int state = 2;
    float knob = 35.0f;
    juce::String arms = "armsSilence";
    int cymbal = 0;
    float legRaise = 0, kickBoom = 0, rippleAge = 1, tomLift = 0, flash = 0, squash = 0;
    float spring = 0, micShake = 0, sweatAge = 1, hose = 0, lamp = 0;
    bool wince = false, blink = false;
};

using juce::AffineTransform;

float rad (float degrees)
{
    return degrees * 0.017453292f;
}

void place (juce::Graphics& g, const ImageSet& images, const juce::String& name, const juce::String& key,
            AffineTransform t = {}, float opacity = 1.0f)
{
    const auto it = images.find (name);
    if (it == images.end() || opacity <= 0.0f)
        return;
    const auto r = rect (key);
    const auto& img = it->second;
    g.setOpacity (juce::jmin (1.0f, opacity));
    g.drawImageTransformed (
        img, AffineTransform::scale (r.getWidth() / (float) img.getWidth(), r.getHeight() / (float) img.getHeight())
                 .translated (r.getX(), r.getY())
                 .followedBy (t));
    g.setOpacity (1.0f);
}

AffineTransform bounce (float squash)
{
    return squash > 0 ? AffineTransform::translation (0, 1.6f * squash) : AffineTransform();
}

AffineTransform micTransform (int side, const Moment& m)
{
    const float sign = side == 0 ? -1.0f : 1.0f;
    const auto foot = point (side == 0 ? "micFootL" : "micFootR");
    return AffineTransform::rotation (rad ((m.spring * 0.9f + stateScalar ("micLean", m.state)) * sign), foot.x, foot.y)
        .translated (0, stateScalar ("micSink", m.state))
        .followedBy (bounce (m.squash));
}

juce::String roomName (int state)
{
    return state == 2 ? "panel" : "room" + juce::String (stateValues[state]);
}

// Paints the scene in design pixels, following the editor's layer order.
void paintScene (juce::Graphics& g, const ImageSet& images, const Moment& m)
{
    place (g, images, roomName (m.state), "room");
    if (m.squash > 0)
    {
        juce::Graphics::ScopedSaveState keep (g);
        const float f = point ("floorY").y;
        g.reduceClipRegion (juce::Rectangle<float> (0, 0, 560, f).getSmallestIntegerContainer());
        place (g, images, roomName (m.state), "room", AffineTransform::scale (1.0f, 1.0f - 0.012f * m.squash, 0, f));
    }
    const auto T = bounce (m.squash);

    if (m.rippleAge < 1)
    {
        const float a = m.rippleAge, sx = 0.75f + 0.45f * a, sy = 0.4f * sx + 0.6f;
        const auto c = point ("kitCentre");
        place (g, images, "ripples", "ripples", AffineTransform::scale (sx, sy, c.x, c.y).followedBy (T),
               std::pow (1.0f - a, 1.5f));
    }
    for (int side = 0; side < 2; ++side)
    {
        const juce::String mic = side == 0 ? "micL" : "micR", shake = side == 0 ? "micShakeL" : "micShakeR";
        place (g, images, mic, mic, micTransform (side, m));
        place (g, images, shake, shake, micTransform (side, m), m.micShake);
    }
    const auto hip = point ("hip");
    const auto lift = rect ("legLift");
    place (g, images, "kickLeg", "kickLeg",
           AffineTransform::rotation (rad (lift.getX() * m.legRaise), hip.x, hip.y)
               .translated (0, -m.legRaise * lift.getY())
               .followedBy (T));
    place (g, images, "body", "body", T);
    place (g, images, "head" + juce::String (stateValues[m.state]), "head", T);
    if (m.wince)
        place (g, images, "wince", "wince", T);
    else if (m.blink)
        place (g, images, "blink", "blink", T);
    if (m.sweatAge < 1)
    {
        const float a = m.sweatAge, s = 0.9f + 0.3f * a;
        const auto c = point ("headCentre");
        place (g, images, "sweat", "sweat",
               AffineTransform::scale (s, s, c.x, c.y)
                   .translated (0, -5.0f * (1.0f - (1.0f - a) * (1.0f - a)))
                   .followedBy (T),
               a < 0.1f ? a / 0.1f : 1.0f - a * a);
    }
    place (g, images, m.arms, "arms", T);
    place (g, images, "kit", "kit", T);
    place (g, images, "tomL", "tomL", T);
    place (g, images, "tomR", "tomR", AffineTransform::translation (0, -1.4f * m.tomLift).followedBy (T));
    const char* cymbals[] = { "cymbal", "cymbalL", "cymbalR" };
    place (g, images, cymbals[m.cymbal], "cymbalArea", T);
    place (g, images, "kickBoom", "kickBoom", T, m.kickBoom);
    place (g, images, "flash", "flash", T, m.flash);
    if (m.state >= 3)
    {
        const auto lip = "lip" + juce::String (stateValues[m.state]);
        place (g, images, lip, lip, T);
    }
    const float hoseByState[] = { 1, 1, 1, 0.5f, 0, 0 };
    place (g, images, "hose", "hose", {}, m.hose * hoseByState[m.state]);
    place (g, images, "puff", "puff", {}, m.hose);
    place (g, images, "lampLit", "lampLit", {}, m.lamp);
    const auto dc = point ("dialCentre");
    place (g, images, "dial", "dial", AffineTransform::rotation (rad ((m.knob - 35.0f) * 2.2f), dc.x, dc.y));
    place (g, images, "logo", "logo");
}

std::vector<Moment> sixMoments()
{
    std::vector<Moment> moments (6);
    const float knobs[] = { 0, 20, 35, 50, 75, 100 };
    for (int i = 0; i < 6; ++i)
    {
        moments[(size_t) i].state = i;
        moments[(size_t) i].knob = knobs[i];
    }
    auto& m0 = moments[0]; // idle
    m0.arms = "armsSilence";
    auto& m1 = moments[1]; // waiting for the next stroke, kick just released
    m1.arms = "armsTomUp";
    m1.legRaise = 1;
    m1.rippleAge = 0.35f;
    m1.lamp = 0.15f;
    auto& m2 = moments[2]; // tom stroke with kick
    m2.arms = "armsHit";
    m2.tomLift = 1;
    m2.flash = 1;
    m2.kickBoom = 0.8f;
    m2.rippleAge = 0.1f;
    m2.lamp = 0.35f;
    m2.hose = 1;
    m2.squash = 0.5f;
    auto& m3 = moments[3]; // cymbal crash
    m3.arms = "armsCymbalHit";
    m3.cymbal = 1;
    m3.micShake = 0.9f;
    m3.spring = 1.0f;
    m3.lamp = 0.55f;
    m3.sweatAge = 0.3f;
    m3.legRaise = 1;
    m3.hose = 0.8f;
    auto& m4 = moments[4]; // coming back up from the tom
    m4.arms = "armsTomMid";
    m4.kickBoom = 1;
    m4.rippleAge = 0.05f;
    m4.lamp = 0.8f;
    m4.sweatAge = 0.5f;
    auto& m5 = moments[5]; // flattened: cymbal ringing
    m5.arms = "armsCymbalMid";
    m5.cymbal = 2;
    m5.lamp = 1;
    m5.sweatAge = 0.4f;
    m5.hose = 1;
    m5.micShake = 0.5f;
    m5.spring = -0.8f;
    m5.legRaise = 1;
    return moments;
}

juce::Image blankCanvas (int w, int h, juce::Colour fill)
{
    juce::Image image (juce::Image::RGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (fill);
    return image;
}

void checkerboard (juce::Graphics& g, juce::Rectangle<int> area)
{
    juce::Graphics::ScopedSaveState keep (g);
    g.reduceClipRegion (area);
    for (int y = area.getY(); y < area.getBottom(); y += 8)
        for (int x = area.getX(); x < area.getRight(); x += 8)
        {
            g.setColour (((x - area.getX()) / 8 + (y - area.getY()) / 8) % 2 == 0 ? juce::Colour (0xffd8d8d8)
                                                                                  : juce::Colour (0xffb8b8b8));
            g.fillRect (x, y, 8, 8);
        }
}
} // namespace

juce::Image composeStates (const ImageSet& at1x)
{
    const int gap = 8;
    auto image = blankCanvas (3 * 560 + 4 * gap, 2 * 420 + 3 * gap, juce::Colour (0xff16121a));
    juce::Graphics g (image);
    const auto moments = sixMoments();
    for (int i = 0; i < 6; ++i)
    {
        juce::Graphics::ScopedSaveState keep (g);
        const int x = gap + (i % 3) * (560 + gap), y = gap + (i / 3) * (420 + gap);
        g.reduceClipRegion (x, y, 560, 420);
        g.addTransform (AffineTransform::translation ((float) x, (float) y));
        paintScene (g, at1x, moments[(size_t) i]);
    }
    return image;
}

juce::Image composeDetail (const ImageSet& at3x)
{
    const auto area =
        rect ("clown").getUnion (rect ("kitArea")).getUnion (rect ("micShakeL")).getUnion (rect ("micShakeR"));
    const int scale = 3;
    auto image = blankCanvas ((int) area.getWidth() * scale, (int) area.getHeight() * scale, juce::Colours::black);
    juce::Graphics g (image);
    g.addTransform (AffineTransform::translation (-area.getX(), -area.getY()).scaled ((float) scale));
    auto m = sixMoments()[2];
    m.squash = 0;
    paintScene (g, at3x, m);
    return image;
}

juce::Image composeFaces (const ImageSet& at2x)
{
    const auto head = rect ("head");
    const int scale = 2, gap = 8;
    const int w = (int) head.getWidth() * scale, h = (int) head.getHeight() * scale;
    auto image = blankCanvas (3 * w + 4 * gap, h + 2 * gap, juce::Colour (0xff3e5075));
    juce::Graphics g (image);
    for (int i = 0; i < 3; ++i)
    {
        juce::Graphics::ScopedSaveState keep (g);
        g.addTransform (AffineTransform::translation (-head.getX(), -head.getY())
                            .scaled ((float) scale)
                            .translated ((float) (gap + i * (w + gap)), (float) gap));
        place (g, at2x, "head35", "head");
        if (i == 1)
            place (g, at2x, "blink", "blink");
        if (i == 2)
            place (g, at2x, "wince", "wince");
    }
    return image;
}

juce::Image contactSheet (const ImageSet& at1x, const juce::StringArray& order)
{
    const int width = 1680, gap = 10;
    // First pass lays out, second draws.
    struct Cell
    {
        juce::String name;
        juce::Rectangle<int> area;
    };
    std::vector<Cell> cells;
    int x = gap, y = gap, rowHeight = 0;
    for (const auto& name : order)
    {
        const auto it = at1x.find (name);
        if (it == at1x.end())
            continue;
        const bool full = it->second.getWidth() >= 560;
        const int w = full ? it->second.getWidth() / 2 : it->second.getWidth();
        const int h = full ? it->second.getHeight() / 2 : it->second.getHeight();
        if (x + w + gap > width)
        {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        cells.push_back ({ name, { x, y, w, h } });
        x += w + gap;
        rowHeight = juce::jmax (rowHeight, h);
    }
    auto image = blankCanvas (width, y + rowHeight + gap, juce::Colour (0xff16121a));
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    for (const auto& cell : cells)
    {
        checkerboard (g, cell.area);
        g.drawImage (at1x.at (cell.name), cell.area.toFloat());
    }
    return image;
}
} // namespace artgen
