#pragma once

#include "Draw.h"

// Pieces shared between layers, so that layers that overlap or cross-dissolve
// line up exactly: the castle's back and front (rooms and lips), the blower
// (every room), the drummer's shoulders (body and arms) and the bare head
// (heads, blink and wince).
namespace artgen
{
// Room.
void drawStudio (juce::Graphics& g);
void drawCastleBack (juce::Graphics& g, int state);
void drawCastleFront (juce::Graphics& g, int state);
void drawBlowerBody (juce::Graphics& g);
void drawHose (juce::Graphics& g, int state);

// Where the hose runs while it is connected (states 0..3).
std::vector<P> connectedHosePath();
constexpr float hoseWidth = 11.0f;

// Drummer.
struct Shoulders
{
    P left { 268.0f, 191.0f }; // viewer's left: the drummer's right shoulder
    P right { 320.0f, 191.0f };
    float radius = 9.5f;
};
constexpr Shoulders shoulders {};
void drawShoulderCap (juce::Graphics& g, P shoulder);     // body and arms both draw it
void drawSleeve (juce::Graphics& g, P shoulder, P elbow); // cap plus the sleeve towards the elbow

juce::Path headShape();
void drawBareHead (juce::Graphics& g); // head without eyes, brows or mouth

// Eye centres of the open eyes, shared by the heads, blink and wince.
constexpr P eyeLeft { 283.5f, 143.0f };
constexpr P eyeRight { 296.5f, 143.0f };
} // namespace artgen
