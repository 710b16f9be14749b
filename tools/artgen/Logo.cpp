// The maker's badge: a round plum disc with a gold rim and a "T" whose bar is
// a short wave, drawn from paths (no fonts).
#include "Layout.h"
#include "Scene.h"

namespace artgen
{
void drawLogo (juce::Graphics& g)
{
    const auto r = rect ("logo");
    const auto c = r.getCentre();
    const float radius = r.getWidth() * 0.5f - 1.0f;

    g.setColour (juce::Colour (0xff2a1f33));
    g.fillPath (ellipse (c, radius, radius));
    stroke (g, ellipse (c, radius - 1.5f, radius - 1.5f), juce::Colour (0xfff0b14a), 2.2f);

    // The wave bar of the T.
    juce::Path wave;
    const float y = c.y - 7.0f;
    wave.startNewSubPath (c.x - 12.0f, y);
    wave.cubicTo (c.x - 8.0f, y - 5.0f, c.x - 4.0f, y - 5.0f, c.x, y);
    wave.cubicTo (c.x + 4.0f, y + 5.0f, c.x + 8.0f, y + 5.0f, c.x + 12.0f, y);
    stroke (g, wave, juce::Colour (0xfff6efe4), 3.6f);
    // The stem.
    stroke (g, segment ({ c.x, y + 1.0f }, { c.x, c.y + 12.0f }), juce::Colour (0xfff6efe4), 3.6f);
    g.setColour (juce::Colour (0xffe2473c));
    g.fillPath (ellipse (c.x + 7.0f, c.y + 9.0f, 2.6f, 2.6f));
}
} // namespace artgen
