#pragma once

#include <juce_graphics/juce_graphics.h>
#include <vector>

// Shared drawing vocabulary of the cartoon: palette, outline weight and the few
// path builders every scene element uses. Everything is in design pixels.
namespace artgen
{
using P = juce::Point<float>;

namespace ink
{
const juce::Colour line { 0xff261d2c };
const juce::Colour wall { 0xff3e5075 };
const juce::Colour wallDark { 0xff323f5e };
const juce::Colour foam { 0xff2a3350 };
const juce::Colour foamLight { 0xff39446a };
const juce::Colour floor { 0xffa06e45 };
const juce::Colour floorDark { 0xff7d5233 };
const juce::Colour red { 0xffe2473c };
const juce::Colour redDark { 0xffb5322c };
const juce::Colour yellow { 0xfff7c548 };
const juce::Colour yellowDark { 0xffd9a12d };
const juce::Colour blue { 0xff3d85d8 };
const juce::Colour blueDark { 0xff2c62a8 };
const juce::Colour net { 0xffe9eef5 };
const juce::Colour skin { 0xfff6c7a1 };
const juce::Colour skinShade { 0xffe3a47e };
const juce::Colour blush { 0xffef7d73 };
const juce::Colour hair { 0xff5b3420 };
const juce::Colour shirt { 0xff35a57a };
const juce::Colour shirtDark { 0xff27805e };
const juce::Colour shorts { 0xff3a3f66 };
const juce::Colour shell { 0xff7a3fa8 };
const juce::Colour shellDark { 0xff5a2c80 };
const juce::Colour drumHead { 0xfff4ecd8 };
const juce::Colour chrome { 0xffc9d0da };
const juce::Colour chromeDark { 0xff8c95a3 };
const juce::Colour bronze { 0xffe0ab45 };
const juce::Colour bronzeDark { 0xffb7832a };
const juce::Colour stand { 0xff4b505c };
const juce::Colour blower { 0xfff08c2a };
const juce::Colour blowerDark { 0xffc96a18 };
const juce::Colour hose { 0xff8193a6 };
const juce::Colour hoseDark { 0xff5f6f82 };
const juce::Colour stick { 0xffefd3a0 };
const juce::Colour white { 0xffffffff };
} // namespace ink

constexpr float lineWidth = 1.6f;
constexpr float thinLine = 1.0f;

// Fills a shape and strokes its outline on top.
void outlined (juce::Graphics& g, const juce::Path& shape, juce::Colour fill, float width = lineWidth);

// Strokes a path with round joins and caps.
void stroke (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width);

// Fills `shading` only where it overlaps `shape`: shadows and highlights inside an outline.
void shadeInside (juce::Graphics& g, const juce::Path& shape, const juce::Path& shading, juce::Colour colour);

// A smooth closed or open curve through the points (Catmull-Rom turned into cubics).
juce::Path smoothThrough (const std::vector<P>& points, bool closed);

// A band of the given width along a smooth centre line: tubes, arms, hoses.
juce::Path ribbon (const std::vector<P>& centre, float widthStart, float widthEnd);

// A single straight line segment as an open path (for stroking).
juce::Path segment (P a, P b);

juce::Path ellipse (P centre, float rx, float ry);
juce::Path ellipse (float cx, float cy, float rx, float ry);

// A point on a circle, angle in degrees clockwise from straight up.
P polar (P centre, float radius, float degreesFromUp);

// Linear interpolation helpers.
inline float mix (float a, float b, float t)
{
    return a + (b - a) * t;
}
inline P mix (P a, P b, float t)
{
    return { mix (a.x, b.x, t), mix (a.y, b.y, t) };
}
} // namespace artgen
