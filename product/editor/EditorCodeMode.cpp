// Code mode: the slate knob, the gain-reduction lamp and the brick wall, shown when the scene art is
// incomplete. The lamp is also face mode's accessible gain-reduction read-out.
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include "zq/Colours.h"

#include <cmath>

const juce::Rectangle<float> VuskEditor::knobRect { 155.0f, 92.0f, 250.0f, 250.0f };
const juce::Rectangle<float> VuskEditor::lampRect { 268.0f, 50.0f, 24.0f, 24.0f };
const juce::Rectangle<float> VuskEditor::wallRect { 0.0f, 372.0f, 504.0f, 48.0f };

const juce::Colour VuskEditor::slate { 0xff6f8595 };
const juce::Colour VuskEditor::slateSoft { 0xff3a454e };
const juce::Colour VuskEditor::slateLit { 0xffb8d2e4 };
const juce::Colour VuskEditor::brick { 0xff4d4f55 };
const juce::Colour VuskEditor::mortar { 0xff24221f };

const juce::String VuskEditor::lampHelpText {
    "Glows brighter the harder Vusk is pressing the room down. Dark means no gain reduction."
};

namespace
{
// Brightness offsets of the bricks, walked with two strides so that neighbours rarely repeat.
constexpr float shade[11] = { 0.0f, 0.06f, -0.05f, 0.10f, -0.02f, 0.04f, -0.08f, 0.07f, 0.02f, -0.04f, 0.09f };

const juce::String noReduction { "Gain reduction: none" };
} // namespace

void VuskEditor::SlateLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (6.0f);
    const auto cx = bounds.getCentreX();
    const auto cy = bounds.getCentreY();
    const auto r = juce::jmin (bounds.getWidth(), bounds.getHeight()) * 0.5f;
    const auto t = juce::jmax (3.0f, 0.14f * r);
    const auto a = r - t * 0.5f;
    if (a <= 0.0f)
        return; // too small for a ring; a negative radius would draw it mirrored

    const auto enabled = slider.isEnabled();
    const auto valueAngle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const juce::PathStrokeType stroke (t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc (cx, cy, a, a, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (enabled ? slateSoft : zq::colours::outline);
    g.strokePath (track, stroke);

    if (sliderPos > 0.0f)
    {
        juce::Path value;
        value.addCentredArc (cx, cy, a, a, 0.0f, rotaryStartAngle, valueAngle, true);
        g.setColour (enabled ? slate : zq::colours::textDim);
        g.strokePath (value, stroke);
    }

    const auto rb = a - 1.4f * t;
    if (rb <= 0.0f)
        return;
    const juce::Rectangle<float> body (cx - rb, cy - rb, 2.0f * rb, 2.0f * rb);
    g.setColour (zq::colours::panel);
    g.fillEllipse (body);
    g.setColour (zq::colours::outline);
    g.drawEllipse (body, 1.5f);

    const auto w = juce::jmax (3.0f, 0.12f * rb);
    juce::Path pointer;
    pointer.addRoundedRectangle (-w * 0.5f, 4.0f - rb, w, 0.45f * rb, w * 0.5f);
    g.setColour (zq::colours::text);
    g.fillPath (pointer, juce::AffineTransform::rotation (valueAngle).translated (cx, cy));
}

VuskEditor::GrLamp::GrLamp()
{
    setTitle ("Gain reduction");
    setDescription (noReduction);
    setHelpText (lampHelpText);
    setInterceptsMouseClicks (false, false);
}

void VuskEditor::GrLamp::setLevel (float brightness, float gainReductionDb)
{
    // The description is rebuilt only when the whole-decibel reading changes, not on every tick.
    if (gainReductionDb > 0.0f)
    {
        const auto n = (int) std::nearbyint (juce::jmin (gainReductionDb, 1000.0f));
        if (n != announcedDb)
        {
            announcedDb = n;
            setDescription (n != 0 ? "Gain reduction: " + juce::String (n) + " decibels" : noReduction);
        }
    }
    else if (announcedDb != 0)
    {
        announcedDb = 0;
        setDescription (noReduction);
    }

    // Drifts below the step a repaint can show are held back until they add up; fully dark and fully
    // lit are always taken, or a fade that ends within 0.004 of them would never get there.
    const auto settled = brightness != level && (brightness == 0.0f || brightness == 1.0f);
    if (std::abs (brightness - level) < 0.004f && ! settled)
        return;
    level = brightness;
    if (! sceneDrawn && ! repaintHeld)
        repaint();
}

void VuskEditor::GrLamp::paint (juce::Graphics& g)
{
    if (sceneDrawn)
        return;

    const auto b = getLocalBounds().toFloat();
    const auto m = juce::jmin (b.getWidth(), b.getHeight());
    const auto corner =
        juce::Point<float> (b.getX() + (b.getWidth() - m) * 0.5f, b.getY() + (b.getHeight() - m) * 0.5f);
    const auto inset = 0.28f * m;
    const auto d = juce::jmax (0.0f, m - 2.0f * inset);
    const juce::Rectangle<float> body (corner.x + inset, corner.y + inset, d, d);

    if (level > 0.0f)
    {
        for (int n = 4; n >= 1; --n)
        {
            const auto o = (0.6f * level + 0.4f) * 0.08f * m * (float) n;
            g.setColour (slateLit.withAlpha (level * 0.1f * (1.0f - 0.18f * (float) n)));
            g.fillEllipse (body.expanded (o));
        }
    }

    g.setColour (slateSoft.interpolatedWith (slateLit, level));
    g.fillEllipse (body);

    const auto spot = 0.4f * d;
    g.setColour (juce::Colours::white.withAlpha (0.3f * level + 0.12f));
    g.fillEllipse (body.getX() + 0.18f * d, body.getY() + 0.18f * d, spot, spot);

    g.setColour (zq::colours::background.withAlpha (0.7f));
    g.drawEllipse (body, juce::jmax (1.0f, 0.04f * m));
}

std::unique_ptr<juce::AccessibilityHandler> VuskEditor::GrLamp::createAccessibilityHandler()
{
    // A read-out: assistive technology reads the title and the current description.
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}

void VuskEditor::tickCode (float dt)
{
    auto& p = processorRef;

    // Code mode shows no band level, but the peaks must not pile up for a later reader.
    p.bandLowPeak.store (0.0f);
    p.bandMidPeak.store (0.0f);
    p.bandHighPeak.store (0.0f);

    // The counter is read before the peak is taken: a block that has raised the peak but not yet
    // moved the counter leaves its peak for the next tick instead of losing it.
    const auto count = p.blockCounter.load();
    float gr = 0.0f;
    if (count != lastBlockCount)
        gr = p.grPeakDb.exchange (0.0f);
    lastBlockCount = count;

    // 20 dB of gain reduction lights the lamp fully.
    const auto target = gr > 0.0f ? std::pow (juce::jmin (1.0f, gr / 20.0f), 0.6f) : 0.0f;
    const auto timeConstant = target > codeLampLevel ? 0.03f : 0.18f;
    auto next = codeLampLevel + (target - codeLampLevel) * (1.0f - std::exp (-dt / timeConstant));
    if (std::abs (target - next) < 0.001f)
        next = target;

    codeLampLevel = next;
    grLamp.setLevel (next, gr);
}

void VuskEditor::paintBricks (juce::Graphics& g, juce::Rectangle<float> area) const
{
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    if (w <= 0.0f || h <= 0.0f)
        return;

    // Everything scales with the wall's height; the default wall is 48 pixels high.
    const auto l = h / 48.0f;
    const auto pitchX = 34.0f * l;
    const auto pitchY = 12.0f * l;
    const auto gap = juce::jmax (1.0f, 2.0f * l);

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (w), juce::roundToInt (h));
    g.setColour (mortar);
    g.fillRect (area);

    for (int k = 0; y + gap * 0.5f + pitchY * (float) k < y + h; ++k)
    {
        const auto top = y + gap * 0.5f + pitchY * (float) k;
        const auto first = (k % 2 == 1) ? x - 17.0f * l : x;
        for (int j = 0; first + pitchX * (float) j < x + w; ++j)
        {
            const auto left = first + pitchX * (float) j;
            const auto s = shade[(7 * k + 3 * j) % 11];
            const auto base = s >= 0.0f ? brick.brighter (2.0f * s) : brick.darker (-2.0f * s);
            g.setColour (base.interpolatedWith (slateSoft, 0.25f));
            g.fillRect (left + gap * 0.5f, top, pitchX - gap, pitchY - gap);
        }
    }

    // The wall's top fades into the backdrop.
    const auto fade = 18.0f * l;
    g.setGradientFill (juce::ColourGradient (zq::colours::background, x, y, zq::colours::background.withAlpha (0.0f), x,
                                             y + fade, false));
    g.fillRect (x, y, w, juce::jmax (0.0f, fade));
}
