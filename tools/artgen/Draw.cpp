#include "Draw.h"

namespace artgen
{
void outlined (juce::Graphics& g, const juce::Path& shape, juce::Colour fill, float width)
{
    g.setColour (fill);
    g.fillPath (shape);
    stroke (g, shape, ink::line, width);
}

void stroke (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width)
{
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void shadeInside (juce::Graphics& g, const juce::Path& shape, const juce::Path& shading, juce::Colour colour)
{
    juce::Graphics::ScopedSaveState keep (g);
    g.reduceClipRegion (shape);
    g.setColour (colour);
    g.fillPath (shading);
}

juce::Path smoothThrough (const std::vector<P>& pts, bool closed)
{
    juce::Path path;
    const auto n = (int) pts.size();
    if (n < 2)
        return path;

    auto at = [&] (int i) -> P
    {
        if (closed)
            return pts[(size_t) ((i % n + n) % n)];
        return pts[(size_t) juce::jlimit (0, n - 1, i)];
    };

    path.startNewSubPath (pts[0]);
    const int segments = closed ? n : n - 1;
    for (int i = 0; i < segments; ++i)
    {
        const auto p0 = at (i - 1), p1 = at (i), p2 = at (i + 1), p3 = at (i + 2);
        path.cubicTo (p1 + (p2 - p0) / 6.0f, p2 - (p3 - p1) / 6.0f, p2);
    }
    if (closed)
        path.closeSubPath();
    return path;
}

juce::Path ribbon (const std::vector<P>& centre, float widthStart, float widthEnd)
{
    // Sample the smooth centre line densely, then offset both sides along the normal.
    const auto spine = smoothThrough (centre, false);
    const float length = spine.getLength();
    const int steps = juce::jmax (8, (int) (length / 2.0f));
    std::vector<P> left, right;
    for (int i = 0; i <= steps; ++i)
    {
        const float t = (float) i / (float) steps;
        const auto p = spine.getPointAlongPath (t * length);
        const auto q = spine.getPointAlongPath (juce::jmin (length, t * length + 0.5f));
        const auto r = spine.getPointAlongPath (juce::jmax (0.0f, t * length - 0.5f));
        auto d = q - r;
        const float len = juce::jmax (1.0e-4f, d.getDistanceFromOrigin());
        const P normal { -d.y / len, d.x / len };
        const float half = mix (widthStart, widthEnd, t) * 0.5f;
        left.push_back (p + normal * half);
        right.push_back (p - normal * half);
    }
    juce::Path path;
    path.startNewSubPath (left.front());
    for (size_t i = 1; i < left.size(); ++i)
        path.lineTo (left[i]);
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        path.lineTo (*it);
    path.closeSubPath();
    return path;
}

juce::Path segment (P a, P b)
{
    juce::Path path;
    path.startNewSubPath (a);
    path.lineTo (b);
    return path;
}

juce::Path ellipse (P centre, float rx, float ry)
{
    juce::Path path;
    path.addEllipse (centre.x - rx, centre.y - ry, rx * 2.0f, ry * 2.0f);
    return path;
}

juce::Path ellipse (float cx, float cy, float rx, float ry)
{
    return ellipse ({ cx, cy }, rx, ry);
}

P polar (P centre, float radius, float degreesFromUp)
{
    const float a = juce::degreesToRadians (degreesFromUp);
    return { centre.x + radius * std::sin (a), centre.y - radius * std::cos (a) };
}
} // namespace artgen
