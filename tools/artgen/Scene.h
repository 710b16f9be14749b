#pragma once

#include "Draw.h"

// One draw function per layer. Each draws in design pixels at the layer's place
// in the scene; the renderer crops to the layer's rectangle and scales.
namespace artgen
{
// Room states 0..5 (knob 0, 20, 35, 50, 75, 100). State 2 is "panel".
void drawRoom (juce::Graphics& g, int state);
void drawLip (juce::Graphics& g, int state); // states 3..5 only
void drawRipples (juce::Graphics& g);

// Blower corner: the hose's air flow, the puffs, the lit lamp, the dial.
void drawHoseFlow (juce::Graphics& g);
void drawPuff (juce::Graphics& g);
void drawLampLit (juce::Graphics& g);
void drawDial (juce::Graphics& g);

// Microphones: side 0 left, 1 right.
void drawMic (juce::Graphics& g, int side);
void drawMicShake (juce::Graphics& g, int side);

// The drummer.
void drawKickLeg (juce::Graphics& g);
void drawBody (juce::Graphics& g);
void drawHead (juce::Graphics& g, int state);
void drawBlink (juce::Graphics& g);
void drawWince (juce::Graphics& g);
void drawSweat (juce::Graphics& g);

enum class Pose
{
    hit,
    tomUp,
    tomMid,
    cymbalHit,
    cymbalMid,
    silence
};
void drawArms (juce::Graphics& g, Pose pose);

// The kit.
void drawKit (juce::Graphics& g);
void drawTom (juce::Graphics& g, int side);    // 0 "tomL", 1 "tomR"
void drawCymbal (juce::Graphics& g, int tilt); // 0 level, 1 left, 2 right
void drawKickBoom (juce::Graphics& g);
void drawFlash (juce::Graphics& g);

// The maker's badge.
void drawLogo (juce::Graphics& g);
} // namespace artgen
