// The six arm poses. The viewer's left arm (the drummer's right) plays the
// cymbal, the viewer's right arm the right tom. Both grow from the shoulders
// the body draws, so every pose sits on the torso without a seam.
#include "Parts.h"
#include "Scene.h"

namespace artgen
{
namespace
{
struct ArmPose
{
    P elbow, hand, tip;
};

// Viewer's left arm.
constexpr ArmPose cymbalReady { { 249, 207 }, { 242, 188 }, { 229, 154 } };
constexpr ArmPose cymbalMid { { 249, 206 }, { 246, 184 }, { 262, 152 } };
constexpr ArmPose cymbalHit { { 251, 208 }, { 253, 194 }, { 273, 188.5f } };
constexpr ArmPose leftRest { { 252, 208 }, { 246, 204 }, { 223, 211 } };

// Viewer's right arm.
constexpr ArmPose tomUp { { 340, 203 }, { 345, 181 }, { 338, 144 } };
constexpr ArmPose tomMid { { 338, 205 }, { 338, 191 }, { 317, 172 } };
constexpr ArmPose tomHit { { 336, 207 }, { 327, 199 }, { 306, 204.5f } };
constexpr ArmPose rightRest { { 336, 208 }, { 335, 204 }, { 353, 210 } };

void arm (juce::Graphics& g, P shoulder, const ArmPose& pose)
{
    // Upper arm and forearm under the sleeve, the stick under the fist.
    outlined (g, ribbon ({ shoulder, mix (shoulder, pose.elbow, 0.5f), pose.elbow }, 9.0f, 8.5f), ink::skin);
    outlined (g, ribbon ({ pose.elbow, mix (pose.elbow, pose.hand, 0.5f), pose.hand }, 8.5f, 8.0f), ink::skin);
    g.setColour (ink::skin);
    g.fillPath (ellipse (pose.elbow, 3.4f, 3.4f));
    drawSleeve (g, shoulder, pose.elbow);

    auto dir = pose.tip - pose.hand;
    dir /= dir.getDistanceFromOrigin();
    const auto butt = pose.hand - dir * 7.0f;
    stroke (g, segment (butt, pose.tip), ink::line, 4.4f);
    stroke (g, segment (butt, pose.tip), ink::stick, 2.4f);
    outlined (g, ellipse (pose.tip - dir * 0.5f, 1.9f, 1.9f), ink::stick, 1.0f);

    outlined (g, ellipse (pose.hand, 5.2f, 5.0f), ink::skin);
    stroke (g, segment (pose.hand + P { -2.5f, -1.0f }, pose.hand + P { 2.5f, -1.0f }), ink::skinShade, 1.0f);
}
} // namespace

void drawArms (juce::Graphics& g, Pose pose)
{
    ArmPose left = cymbalReady, right = tomUp;
    switch (pose)
    {
        case Pose::hit: right = tomHit; break;
        case Pose::tomUp: break;
        case Pose::tomMid: right = tomMid; break;
        case Pose::cymbalHit: left = cymbalHit; break;
        case Pose::cymbalMid: left = cymbalMid; break;
        case Pose::silence:
            left = leftRest;
            right = rightRest;
            break;
    }
    arm (g, shoulders.left, left);
    arm (g, shoulders.right, right);
}
} // namespace artgen
