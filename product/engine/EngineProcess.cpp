// The per-sample frame: oversampling, the circuit model and the DC blocker.
#include "VuskEngine.h"
#include "EngineMath.h"
#include "ControlLawPower.h"

#include <algorithm>
#include <cmath>

namespace vusk
{

double Engine::circuitStep (double& left, double& right, int n)
{
    double x = lastOut[0];
    if (n > 1)
        x = std::max (x, lastOut[1]);
    x = x * 10.0; // the detector sees the output over 0.1

    const auto& c = circuit;
    const double drive = std::min (ratio * kneeBy (x - threshold, c.kneeWidth, c.kneeScale), maxDriveVolts);
    const double target = std::min (
        limiterKneeGain * kneeBy (x - limiterThreshold, c.limiterKneeWidth, c.limiterKneeScale), maxDriveVolts);

    const auto& m = c.network[cap1 < drive ? 0 : 1];
    const double v1 = cap1, v2 = cap2;
    cap1 = flushed (m.m00 * v1 + m.m01 * v2 + m.w0 * drive);
    cap2 = flushed (m.m10 * v1 + m.m11 * v2 + m.w1 * drive);

    if (target > limiterState)
        limiterState = limiterState + (target - limiterState) * limiterAttack;
    else
        limiterState = flushed (limiterState * limiterRelease);

    const double vc = cap1 + limiterState;
    const double f = vc > 0.0 ? restRatio * (1.0 + controlLawPower (vc * (1.0 / 0.958))) : restRatio;

    // Gain law: s = (F + 1) y - squareCoef y^2 on the branch through 0, slope 1 past the vertex.
    const double fPlus1 = f + 1.0;
    const double vertexShift = f * f * c.quarterOverSquare;
    const double vertexS = f * c.halfOverSquare + vertexShift;
    const double fPlus1Squared = fPlus1 * fPlus1;
    auto gainLaw = [&] (double s)
    {
        const double y =
            s > vertexS ? s - vertexShift : 2.0 * s / (fPlus1 + std::sqrt (fPlus1Squared - c.fourSquare * s));
        return y * c.outputScale;
    };

    left = gainLaw (left);
    lastOut[0] = std::fabs (left);
    if (n > 1)
    {
        right = gainLaw (right);
        lastOut[1] = std::fabs (right);
    }
    return f;
}

void Engine::process (float* const* channels, int channelCount, int numSamples, float* grOut)
{
    const int n = std::min (numChannels, channelCount);
    if (channels == nullptr || numSamples < 1 || n < 1 || ! prepared)
        return;

    // Gain reduction rises with F, so without a per-sample output only the block's largest and last F
    // need converting to dB.
    auto reductionDb = [this] (double f) { return (float) (20.0 * std::log10 ((1.0 + f) / (1.0 + restRatio))); };
    float blockMax = 0.0f;
    double largestF = restRatio, lastF = restRatio;
    for (int i = 0; i < numSamples; ++i)
    {
        learnerStep (channels, n, i);

        const bool levelChanged = smoothLevel();
        bool wantMakeup = levelChanged || makeupDirty;
        makeupDirty = false;

        if (rampCounter >= 1)
        {
            // The old knob's segment is the one the last step and the makeup looked up; the new one serves
            // the shift and this sample's makeup update, which also works out the makeup gain.
            const auto from = segmentAt (knobCurrent);
            --rampCounter;
            knobCurrent = rampCounter == 0 ? knobTarget : knobCurrent + knobStep;
            shiftDetectorStates (from, segmentAt (knobCurrent));
            modelUpdate (knobCurrent, false);
            wantMakeup = true;
        }

        if (--correctionCountdown <= 0)
        {
            correctionCountdown = 32;
            correctionUpdate();
            makeupUpdate();
        }
        else if (wantMakeup)
        {
            makeupUpdate();
        }

        const double v[2] = { cleanInput (channels[0][i], inputClip) * inputGain,
                              n > 1 ? cleanInput (channels[1][i], inputClip) * inputGain : 0.0 };
        double sub[2][4];
        oversampler.up (v, sub);
        double peak = 0.0;
        for (int c = 0; c < n; ++c)
            for (double s : sub[c])
                peak = std::max (peak, std::fabs (s));

        runShadows (channels, n, i, peak / inputGain);

        double f = restRatio;
        for (int s = 0; s < 4; ++s)
            f = circuitStep (sub[0][s], sub[1][s], n);

        double down[2];
        oversampler.down (sub, down);
        for (int c = 0; c < n; ++c)
        {
            auto& dc = dcBlockers[c];
            const double y = dc.dcOut * dcCoef + (down[c] - dc.dcIn);
            dc.dcIn = down[c];
            dc.dcOut = flushed (y);
            channels[c][i] = (float) (y * makeupGain);
        }

        lastF = f;
        if (grOut != nullptr)
        {
            grOut[i] = reductionDb (f);
            blockMax = std::max (blockMax, grOut[i]);
        }
        else
        {
            largestF = std::max (largestF, f);
        }
    }
    grLastDb = reductionDb (lastF);
    grBlockMaxDb = grOut != nullptr ? blockMax : std::max (0.0f, reductionDb (largestF));
}

} // namespace vusk
