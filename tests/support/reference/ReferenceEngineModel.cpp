// Preparation, the one-knob model, the knob ramp and reset.
#include "ReferenceEngine.h"
#include "ReferenceEngineMath.h"

#include <algorithm>
#include <cmath>

namespace vusk_reference
{

KnobLaw KnobLaw::at (double knob)
{
    const double k = std::isfinite (knob) ? std::clamp (knob, 0.0, 100.0) : defaultKnob;
    const double n = 1.5 * k;
    const double p = n / 50.0;

    KnobLaw law;
    double drivePot;
    if (n <= 50.0)
    {
        drivePot = 56000.0 * std::pow (39.285714285714285, p);
        law.attackResistor = 1000.0 * std::pow (0.22, p);
        law.releaseResistor = 27000.0;
    }
    else
    {
        const double over = (n - 50.0) / 50.0;
        drivePot = 2.2e6 * std::pow (4.545454545454546, over);
        law.attackResistor = 220.0;
        law.releaseResistor = 27000.0 * std::pow (0.5555555555555556, over);
    }
    const double driveOffsetDb = std::max (0.12 * n - 7.0, -3.75);

    law.ratio = 1.0 + drivePot / 10000.0;
    law.threshold = std::pow (law.ratio, 0.416);
    law.limiterThreshold = law.threshold * limiterThresholdFactor;
    const double driveDb = 20.0 * std::log10 (law.threshold) + driveOffsetDb;
    law.driveGain = std::pow (10.0, driveDb / 20.0);
    return law;
}

Engine::Engine() = default;

void Engine::prepare (double rate, int channelCount)
{
    // Rates outside what the filters are stable for are clamped; nonsense falls back to 44.1 kHz.
    if (std::isfinite (rate) && rate > 0.0)
    {
        sampleRate = std::clamp (rate, minSampleRate, maxSampleRate);
        subPeriod = 1.0 / (4.0 * sampleRate);
    }
    else
    {
        sampleRate = 44100.0;
        subPeriod = 5.668934240362812e-6;
    }

    restRatio = 0.5848931924611136;
    squareCoef = 0.0502377286301916;
    numChannels = std::clamp (channelCount, 1, 2);

    limiterAttack = 1.0 - std::exp (-subPeriod / 0.00025);
    limiterRelease = std::exp (-4.0 * subPeriod);
    dcCoef = std::exp (-31.41592653589793 / sampleRate);

    rampLength = std::max (1, (int) std::lround (0.05 * sampleRate));
    windowLength = rampLength;
    windowSum = 0.0;
    windowCount = 0;

    levelSmoothing = 1.0 - std::exp (-1.0 / (0.5 * sampleRate));

    samplePeriod = 1.0 / sampleRate;
    shadowLimiterAttack = 1.0 - std::exp (-samplePeriod / 0.00025);
    shadowLimiterRelease = std::exp (-4.0 * samplePeriod);
    energyStepFinal[0] = samplePeriod / 8.0;
    energyStepFinal[1] = samplePeriod / 2.5;

    gateThreshold = 1e-6;
    gateSmoothing = 1.0 - std::exp (-samplePeriod / 0.05);

    setUpKWeighting();
    setUpShadows();
    updateNetworkTerms();
    prepared = true;
}

void Engine::reset()
{
    oversampler.clear();
    dcBlockers[0] = dcBlockers[1] = {};

    cap1 = cap2 = limiterState = 0.0;
    lastOut[0] = lastOut[1] = 0.0;

    knobSet = false;
    rampCounter = 0;
    knobCurrent = knobTarget;

    std::fill (delayRing.begin(), delayRing.end(), 0.0f);
    delayIndex = 0;

    grLastDb = grBlockMaxDb = 0.0f;

    for (int j = 0; j < ShadowBank::lanes; ++j)
        shadows.cap1[j] = shadows.cap2[j] = shadows.limiterState[j] = shadows.lastOut[j] = 0.0;

    gatePower = 0.0;
    for (auto& channel : kState)
        std::fill (std::begin (channel), std::end (channel), 0.0);

    modelUpdate (knobTarget);
    correctionCountdown = 0;
    makeupUpdate();
}

void Engine::setKnob (double knob)
{
    // A damaged saved state can carry a non-finite value: treat it as the default.
    const double k = std::isfinite (knob) ? std::clamp (knob, 0.0, 100.0) : defaultKnob;

    if (! knobSet)
    {
        knobSet = true;
        rampCounter = 0;
        knobCurrent = knobTarget = k;
        modelUpdate (k);
        return;
    }

    if (k != knobTarget)
    {
        rampCounter = rampLength;
        knobTarget = k;
        knobStep = (k - knobCurrent) / rampLength;
    }
}

void Engine::applyRestoredLevel (double levelDb, double seconds)
{
    learnedLevelDb = smoothedLevelDb = levelDb;
    learnedPower = std::pow (10.0, levelDb / 10.0);
    learnedSeconds = seconds;
    modelUpdate (knobCurrent);
}

void Engine::modelUpdate (double knob)
{
    const auto law = KnobLaw::at (knob);
    ratio = law.ratio;
    threshold = law.threshold;
    limiterThreshold = law.limiterThreshold;
    attackConductance = 1.0 / law.attackResistor;
    releaseResistor = law.releaseResistor;
    driveGain = law.driveGain;
    limiterKneeGain = 10001.0;
    updateNetworkTerms();

    applyTrimFromSmoothedLevel();
    inputGain = driveGain * trimGain;

    makeupDb = tableMakeupDb (knob, smoothedLevelDb) - trimDb;
    makeupGain = std::pow (10.0, makeupDb / 20.0);
    makeupDirty = true;
}

void Engine::updateNetworkTerms()
{
    // The same trapezoidal terms the circuit step would compute each sub-sample, cached per knob.
    const double a = 0.5 * subPeriod;
    const double gR = 1.0 / releaseResistor;
    for (int conducting = 0; conducting < 2; ++conducting)
    {
        const double gA = conducting == 0 ? attackConductance : 0.0;
        auto& t = network[conducting];
        const double n = -a * (gR + gA + couplingConductance) / cap1Farads;
        t.q = -a * couplingConductance / cap1Farads;
        t.p = -a * couplingConductance / cap2Farads;
        t.onePlusN = 1.0 + n;
        t.oneMinusN = 1.0 - n;
        t.onePlusP = 1.0 + t.p;
        t.oneMinusP = 1.0 - t.p;
        t.det = t.oneMinusN * t.oneMinusP - t.q * t.p;
        t.chargeScale = subPeriod * gA / cap1Farads;
    }
}

} // namespace vusk_reference
