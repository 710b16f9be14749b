#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "EditorRenderCache.h"
#include "zq/EditorBase.h"
#include "zq/Knob.h"
#include "zq/LookAndFeel.h"
#include "zq/WindowVisibility.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class VuskProcessor;

// Vusk's editor. With the whole scene art it is the animated cartoon (face mode): the knob is the
// blower's dial and the scene plays along with the drums. Without it (code mode) a slate knob, a
// drawn lamp and a brick wall stand in. The mode is decided once, at construction.
//
// The class is spread over files by concern: PluginEditor.cpp (frame, modes, layout, timer),
// EditorCodeMode.cpp, EditorMapping.cpp (design mapping and the scene's geometry), EditorMasks.cpp,
// EditorPlaces.cpp, EditorPainting.cpp, EditorWarming.cpp and EditorAnimation.cpp (the tick, a step per
// element). The layers are drawn through the render cache (EditorRenderCache.h, which names its parts).
class VuskEditor : public zq::EditorBase
{
public:
    // The code knob's look: slate arcs around the toolkit body.
    class SlateLook : public zq::LookAndFeel
    {
    public:
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    };

    // The face dial's look: nothing; the scene paints the dial art.
    class Blank : public juce::LookAndFeel_V4
    {
    public:
        void drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override {}
    };

    // A slider that takes the mouse only inside the ellipse inscribed in its bounds.
    class RoundDial : public juce::Slider
    {
    public:
        bool hitTest (int x, int y) override;
    };

    // The gain-reduction lamp: painted by itself in code mode, an accessible read-out only in face mode.
    class GrLamp : public juce::Component
    {
    public:
        GrLamp();

        void setLevel (float brightness, float gainReductionDb);
        void paint (juce::Graphics&) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

        bool sceneDrawn = false;
        float level = 0.0f;
        int announcedDb = -1;
        // Set while nobody can see the editor: the level still follows, the lamp asks for no repaint.
        bool repaintHeld = false;
    };

    class Timed : public juce::Timer
    {
    public:
        void timerCallback() override
        {
            if (onTimer)
                onTimer();
        }

        std::function<void()> onTimer;
    };

    // One meter band's hit detector.
    struct Band
    {
        float env = -100.0f;
        float peak = -100.0f;
        double lastHit = -100.0;
    };

    struct BandHit
    {
        bool hit = false;
        bool accent = false;
        float strength = 0.0f;
        float margin = -100.0f;
    };

    explicit VuskEditor (VuskProcessor&);
    // The same on another art source (tests and tools draw fixture art).
    VuskEditor (VuskProcessor&, const zq::ArtSource&);
    ~VuskEditor() override;

    // The product's embedded art bundle.
    static zq::ArtSource artSource();
    // Every art layer the face draws: the scene's own, then the toolkit's "panel" and "logo" ("logo" may be
    // missing). Warming decodes each of them; a new layer is added here.
    static const juce::StringArray& artLayers();

    bool hasFace() const noexcept { return faceMode; }

    void paint (juce::Graphics&) override;
    void layoutContent (juce::Rectangle<int> contentArea) override;
    void artReleased() override;

    // One animation step; stepForTool stops the timer first so that a tool drives the scene alone.
    void tick (float seconds);
    void stepForTool (float seconds);
    // Puts the painted scene in its most expensive state, for paint measurements.
    void stressForTool();
    juce::Rectangle<int> getClownArea() const;

    // The timer's step for a tick at nowMs after one at lastMs (0: none yet), in seconds.
    static float timeStep (double lastMs, double nowMs, bool face);

    // Design mapping, room states and the dial angle.
    static const float stateValues[6];
    juce::AffineTransform designToScreen() const;
    static int stateFor (float value, int currentState);
    float dialDegrees() const;

    // Dissolve noise and masks.
    static void makeNoise (juce::Image& out, int width, int height, int seed, int baseCells, int octaves);
    static void updateMask (const juce::Image& noise, juce::Image& maskTo, juce::Image* maskFrom, float progress);

    // Hit detection for one band and one tick.
    static BandHit stepBand (Band& band, float level, float minInterval, bool newBlock, bool active, float dt,
                             double clock);

    // Code-mode places in design pixels and the editor's colours.
    static const juce::Rectangle<float> knobRect, lampRect, wallRect;
    static const juce::Colour slate, slateSoft, slateLit, brick, mortar;
    static const juce::String knobHelpText, dialHelpSuffix, lampHelpText;

    zq::Knob& getKnob() noexcept { return codeKnob; }
    juce::Slider& getDial() noexcept { return faceDial; }
    GrLamp& getLamp() noexcept { return grLamp; }

    // Scene geometry: painting draws with the transforms and the tick finds what to repaint by them.
    static juce::String roomName (int state);
    static juce::String poseName (int pose);
    juce::Rectangle<float> rect (const juce::String& key) const;
    juce::Point<float> point (const juce::String& key) const;
    juce::AffineTransform dialTransform (float degrees) const;
    juce::AffineTransform squashTransform (float squash) const;
    juce::AffineTransform bounceTransform (float squash) const;
    juce::AffineTransform legTransform (float lift) const;
    juce::AffineTransform sweatTransform (float age) const;
    juce::AffineTransform rippleTransform (float age) const;
    juce::AffineTransform micTransform (int side, float spring) const;
    float micState (const char* prefix) const;

    // The density level (1..3) whose art covers a pixel scale.
    static int densityLevel (float pixelScale);

private:
    // Inspection for tests, benchmarks and tools: reads the scene state and drives the hooks.
    friend struct VuskEditorProbe;

    static bool sceneArtComplete (const zq::Skin&);
    void setupFace();
    void animate();

    void tickCode (float dt);
    void paintBricks (juce::Graphics&, juce::Rectangle<float> area) const;

    // One face tick: the steps below in their order, each moving one element (its live value, its painted
    // copy and its region) and handing on what later steps read in the FaceTick.
    void tickFace (float dt);
    struct FaceTick;
    void stepTime (const FaceTick&);
    void stepMeterIntake (FaceTick&);
    void stepActivity (FaceTick&);
    void stepHits (FaceTick&);
    void stepDial (FaceTick&);
    void stepRoomState (FaceTick&);
    void stepArmPose (FaceTick&);
    void stepKickLeg (FaceTick&);
    void stepKickBoom (FaceTick&);
    void stepRipples (const FaceTick&);
    void stepTom (FaceTick&);
    void stepSnareFlash (FaceTick&);
    void stepCymbal (FaceTick&);
    void stepSquash (FaceTick&);
    void stepMicSpring (const FaceTick&);
    void stepMicShake (const FaceTick&);
    void stepSweat (FaceTick&);
    void stepWinceAndBlink (FaceTick&);
    void stepLampGlow (const FaceTick&);
    void stepHoseAndPuff (const FaceTick&);
    void stepRegions (const FaceTick&);
    // Where an aging element was drawn and will be drawn; at age 1 it is gone and covers nothing.
    juce::Rectangle<float> agedRegion (juce::Rectangle<float> r,
                                       juce::AffineTransform (VuskEditor::*transform) (float) const, float was,
                                       float now) const;
    void repaintDesign (juce::Rectangle<float> designRect);

    // One art layer as painting finds it: its name (the warm cache's key), its art and its rectangle.
    struct SceneLayer
    {
        juce::String name;
        const zq::ArtImage* art = nullptr;
        juce::Rectangle<float> rect;
    };
    struct ScenePlaces;
    ScenePlaces findPlaces() const;
    // A room state kept to 0..5.
    static int clampState (int state);
    static juce::String stateNumber (int state);
    float blendedState (const float (&perState)[6]) const;

    void paintBase (juce::Graphics&);
    void drawLayer (juce::Graphics&, const juce::String& name, juce::Rectangle<float> rect, juce::AffineTransform t,
                    float opacity) const;
    void drawLayer (juce::Graphics&, const juce::String& name, juce::AffineTransform t, float opacity) const;
    void drawLayer (juce::Graphics&, const SceneLayer&, juce::Rectangle<float> rect, juce::AffineTransform t,
                    float opacity) const;
    const juce::Image& layerImage (const SceneLayer&, float layerPixelScale) const;
    void drawMasked (juce::Graphics&, const SceneLayer&, juce::Rectangle<float> layerRect,
                     juce::Rectangle<float> maskRect, const juce::Image& mask, juce::AffineTransform t) const;
    void drawState (juce::Graphics&, const SceneLayer (&byState)[6], juce::Rectangle<float> maskRect,
                    const juce::Image& maskTo, const juce::Image& maskFrom, juce::AffineTransform t) const;

    void warmArt (int level);
    // The store's layer whose decoded images the warming shares, or null for a layer the warming decodes
    // a copy of its own.
    const zq::ArtImage* sharedArt (const juce::String& layer) const;

    zq::ArtSource source;
    bool faceMode = false;

    VuskProcessor& processorRef;
    SlateLook slateLook;
    zq::Knob codeKnob;
    GrLamp grLamp;
    juce::Rectangle<float> wallsArea;
    float codeLampLevel = 0.0f;
    int lastBlockCount = 0;
    Blank blankLook;
    RoundDial faceDial;
    std::unique_ptr<juce::SliderParameterAttachment> dialAttachment;

    double clock = 0.0;
    double activeClock = 0.0;
    double lastLoud = -100.0;
    int ticksWithoutBlock = 1000;
    float grDb = 0.0f;
    float grShown = 0.0f;
    float dialDegPainted = 0.0f;
    int roomTarget = 2, roomTo = 2, roomFrom = 2;
    float roomBlend = 1.0f;
    juce::Image roomNoise, roomMaskTo, roomMaskFrom;
    juce::Image headNoise, headMaskTo, headMaskFrom;
    Band bandLow, bandMid, bandHigh;
    int lowHits = 0, midHits = 0, highHits = 0;
    double lastSweat = -100.0, lastAnyHit = -100.0, lastLowHit = -100.0, lastMidHit = -100.0;
    float poseTimer = 1.0f;
    bool poseCymbal = false;
    int pose = 5;
    float legRaise = 0.0f, legRaisePainted = 0.0f;
    float kickBoomLevel = 0.0f, kickBoomPainted = 0.0f;
    float rippleAge = 1.0f, rippleAgePainted = 1.0f;
    float tomLift = 0.0f, tomLiftPainted = 0.0f;
    float flashLevel = 0.0f, flashLevelPainted = 0.0f;
    float cymbalSwing = 0.0f;
    double cymbalClock = 0.0;
    int cymbalState = 0, cymbalStatePainted = 0;
    float squashDrive = 0.0f, squashPainted = 0.0f;
    float springPos = 0.0f, springVel = 0.0f, springPosPainted = 0.0f;
    float micShake = 0.0f, micShakePainted = 0.0f;
    float sweatAge = 1.0f, sweatAgePainted = 1.0f;
    bool wincing = false;
    double winceUntil = -1.0;
    double nextBlink = 3.0;
    double blinkUntil = -1.0;
    bool blinking = false;
    float lampGlow = 0.0f, lampGlowPainted = 0.0f;
    float hoseLevel = 0.0f, hoseLevelPainted = 0.0f;
    bool halfTick = false;
    juce::Random blinkRandom { 0x5675736b };
    double lastTickMs = 0.0;
    // Whether the last timer tick found the editor where anyone can see it; while not, the tick keeps the
    // scene current but asks for no repaint.
    bool onScreen = true;
    zq::WindowVisibility visibility;
    int repaintCount = 0;
    std::vector<juce::Rectangle<int>> repaintLog;
    // Every manifest value and art layer that the tick and painting read, and the knob's value, found once
    // so that neither ticks nor paints build strings.
    struct ScenePlaces
    {
        juce::Rectangle<float> dial, room, clown, kitArea, lip50, lip75, lip100, ripples, micL, micR, sweat, lampLit,
            hose, puff, head, arms, cymbalArea;
        juce::Point<float> floorY, kitCentre, micFootL, micFootR, hip, headCentre, dialCentre;
        juce::Point<float> legLift; // degrees and design pixels at full lift
        float dialAngle = 0.0f;
        float micLean[6] {}, micSink[6] {};
        bool blinkOK[6] {};
        std::atomic<float>* knob = nullptr;

        struct Layers
        {
            SceneLayer rooms[6], heads[6], lips[6], poses[6], cymbals[3];
            SceneLayer ripples, mics[2], micShakes[2], kickLeg, body, wince, blink, sweat, kit, tomL, tomR, kickBoom,
                flash, hose, puff, lampLit, dial;
        } layers;
    };
    ScenePlaces places = findPlaces();
    // Painting's device-pixel copies of the layers; emptied when the window's size changes.
    mutable LayerRenderCache renderCache;
    std::map<juce::String, juce::Image> warmCache;
    int warmLevel = 0;
    juce::ThreadPool artPool { 1 };
    Timed animTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuskEditor)
};
