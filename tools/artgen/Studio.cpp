// The room: the studio around the castle, and the stacking of a room state.
#include "Parts.h"
#include "Scene.h"

namespace artgen
{
namespace
{
constexpr float wallBottom = 326.0f;

void foamPanel (juce::Graphics& g, juce::Rectangle<float> area)
{
    juce::Path frame;
    frame.addRoundedRectangle (area, 4.0f);
    outlined (g, frame, ink::foam);
    // Wedge tiles, alternating direction like real acoustic foam.
    const int cols = 3, rows = 6;
    const float tw = (area.getWidth() - 8.0f) / cols, th = (area.getHeight() - 8.0f) / rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
        {
            const float x = area.getX() + 4.0f + c * tw, y = area.getY() + 4.0f + r * th;
            const bool across = (r + c) % 2 == 0;
            for (int k = 0; k < 3; ++k)
            {
                juce::Path ridge;
                if (across)
                    ridge.addRoundedRectangle (x + 2.0f, y + 2.0f + k * (th - 4.0f) / 3.0f, tw - 4.0f,
                                               (th - 4.0f) / 3.0f - 1.5f, 1.5f);
                else
                    ridge.addRoundedRectangle (x + 2.0f + k * (tw - 4.0f) / 3.0f, y + 2.0f, (tw - 4.0f) / 3.0f - 1.5f,
                                               th - 4.0f, 1.5f);
                g.setColour (ink::foamLight);
                g.fillPath (ridge);
            }
        }
}

void spotLight (juce::Graphics& g, float x, float aimX)
{
    // A soft beam first, then the lamp over its start.
    juce::Path beam;
    beam.startNewSubPath (x - 7.0f, 14.0f);
    beam.lineTo (x + 7.0f, 14.0f);
    beam.lineTo (aimX + 70.0f, wallBottom);
    beam.lineTo (aimX - 70.0f, wallBottom);
    beam.closeSubPath();
    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0x30fff3c8), x, 14.0f, juce::Colour (0x00fff3c8), x, wallBottom, false));
    g.fillPath (beam);

    outlined (g, segment ({ x, 0.0f }, { x, 6.0f }), ink::stand, 2.0f);
    juce::Path lamp;
    lamp.startNewSubPath (x - 5.0f, 5.0f);
    lamp.lineTo (x + 5.0f, 5.0f);
    lamp.lineTo (x + 8.0f, 15.0f);
    lamp.lineTo (x - 8.0f, 15.0f);
    lamp.closeSubPath();
    outlined (g, lamp, ink::stand);
    g.setColour (juce::Colour (0xfffff3c8));
    g.fillPath (ellipse (x, 15.0f, 6.0f, 1.8f));
}

void floorPlanks (juce::Graphics& g)
{
    g.setColour (ink::floor);
    g.fillRect (0.0f, wallBottom, 560.0f, 420.0f - wallBottom);

    juce::Random rng (0x466c6f6f); // fixed: the planks are part of the picture
    float y = wallBottom + 4.0f;
    float h = 9.0f;
    while (y < 420.0f)
    {
        // Planks get taller towards the viewer.
        float x = -rng.nextFloat() * 80.0f;
        while (x < 560.0f)
        {
            const float w = 70.0f + rng.nextFloat() * 90.0f;
            const float shade = rng.nextFloat();
            g.setColour (ink::floor.interpolatedWith (ink::floorDark, shade * 0.25f));
            g.fillRect (x + 1.0f, y + 0.8f, w - 2.0f, h - 1.6f);
            g.setColour (ink::floorDark.withAlpha (0.45f));
            g.fillRect (x + w - 1.0f, y, 1.0f, h);
            x += w;
        }
        g.setColour (ink::floorDark);
        g.fillRect (0.0f, y + h - 0.8f, 560.0f, 0.8f);
        y += h;
        h *= 1.22f;
    }
}
} // namespace

void drawStudio (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (ink::wall, 0.0f, 0.0f, ink::wallDark, 0.0f, wallBottom, false));
    g.fillRect (0.0f, 0.0f, 560.0f, wallBottom);

    foamPanel (g, { 14.0f, 44.0f, 60.0f, 150.0f });
    foamPanel (g, { 486.0f, 44.0f, 60.0f, 150.0f });

    // Ceiling bar with two spots on the castle.
    g.setColour (ink::stand);
    g.fillRect (120.0f, 0.0f, 320.0f, 3.0f);
    spotLight (g, 196.0f, 230.0f);
    spotLight (g, 366.0f, 330.0f);

    // Skirting board.
    juce::Path skirting;
    skirting.addRectangle (-2.0f, wallBottom - 7.0f, 564.0f, 8.0f);
    outlined (g, skirting, ink::wallDark.darker (0.3f), 1.0f);

    floorPlanks (g);

    // The castle's shadow on the floor.
    g.setColour (juce::Colours::black.withAlpha (0.28f));
    g.fillPath (ellipse (281.0f, 334.0f, 205.0f, 11.0f));
}

void drawRoom (juce::Graphics& g, int state)
{
    drawStudio (g);
    drawCastleBack (g, state);
    drawCastleFront (g, state);
    drawBlowerBody (g);
    drawHose (g, state);
}

void drawLip (juce::Graphics& g, int state)
{
    drawCastleFront (g, state);
}
} // namespace artgen
