// The editor's frame: construction and destruction, the mode test, the face dial, both layouts and the
// animation timer.
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include "zq/ArtImage.h"

#include <ZQArt.h>

#include <cmath>

const juce::String VuskEditor::knobHelpText {
    "How hard the room is pushed. Low: held down, peaks caught. Middle: a heavy 20:1 with the fast attack. "
    "High: past the panel -- the room crushed on the hit and breathing back up after it. The loudness stays "
    "the same all the way round. Double-click to reset."
};

const juce::String VuskEditor::dialHelpSuffix {
    " On the face it is the dial on the blower: drag up or down. The bouncy castle goes down as it goes up."
};

namespace
{
constexpr int sceneWidth = 560;
constexpr int sceneHeight = 420;

// Every layer the scene draws; "logo" is the toolkit's and optional.
const char* const sceneLayers[] = {
    "room0",         "room20",      "room50", "room75",  "room100",   "lip50",      "lip75",
    "lip100",        "ripples",     "micL",   "micR",    "micShakeL", "micShakeR",  "kickLeg",
    "body",          "head0",       "head20", "head35",  "head50",    "head75",     "head100",
    "blink",         "wince",       "sweat",  "armsHit", "armsTomUp", "armsTomMid", "armsCymbalHit",
    "armsCymbalMid", "armsSilence", "kit",    "tomL",    "tomR",      "cymbal",     "cymbalL",
    "cymbalR",       "kickBoom",    "flash",  "hose",    "puff",      "lampLit",    "dial",
};
static_assert (std::size (sceneLayers) == 42);

// Half the design size of a rectangle, rounded half to even, at least 8 pixels.
int halfSize (float designSize)
{
    return juce::jmax (8, (int) std::nearbyint (designSize * 0.5f));
}
} // namespace

zq::ArtSource VuskEditor::artSource()
{
    return { ZQArt::namedResourceList, ZQArt::namedResourceListSize, &ZQArt::getNamedResource };
}

const juce::StringArray& VuskEditor::artLayers()
{
    static const juce::StringArray all = []
    {
        juce::StringArray names (sceneLayers, (int) std::size (sceneLayers));
        names.add ("panel");
        names.add ("logo");
        return names;
    }();
    return all;
}

VuskEditor::VuskEditor (VuskProcessor& p) : VuskEditor (p, artSource()) {}

VuskEditor::VuskEditor (VuskProcessor& p, const zq::ArtSource& art)
    : zq::EditorBase (p, art, sceneWidth, sceneHeight),
      source (art),
      processorRef (p),
      codeKnob (p.apvts, "vusk", "Vusk")
{
    // The log never grows past its cap, so ticks never allocate for it.
    repaintLog.reserve (256);
    faceMode = sceneArtComplete (skin);

    codeKnob.slider.setHelpText (knobHelpText);
    addAndMakeVisible (grLamp);

    if (hasFace())
    {
        setupFace();
    }
    else
    {
        codeKnob.slider.setLookAndFeel (&slateLook);
        addAndMakeVisible (codeKnob);
    }

    lastBlockCount = processorRef.blockCounter.load();
    animTimer.onTimer = [this] { animate(); };
    animTimer.startTimerHz (hasFace() ? 60 : 30);
    setDefaultSize();
}

VuskEditor::~VuskEditor()
{
    // A decode in flight is let finish, however long it takes: a job is one layer, and a thread JUCE
    // stops by force after a time-out may leave the allocator locked. Its result finds the editor gone.
    artPool.removeAllJobs (true, -1);
    animTimer.stopTimer();
    codeKnob.slider.setLookAndFeel (nullptr);
    faceDial.setLookAndFeel (nullptr);
}

bool VuskEditor::sceneArtComplete (const zq::Skin& s)
{
    for (const auto* name : sceneLayers)
    {
        const auto* layer = s.art (name);
        if (layer == nullptr || ! layer->hasArt())
            return false;
    }
    return s.panel != nullptr && s.panel->hasArt();
}

void VuskEditor::setupFace()
{
    faceDial.setLookAndFeel (&blankLook);
    faceDial.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    faceDial.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    faceDial.setTitle ("Vusk");
    faceDial.setDescription (codeKnob.slider.getDescription());
    faceDial.setHelpText (codeKnob.slider.getHelpText() + dialHelpSuffix);
    faceDial.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    if (auto* parameter = processorRef.apvts.getParameter ("vusk"))
    {
        dialAttachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, faceDial, nullptr);
        faceDial.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                            juce::ModifierKeys::altModifier);
    }

    addAndMakeVisible (faceDial);
    grLamp.sceneDrawn = true;

    const auto value = processorRef.apvts.getRawParameterValue ("vusk")->load();
    roomTarget = roomTo = roomFrom = stateFor (value, 2);
    dialDegPainted = dialDegrees();

    const auto makeSet = [] (juce::Rectangle<float> r, int seed, int cells, int octaves, juce::Image& noise,
                             juce::Image& maskTo, juce::Image& maskFrom)
    {
        const auto w = halfSize (r.getWidth());
        const auto h = halfSize (r.getHeight());
        makeNoise (noise, w, h, seed, cells, octaves);
        maskTo = juce::Image (juce::Image::SingleChannel, w, h, true);
        maskFrom = juce::Image (juce::Image::SingleChannel, w, h, true);
    };
    makeSet (rect ("room"), 0x524F4F4D, 5, 3, roomNoise, roomMaskTo, roomMaskFrom);
    makeSet (rect ("head"), 0x48454144, 3, 2, headNoise, headMaskTo, headMaskFrom);
}

void VuskEditor::layoutContent (juce::Rectangle<int>)
{
    if (hasFace())
    {
        // Layers held at the old size's device pixels would never be asked for again.
        renderCache.clear();
        const auto t = designToScreen();
        faceDial.setBounds (rect ("dialHit").transformedBy (t).getSmallestIntegerContainer());
        grLamp.setBounds (rect ("lampLit").transformedBy (t).getSmallestIntegerContainer());
        return;
    }

    codeKnob.setBounds (place ("knob", knobRect));
    grLamp.setBounds (place ("lamp", lampRect));
    wallsArea = place ("walls", wallRect).toFloat();
}

void VuskEditor::artReleased()
{
    // The held device pixels would keep the released art's images alive.
    renderCache.clear();
}

bool VuskEditor::RoundDial::hitTest (int x, int y)
{
    const auto b = getLocalBounds();
    if (b.getWidth() <= 0 || b.getHeight() <= 0)
        return false;
    const auto rx = (float) b.getWidth() * 0.5f;
    const auto ry = (float) b.getHeight() * 0.5f;
    const auto dx = ((float) x + 0.5f - ((float) b.getX() + rx)) / rx;
    const auto dy = ((float) y + 0.5f - ((float) b.getY() + ry)) / ry;
    return dx * dx + dy * dy <= 1.0f;
}

float VuskEditor::timeStep (double lastMs, double nowMs, bool face)
{
    if (! (lastMs > 0.0))
        return face ? 1.0f / 60.0f : 1.0f / 30.0f;
    return (float) juce::jlimit (0.001, 0.1, (nowMs - lastMs) * 0.001);
}

void VuskEditor::animate()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    const auto dt = timeStep (lastTickMs, now, hasFace());
    lastTickMs = now;

    // Minimised, hidden or in a host's unmapped window: painting would cost as much as when seen. The
    // tick goes on so the painted copies stay current, and the first frame seen again is a whole one.
    const auto seen = visibility.canBeSeen (*this);
    if (seen && ! onScreen)
        repaint();
    onScreen = seen;
    grLamp.repaintHeld = ! seen;
    tick (dt);
}

void VuskEditor::tick (float seconds)
{
    if (hasFace())
        tickFace (seconds);
    else
        tickCode (seconds);
}

void VuskEditor::stepForTool (float seconds)
{
    animTimer.stopTimer();
    // A tool draws off screen and reads the repaint requests; it wants every one of them.
    onScreen = true;
    grLamp.repaintHeld = false;
    tick (seconds);
}

// Defined on the editor's side so that the processor needs no editor header.
juce::AudioProcessorEditor* VuskProcessor::createEditor()
{
    return new VuskEditor (*this);
}
