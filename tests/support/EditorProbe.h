#pragma once

#include "PluginEditor.h"

// The editor's inspection interface for tests, benchmarks and tools: the scene's live values, painted
// copies and diagnostics, and the private steps, without making them part of the editor's public face.
struct VuskEditorProbe
{
    explicit VuskEditorProbe (VuskEditor& editor) : e (editor) {}

    VuskEditor& e;

#define VUSK_PROBE(member)                                                                                             \
    auto& member()                                                                                                     \
    {                                                                                                                  \
        return e.member;                                                                                               \
    }

    VUSK_PROBE (processorRef)
    VUSK_PROBE (slateLook)
    VUSK_PROBE (codeKnob)
    VUSK_PROBE (grLamp)
    VUSK_PROBE (wallsArea)
    VUSK_PROBE (codeLampLevel)
    VUSK_PROBE (lastBlockCount)
    VUSK_PROBE (faceDial)
    VUSK_PROBE (dialAttachment)
    VUSK_PROBE (clock)
    VUSK_PROBE (activeClock)
    VUSK_PROBE (lastLoud)
    VUSK_PROBE (ticksWithoutBlock)
    VUSK_PROBE (grDb)
    VUSK_PROBE (grShown)
    VUSK_PROBE (dialDegPainted)
    VUSK_PROBE (roomTarget)
    VUSK_PROBE (roomTo)
    VUSK_PROBE (roomFrom)
    VUSK_PROBE (roomBlend)
    VUSK_PROBE (roomNoise)
    VUSK_PROBE (roomMaskTo)
    VUSK_PROBE (roomMaskFrom)
    VUSK_PROBE (headNoise)
    VUSK_PROBE (headMaskTo)
    VUSK_PROBE (headMaskFrom)
    VUSK_PROBE (bandLow)
    VUSK_PROBE (bandMid)
    VUSK_PROBE (bandHigh)
    VUSK_PROBE (lowHits)
    VUSK_PROBE (midHits)
    VUSK_PROBE (highHits)
    VUSK_PROBE (lastSweat)
    VUSK_PROBE (lastAnyHit)
    VUSK_PROBE (lastLowHit)
    VUSK_PROBE (lastMidHit)
    VUSK_PROBE (poseTimer)
    VUSK_PROBE (poseCymbal)
    VUSK_PROBE (pose)
    VUSK_PROBE (legRaise)
    VUSK_PROBE (legRaisePainted)
    VUSK_PROBE (kickBoomLevel)
    VUSK_PROBE (kickBoomPainted)
    VUSK_PROBE (rippleAge)
    VUSK_PROBE (rippleAgePainted)
    VUSK_PROBE (tomLift)
    VUSK_PROBE (tomLiftPainted)
    VUSK_PROBE (flashLevel)
    VUSK_PROBE (flashLevelPainted)
    VUSK_PROBE (cymbalSwing)
    VUSK_PROBE (cymbalClock)
    VUSK_PROBE (cymbalState)
    VUSK_PROBE (cymbalStatePainted)
    VUSK_PROBE (squashDrive)
    VUSK_PROBE (squashPainted)
    VUSK_PROBE (springPos)
    VUSK_PROBE (springVel)
    VUSK_PROBE (springPosPainted)
    VUSK_PROBE (micShake)
    VUSK_PROBE (micShakePainted)
    VUSK_PROBE (sweatAge)
    VUSK_PROBE (sweatAgePainted)
    VUSK_PROBE (wincing)
    VUSK_PROBE (winceUntil)
    VUSK_PROBE (nextBlink)
    VUSK_PROBE (blinkUntil)
    VUSK_PROBE (blinking)
    VUSK_PROBE (lampGlow)
    VUSK_PROBE (lampGlowPainted)
    VUSK_PROBE (hoseLevel)
    VUSK_PROBE (hoseLevelPainted)
    VUSK_PROBE (halfTick)
    VUSK_PROBE (blinkRandom)
    VUSK_PROBE (lastTickMs)
    VUSK_PROBE (onScreen)
    VUSK_PROBE (repaintCount)
    VUSK_PROBE (repaintLog)
    VUSK_PROBE (warmCache)
    VUSK_PROBE (warmLevel)
    VUSK_PROBE (renderCache)
    VUSK_PROBE (artPool)
    VUSK_PROBE (animTimer)

#undef VUSK_PROBE

    void tickCode (float dt)
    {
        e.tickCode (dt);
    }
    void tickFace (float dt)
    {
        e.tickFace (dt);
    }
    void animate()
    {
        e.animate();
    }
    void paintBricks (juce::Graphics& g, juce::Rectangle<float> area)
    {
        e.paintBricks (g, area);
    }
    void repaintDesign (juce::Rectangle<float> r)
    {
        e.repaintDesign (r);
    }
    void warmArt (int level)
    {
        e.warmArt (level);
    }
    void drawLayer (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> r, juce::AffineTransform t,
                    float opacity)
    {
        e.drawLayer (g, name, r, t, opacity);
    }
};
