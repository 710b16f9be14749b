// The per-sample frame: oversampling, the circuit model and the DC blocker.
#include "VuskEngine.h"
#include "EngineMath.h"

#include <algorithm>
#include <cmath>

namespace vusk
{

void Engine::HalfBand::clear (const double* table, int numCoefs)
{
    *this = HalfBand {};
    coefs = table;
    sectionsPerBranch = numCoefs / 2;
}

namespace
{
    // First-order allpass (c + z^-1) / (1 + c z^-1): passes the unflushed value on.
    inline double allpass (double v, double c, double& in, double& out)
    {
        const double w = (v - out) * c + in;
        in = v;
        out = flushed (w);
        return w;
    }
}

void Engine::HalfBand::interpolate (double v, double& first, double& second)
{
    double a = v, b = v;
    for (int s = 0; s < sectionsPerBranch; ++s)
    {
        a = allpass (a, coefs[2 * s], aIn[s], aOut[s]);
        b = allpass (b, coefs[2 * s + 1], bIn[s], bOut[s]);
    }
    first = a;
    second = b;
}

double Engine::HalfBand::decimate (double p, double q)
{
    double a = p, b = delayed;
    for (int s = 0; s < sectionsPerBranch; ++s)
    {
        a = allpass (a, coefs[2 * s], aIn[s], aOut[s]);
        b = allpass (b, coefs[2 * s + 1], bIn[s], bOut[s]);
    }
    delayed = q;
    return 0.5 * (a + b);
}

void Engine::ChannelFilters::clear()
{
    upStage1.clear (stage1Coefs, 8);
    downStage1.clear (stage1Coefs, 8);
    upStage2A.clear (stage2Coefs, 4);
    upStage2B.clear (stage2Coefs, 4);
    downStage2A.clear (stage2Coefs, 4);
    downStage2B.clear (stage2Coefs, 4);
    dcIn = dcOut = 0.0;
}

double Engine::circuitStep (double& left, double& right, int n)
{
    double x = lastOut[0];
    if (n > 1)
        x = std::max (x, lastOut[1]);
    x = x / 0.1;

    const double drive = std::min (ratio * softKnee (x - threshold, kneeFactor * threshold), maxDriveVolts);
    const double target = std::min (limiterKneeGain * softKnee (x - limiterThreshold, kneeFactor * limiterThreshold),
                                    maxDriveVolts);

    const auto& t = network[cap1 < drive ? 0 : 1];
    const double r1 = t.onePlusN * cap1 - t.q * cap2 + t.chargeScale * drive;
    const double r2 = -t.p * cap1 + t.onePlusP * cap2;
    cap1 = flushed ((t.oneMinusP * r1 - t.q * r2) / t.det);
    cap2 = flushed ((t.oneMinusN * r2 - t.p * r1) / t.det);

    if (target > limiterState)
        limiterState = limiterState + (target - limiterState) * limiterAttack;
    else
        limiterState = flushed (limiterState * limiterRelease);

    const double vc = cap1 + limiterState;
    const double f = vc > 0.0 ? restRatio * (1.0 + std::pow (vc / 0.958, 1.062)) : restRatio;

    // Gain law: s = (F + 1) y - squareCoef y^2 on the branch through 0, slope 1 past the vertex.
    const double fPlus1 = f + 1.0;
    const double vertexS = f / (2.0 * squareCoef) + f * f / (4.0 * squareCoef);
    const double vertexShift = f * f / (4.0 * squareCoef);
    auto gainLaw = [&] (double s)
    {
        const double y = s > vertexS ? s - vertexShift
                                     : 2.0 * s / (fPlus1 + std::sqrt (fPlus1 * fPlus1 - 4.0 * squareCoef * s));
        return y * (1.0 + restRatio);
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

    float blockMax = 0.0f;
    for (int i = 0; i < numSamples; ++i)
    {
        learnerStep (channels, n, i);

        const bool levelChanged = smoothLevel();
        bool wantMakeup = levelChanged || makeupDirty;
        makeupDirty = false;

        if (rampCounter >= 1)
        {
            const double oldKnob = knobCurrent;
            --rampCounter;
            knobCurrent = rampCounter == 0 ? knobTarget : knobCurrent + knobStep;
            shiftDetectorStates (oldKnob, knobCurrent);
            modelUpdate (knobCurrent);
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

        double sub[2][4];
        double peak = 0.0;
        for (int c = 0; c < n; ++c)
        {
            auto& fl = filters[c];
            const double v = finiteOrZero (channels[c][i]) * inputGain;
            double a, b;
            fl.upStage1.interpolate (v, a, b);
            fl.upStage2A.interpolate (a, sub[c][0], sub[c][1]);
            fl.upStage2B.interpolate (b, sub[c][2], sub[c][3]);
            for (double s : sub[c])
                peak = std::max (peak, std::fabs (s));
        }

        runShadows (channels, n, i, peak / inputGain);

        double f = restRatio;
        for (int s = 0; s < 4; ++s)
            f = circuitStep (sub[0][s], sub[1][s], n);

        for (int c = 0; c < n; ++c)
        {
            auto& fl = filters[c];
            const double p = fl.downStage2A.decimate (sub[c][0], sub[c][1]);
            const double q = fl.downStage2B.decimate (sub[c][2], sub[c][3]);
            const double x = fl.downStage1.decimate (p, q);

            const double y = fl.dcOut * dcCoef + (x - fl.dcIn);
            fl.dcIn = x;
            fl.dcOut = flushed (y);
            channels[c][i] = (float) (y * makeupGain);
        }

        const auto gr = (float) (20.0 * std::log10 ((1.0 + f) / (1.0 + restRatio)));
        if (grOut != nullptr)
            grOut[i] = gr;
        grLastDb = gr;
        blockMax = std::max (blockMax, gr);
    }
    grBlockMaxDb = blockMax;
}

} // namespace vusk
