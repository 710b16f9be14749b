// Face animation: the per-tick state machine that plays the scene along with the meters, and the
// repaint regions it invalidates. Every element has a live value and a painted copy; only the tick moves
// a copy, and it invalidates the element's region in the same step.
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <climits>
#include <cmath>

namespace
{
constexpr float silentDb = -100.0f;
constexpr size_t repaintLogCap = 256;
constexpr float springStepMax = 1.0f / 30.0f;

float levelDb (float peak)
{
    if (! (peak > 0.0f))
        return silentDb;
    return juce::jmax (silentDb, 20.0f * std::log10 (peak));
}

float eased (float value, float target, float tau, float dt)
{
    return value + (target - value) * (1.0f - std::exp (-dt / tau));
}

float decayed (float value, float tau, float dt)
{
    return value * std::exp (-dt / tau);
}

bool isEndValue (float live, float painted)
{
    return (live == 0.0f || live == 1.0f) && live != painted;
}

bool fellToZero (float live, float painted)
{
    return live == 0.0f && painted != 0.0f;
}

// A painted copy worth updating: off by more than the threshold, or its element just vanished.
bool drifted (float live, float painted, float threshold)
{
    return std::abs (live - painted) > threshold || fellToZero (live, painted);
}

// An element that a hit sets and that otherwise dies away, gone once below its floor.
float struck (bool hit, float onHit, float value, float tau, float floor, float dt)
{
    if (hit)
        return onHit;
    value = decayed (value, tau, dt);
    return value < floor ? 0.0f : value;
}

// Sweat comes more often the harder the knob pushes; below 20 never.
double sweatInterval (float v)
{
    if (v < 20.0f)
        return 1.0e6;
    if (v < 35.0f)
        return 3.0;
    return 3.0 - 2.1 * (double) (juce::jmin (v, 100.0f) - 35.0f) / 65.0;
}
} // namespace

VuskEditor::BandHit VuskEditor::stepBand (Band& band, float level, float minInterval, bool newBlock, bool active,
                                          float dt, double clock)
{
    if (! newBlock || ! active)
    {
        band.env -= 60.0f * dt;
        if (! active)
            band.env = band.peak = silentDb;
        return {};
    }

    band.peak = juce::jmax (band.peak - 2.0f * dt, level);
    const auto previousEnv = band.env;
    band.env = juce::jmax (band.env - 60.0f * dt, level);

    // Level tests are strict: a level sitting exactly on a threshold is not a hit. The interval is
    // compared at the interval's own precision, so a hit exactly one interval later counts.
    const bool hit = level > -50.0f && level > previousEnv + 4.0f && level > band.peak - 12.0f
                     && (float) (clock - band.lastHit) >= minInterval;
    if (! hit)
        return {};

    band.lastHit = clock;
    return { true, level >= band.peak - 1.5f, juce::jlimit (0.35f, 1.0f, 1.0f - (band.peak - level) / 12.0f),
             level - previousEnv };
}

// What one tick's steps hand on to the later ones.
struct VuskEditor::FaceTick
{
    float dt = 0.0f;
    // Meter intake: the band levels of a new block; stalled once the blocks stopped coming.
    bool newBlock = false, stalled = false;
    float lowDb = silentDb, midDb = silentDb, highDb = silentDb;
    // Activity: the time since the input was last loud and the shown gain reduction before this tick.
    double sinceLoud = 0.0;
    bool active = false;
    float grBefore = 0.0f;
    // Hits, the clearer of mid and high only.
    BandHit lowHit, midHit, highHit;
    bool anyHit = false, hitAccent = false;
    float hitStrength = 0.0f;
    // The knob's value as the dial read it; the room state and the sweat use it too.
    float knob = 0.0f;
    // The two shared regions: the whole room, and the drummer with the kit.
    bool roomDirty = false, clownDirty = false;
};

void VuskEditor::tickFace (float dt)
{
    FaceTick tick;
    tick.dt = dt;
    stepTime (tick);
    stepMeterIntake (tick);
    stepActivity (tick);
    stepHits (tick);
    stepDial (tick);
    stepRoomState (tick);
    stepArmPose (tick);
    stepKickLeg (tick);
    stepKickBoom (tick);
    stepRipples (tick);
    stepTom (tick);
    stepSnareFlash (tick);
    stepCymbal (tick);
    stepSquash (tick);
    stepMicSpring (tick);
    stepMicShake (tick);
    stepSweat (tick);
    stepWinceAndBlink (tick);
    stepLampGlow (tick);
    stepHoseAndPuff (tick);
    stepRegions (tick);
}

juce::Rectangle<float> VuskEditor::agedRegion (juce::Rectangle<float> r,
                                               juce::AffineTransform (VuskEditor::*transform) (float) const, float was,
                                               float now) const
{
    const auto after = r.transformedBy ((this->*transform) (now));
    return was < 1.0f ? r.transformedBy ((this->*transform) (was)).getUnion (after) : after;
}

void VuskEditor::stepTime (const FaceTick& tick)
{
    clock += tick.dt;
    halfTick = ! halfTick;
    // What the scene stopped drawing is given back even while nothing is painted.
    renderCache.letGoUnused (clock);
}

void VuskEditor::stepMeterIntake (FaceTick& tick)
{
    // The peaks are taken only when the audio side finished a block since the last tick.
    auto& meters = processorRef;
    const int counter = meters.blockCounter.load();
    tick.newBlock = counter != lastBlockCount;
    if (tick.newBlock)
    {
        lastBlockCount = counter;
        ticksWithoutBlock = 0;
        grDb = meters.grPeakDb.exchange (0.0f);
        tick.lowDb = levelDb (meters.bandLowPeak.exchange (0.0f));
        tick.midDb = levelDb (meters.bandMidPeak.exchange (0.0f));
        tick.highDb = levelDb (meters.bandHighPeak.exchange (0.0f));
        if (juce::jmax (tick.lowDb, tick.midDb, tick.highDb) > -60.0f)
            lastLoud = clock;
        return;
    }

    // Large blocks at a slow host leave ticks without a block; hold for ten of them, then call it stopped.
    const int n = ticksWithoutBlock;
    ticksWithoutBlock = juce::jmin (n + 1, 1000);
    if (n >= 10)
    {
        grDb = 0.0f;
        tick.stalled = true;
    }
}

void VuskEditor::stepActivity (FaceTick& tick)
{
    // The shown gain reduction falls at most 40 dB/s.
    tick.sinceLoud = clock - lastLoud;
    tick.active = ! tick.stalled && tick.sinceLoud <= 0.5;
    tick.grBefore = grShown;
    if (tick.active)
    {
        activeClock += tick.dt;
        grShown = juce::jmax (grShown - 40.0f * tick.dt, grDb);
    }
    else
    {
        grShown -= 40.0f * tick.dt;
    }
    if (grShown < 0.05f)
        grShown = 0.0f;
    grLamp.setLevel (1.0f - std::exp (-grShown / 6.0f), grShown);
}

void VuskEditor::stepHits (FaceTick& tick)
{
    // Mid and high share the snare and cymbal arms, so only the clearer of the two counts.
    tick.lowHit = stepBand (bandLow, tick.lowDb, 0.09f, tick.newBlock, tick.active, tick.dt, clock);
    tick.midHit = stepBand (bandMid, tick.midDb, 0.07f, tick.newBlock, tick.active, tick.dt, clock);
    tick.highHit = stepBand (bandHigh, tick.highDb, 0.09f, tick.newBlock, tick.active, tick.dt, clock);
    auto& mid = tick.midHit;
    auto& high = tick.highHit;
    if (mid.hit && high.hit)
    {
        if (mid.margin < high.margin)
            mid = {};
        else
            high = {};
    }
    const auto& low = tick.lowHit;
    lowHits += low.hit ? 1 : 0;
    midHits += mid.hit ? 1 : 0;
    highHits += high.hit ? 1 : 0;

    tick.anyHit = low.hit || mid.hit || high.hit;
    tick.hitStrength = juce::jmax (low.strength, mid.strength, high.strength);
    tick.hitAccent = low.accent || mid.accent || high.accent;
    if (tick.anyHit)
        lastAnyHit = clock;
    if (low.hit)
        lastLowHit = clock;
}

void VuskEditor::stepDial (FaceTick& tick)
{
    tick.knob = places.knob != nullptr ? places.knob->load() : 0.0f;
    const float deg = (tick.knob - 35.0f) * 2.2f + places.dialAngle;
    if (deg != dialDegPainted || std::isnan (deg) || std::isnan (dialDegPainted))
    {
        dialDegPainted = deg;
        repaintDesign (places.dial.expanded (2.0f));
    }
}

void VuskEditor::stepRoomState (FaceTick& tick)
{
    // A new target waits for a running crossfade to finish.
    roomTarget = stateFor (tick.knob, roomTarget);
    bool crossfading = roomBlend < 1.0f;
    if (! crossfading && roomTo != roomTarget)
    {
        roomFrom = roomTo;
        roomTo = roomTarget;
        roomBlend = 0.0f;
        crossfading = true;
    }
    if (crossfading)
    {
        roomBlend = juce::jmin (roomBlend + 4.0f * tick.dt, 1.0f);
        updateMask (roomNoise, roomMaskTo, &roomMaskFrom, roomBlend);
        updateMask (headNoise, headMaskTo, &headMaskFrom, roomBlend);
        tick.roomDirty = true;
    }
}

void VuskEditor::stepArmPose (FaceTick& tick)
{
    if (tick.midHit.hit || tick.highHit.hit)
    {
        poseTimer = 0.0f;
        poseCymbal = tick.highHit.hit;
    }
    else if (poseTimer < 0.17f)
    {
        poseTimer += tick.dt;
    }
    int newPose;
    if (poseTimer < 0.11f)
        newPose = poseCymbal ? 3 : 0;
    else if (poseTimer < 0.17f)
        newPose = poseCymbal ? 4 : 2;
    else
        newPose = tick.sinceLoud > 1.2 ? 5 : 1;
    if (newPose != pose)
    {
        pose = newPose;
        tick.clownDirty = true;
    }
}

void VuskEditor::stepKickLeg (FaceTick& tick)
{
    // Down on the hit, up again 70 ms later, down 2.5 s after the last kick.
    const bool hit = tick.lowHit.hit;
    if (hit)
    {
        legRaise = 0.0f;
    }
    else
    {
        const double sinceKick = clock - lastLowHit;
        const float target = tick.active && (float) sinceKick >= 0.07f && sinceKick < 2.5 ? 1.0f : 0.0f;
        legRaise = eased (legRaise, target, 0.12f, tick.dt);
        if (std::abs (target - legRaise) < 0.001f)
            legRaise = target;
    }
    if ((std::abs (legRaise - legRaisePainted) > 0.01f && (halfTick || hit)) || isEndValue (legRaise, legRaisePainted))
    {
        legRaisePainted = legRaise;
        tick.clownDirty = true;
    }
}

void VuskEditor::stepKickBoom (FaceTick& tick)
{
    kickBoomLevel = struck (tick.lowHit.hit, 1.0f, kickBoomLevel, 0.09f, 0.02f, tick.dt);
    if (drifted (kickBoomLevel, kickBoomPainted, 0.02f))
    {
        kickBoomPainted = kickBoomLevel;
        tick.clownDirty = true;
    }
}

void VuskEditor::stepRipples (const FaceTick& tick)
{
    if (tick.lowHit.hit)
        rippleAge = 0.0f;
    else if (rippleAge < 1.0f)
        rippleAge = juce::jmin (rippleAge + tick.dt / 0.6f, 1.0f);
    if (rippleAge != rippleAgePainted && (halfTick || rippleAge == 0.0f || rippleAge == 1.0f))
    {
        const auto region = agedRegion (places.ripples, &VuskEditor::rippleTransform, rippleAgePainted, rippleAge);
        rippleAgePainted = rippleAge;
        repaintDesign (region.expanded (2.0f));
    }
}

void VuskEditor::stepTom (FaceTick& tick)
{
    tomLift = struck (tick.midHit.hit, tick.midHit.strength, tomLift, 0.1f, 0.05f, tick.dt);
    if (drifted (tomLift, tomLiftPainted, 0.05f))
    {
        tomLiftPainted = tomLift;
        tick.clownDirty = true;
    }
}

void VuskEditor::stepSnareFlash (FaceTick& tick)
{
    if (tick.midHit.hit)
        lastMidHit = clock;
    const auto d = (float) (clock - lastMidHit);
    flashLevel = d < 0.05f ? 1.0f : juce::jmax (0.0f, 1.0f - (d - 0.05f) / 0.08f);
    if (std::abs (flashLevel - flashLevelPainted) > 0.05f || isEndValue (flashLevel, flashLevelPainted))
    {
        flashLevelPainted = flashLevel;
        tick.clownDirty = true;
    }
}

void VuskEditor::stepCymbal (FaceTick& tick)
{
    // Rocks at 9 Hz while the swing lasts, starting on the left layer.
    if (tick.highHit.hit)
    {
        cymbalSwing = tick.highHit.strength;
        cymbalClock = 0.0;
    }
    else
    {
        cymbalSwing = decayed (cymbalSwing, 0.35f, tick.dt);
        cymbalClock += tick.dt;
    }
    if (cymbalSwing < 0.2f)
    {
        cymbalSwing = 0.0f;
        cymbalState = 0;
    }
    else
    {
        cymbalState = std::fmod (cymbalClock * 9.0, 1.0) < 0.5 ? 1 : 2;
    }
    if (cymbalState != cymbalStatePainted)
    {
        cymbalStatePainted = cymbalState;
        tick.clownDirty = true;
    }
}

void VuskEditor::stepSquash (FaceTick& tick)
{
    // Harder hits and more gain reduction press the castle further; the hit also kicks the microphones' spring.
    if (tick.anyHit)
    {
        const float f = 0.3f + 0.7f * juce::jlimit (0.0f, 1.0f, grShown / 18.0f);
        squashDrive = juce::jmax (f * tick.hitStrength, squashDrive);
    }
    else
    {
        squashDrive = decayed (squashDrive, 0.15f, tick.dt);
    }
    if (squashDrive < 0.03f)
        squashDrive = 0.0f;
    if ((std::abs (squashDrive - squashPainted) > 0.02f && (halfTick || tick.anyHit))
        || fellToZero (squashDrive, squashPainted))
    {
        squashPainted = squashDrive;
        tick.roomDirty = true;
    }
    if (tick.anyHit)
        springVel += 6.0f * tick.hitStrength;
}

void VuskEditor::stepMicSpring (const FaceTick& tick)
{
    // 3 Hz, damping ratio 0.25. One step per tick grows without bound above about 0.083 s, and slow ticks
    // happen (a busy message thread, a host idling the editor slowly), so longer ticks are split into steps
    // of at most 1/30 s. Beyond a second a kick has long died away, so a longer tick moves the spring by one
    // second only.
    const float span = juce::jmin (tick.dt, 1.0f);
    const int steps = span > springStepMax ? (int) std::ceil (span / springStepMax) : 1;
    const float h = span / (float) steps;
    for (int i = 0; i < steps; ++i)
    {
        springVel += (-355.30576f * springPos - 9.424778f * springVel) * h;
        springPos += springVel * h;
    }
    if ((std::abs (springPos) < 0.01f && std::abs (springVel) < 0.05f)
        || ! (std::isfinite (springPos) && std::isfinite (springVel)))
        springPos = springVel = 0.0f;
}

void VuskEditor::stepMicShake (const FaceTick& tick)
{
    // The microphones' region covers the spring and the shake lines together.
    micShake = struck (tick.hitAccent, 1.0f, micShake, 0.15f, 0.03f, tick.dt);
    if (((halfTick || tick.anyHit)
         && (std::abs (springPos - springPosPainted) > 0.02f || std::abs (micShake - micShakePainted) > 0.03f))
        || fellToZero (springPos, springPosPainted) || fellToZero (micShake, micShakePainted))
    {
        const auto mics = [this] (float spring)
        {
            return places.micL.transformedBy (micTransform (0, spring))
                .getUnion (places.micR.transformedBy (micTransform (1, spring)));
        };
        const auto before = mics (springPosPainted);
        springPosPainted = springPos;
        micShakePainted = micShake;
        repaintDesign (before.getUnion (mics (springPosPainted)).expanded (3.0f));
    }
}

void VuskEditor::stepSweat (FaceTick& tick)
{
    bool dropStarted = false;
    if (tick.hitAccent && clock - lastSweat >= sweatInterval (tick.knob))
    {
        lastSweat = clock;
        sweatAge = 0.0f;
        dropStarted = true;
    }
    if (dropStarted || sweatAge < 1.0f)
        sweatAge = juce::jmin (sweatAge + 2.0f * tick.dt, 1.0f);
    if (sweatAge != sweatAgePainted)
    {
        const auto region = agedRegion (places.sweat, &VuskEditor::sweatTransform, sweatAgePainted, sweatAge);
        sweatAgePainted = sweatAge;
        repaintDesign (region.expanded (2.0f).transformedBy (bounceTransform (squashPainted)));
        tick.clownDirty = true;
    }
}

void VuskEditor::stepWinceAndBlink (FaceTick& tick)
{
    // Wince in the settled middle room only, 1.2 s apart; blinks fall due on active time only.
    const bool settled = roomBlend >= 1.0f;
    bool nowWincing = false;
    if (roomTo == 2 && settled)
    {
        if (tick.hitAccent && clock - (winceUntil - 0.14) >= 1.2)
            winceUntil = clock + 0.14;
        nowWincing = winceUntil > clock;
    }
    bool nowBlinking = false;
    if (tick.active)
    {
        if (activeClock >= nextBlink)
        {
            blinkUntil = clock + 0.13;
            nextBlink = activeClock + 2.5 + 4.0 * (double) blinkRandom.nextFloat();
        }
        nowBlinking = settled && roomTo >= 0 && roomTo < 6 && places.blinkOK[roomTo] && blinkUntil > clock;
    }
    if (nowWincing != wincing || nowBlinking != blinking)
    {
        wincing = nowWincing;
        blinking = nowBlinking;
        tick.clownDirty = true;
    }
}

void VuskEditor::stepLampGlow (const FaceTick&)
{
    lampGlow = grShown > 0.0f ? 1.0f - std::exp (-grShown / 6.0f) : 0.0f;
    if (lampGlow < 0.004f)
        lampGlow = 0.0f;
    if (drifted (lampGlow, lampGlowPainted, 0.01f))
    {
        lampGlowPainted = lampGlow;
        repaintDesign (places.lampLit.expanded (1.0f));
    }
}

void VuskEditor::stepHoseAndPuff (const FaceTick& tick)
{
    // The blower blows while the shown gain reduction is falling fast.
    const float rate = (tick.grBefore - grShown) / juce::jmax (tick.dt, 0.001f);
    const float target = tick.active && rate > 0.0f ? juce::jlimit (0.0f, 1.0f, (rate - 25.0f) / 55.0f) : 0.0f;
    hoseLevel = eased (hoseLevel, target, target > hoseLevel ? 0.05f : 0.3f, tick.dt);
    if (std::abs (target - hoseLevel) < 0.001f)
        hoseLevel = target;
    if (target == 0.0f && hoseLevel < 0.02f)
        hoseLevel = 0.0f;
    if ((std::abs (hoseLevel - hoseLevelPainted) > 0.03f && halfTick) || fellToZero (hoseLevel, hoseLevelPainted))
    {
        hoseLevelPainted = hoseLevel;
        repaintDesign (places.hose.getUnion (places.puff).expanded (1.0f));
    }
}

void VuskEditor::stepRegions (const FaceTick& tick)
{
    // The two shared regions: the whole room, else the drummer with the kit.
    if (tick.roomDirty)
    {
        repaintDesign (places.room);
    }
    else if (tick.clownDirty)
    {
        auto u = places.clown.getUnion (places.kitArea);
        if (roomTo > 2 || roomFrom > 2)
            u = u.getUnion (places.lip50).getUnion (places.lip75).getUnion (places.lip100);
        repaintDesign (u.getUnion (u.transformedBy (bounceTransform (squashPainted))).expanded (2.0f));
    }
}

void VuskEditor::repaintDesign (juce::Rectangle<float> designRect)
{
    if (! (designRect.getWidth() > 0.0f && designRect.getHeight() > 0.0f) || ! onScreen)
        return;

    // A diagnostic count that lives as long as the editor: it stops at its largest value rather than wrap.
    if (repaintCount < INT_MAX)
        ++repaintCount;

    const auto area = designRect.transformedBy (designToScreen())
                          .getSmallestIntegerContainer()
                          .expanded (2)
                          .getIntersection (getDesignArea());
    if (repaintLog.size() < repaintLogCap)
        repaintLog.push_back (area);
    repaint (area);
}

juce::Rectangle<int> VuskEditor::getClownArea() const
{
    return places.clown.getUnion (places.kitArea)
        .transformedBy (designToScreen())
        .getSmallestIntegerContainer()
        .getIntersection (getDesignArea());
}

void VuskEditor::stressForTool()
{
    animTimer.stopTimer();
    if (! hasFace())
        return;

    roomBlend = 0.5f;
    roomTo = 4;
    roomFrom = 3;
    updateMask (roomNoise, roomMaskTo, &roomMaskFrom, 0.5f);
    updateMask (headNoise, headMaskTo, &headMaskFrom, 0.5f);
    pose = 0;
    legRaisePainted = 0.5f;
    cymbalStatePainted = 1;
    blinking = true;
    kickBoomPainted = 1.0f;
    rippleAgePainted = 0.3f;
    tomLiftPainted = 1.0f;
    flashLevelPainted = 1.0f;
    squashPainted = 1.0f;
    springPosPainted = 1.0f;
    micShakePainted = 1.0f;
    sweatAgePainted = 0.3f;
    lampGlowPainted = 1.0f;
    hoseLevelPainted = 1.0f;
}
