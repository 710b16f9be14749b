// K-weighting, the eleven shadow models and their energy measurement.
#include "VuskEngine.h"
#include "EngineMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vusk
{

const double Engine::matchKnob[11] = { 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100 };

void Engine::setUpKWeighting()
{
    const double fs = sampleRate;
    {
        const double k = std::tan (5284.078578647628 / fs);
        const double q = 0.7071752369554196, vh = 1.5848647011308556, vb = 1.2587209302325617;
        const double a0 = 1.0 + k / q + k * k;
        kShelf[0] = (vh + vb * k / q + k * k) / a0;
        kShelf[1] = 2.0 * (k * k - vh) / a0;
        kShelf[2] = (vh - vb * k / q + k * k) / a0;
        kShelf[3] = 2.0 * (k * k - 1.0) / a0;
        kShelf[4] = (1.0 - k / q + k * k) / a0;
    }
    {
        const double k = std::tan (119.8061151453059 / fs);
        const double q = 0.5003270373238773;
        const double a0 = 1.0 + k / q + k * k;
        kHighPass[0] = 1.0;
        kHighPass[1] = -2.0;
        kHighPass[2] = 1.0;
        kHighPass[3] = 2.0 * (k * k - 1.0) / a0;
        kHighPass[4] = (1.0 - k / q + k * k) / a0;
    }
}

void Engine::setUpShadows()
{
    const double h = samplePeriod;
    const double a = h / 2.0;
    const double p = -a * couplingConductance / cap2Farads;
    const double q = -a * couplingConductance / cap1Farads;

    for (int j = 0; j < 11; ++j)
    {
        auto& s = shadows[j];
        const auto law = KnobLaw::at (matchKnob[j]);
        s.ratio = law.ratio;
        s.threshold = law.threshold;
        s.limiterThreshold = law.limiterThreshold;
        s.driveGain = law.driveGain;
        s.inputGain = law.driveGain * trimGain;
        s.outputScale = s.inputGain * restGainFactor;
        s.kneeWidth = kneeFactor * s.threshold;
        s.limiterKneeWidth = kneeFactor * s.limiterThreshold;

        const double gJ = 1.0 / law.attackResistor, gM = 1.0 / law.releaseResistor;
        for (int conducting = 0; conducting < 2; ++conducting)
        {
            // Index 0 of each pair: attack (diode conducting); 1: release.
            const double n = conducting == 0 ? -a * (gJ + gM + couplingConductance) / cap1Farads
                                             : -a * (gM + couplingConductance) / cap1Farads;
            const double det = (1.0 - n) * (1.0 - p) - p * q;
            s.matrix[0 + conducting] = ((1.0 + n) * (1.0 - p) + p * q) / det;
            s.matrix[2 + conducting] = -2.0 * q / det;
            s.matrix[4 + conducting] = -2.0 * p / det;
            s.matrix[6 + conducting] = ((1.0 - n) * (1.0 + p) + p * q) / det;
            if (conducting == 0)
            {
                s.w0 = h / (law.attackResistor * cap1Farads) * (1.0 - p) / det;
                s.w1 = -h / (law.attackResistor * cap1Farads) * p / det;
            }
        }
    }
}

double Engine::fastPow1062 (double z)
{
    std::uint64_t bits;
    std::memcpy (&bits, &z, sizeof bits);
    int e = (int) ((bits >> 52) & 0x7ff) - 1023;
    bits = (bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL;
    double m;
    std::memcpy (&m, &bits, sizeof m);
    if (m > 1.4142135623730951)
    {
        m /= 2.0;
        e += 1;
    }

    const double r = (m - 1.0) / (m + 1.0), q = r * r;
    const double log2z = e + r * (2.8853900817779268
                                  + q * (0.9617966939259756
                                         + q * (0.5770780163555854 + q * (0.4121985831111324 + q * 0.3205988979753252))));
    const double g = 1.062 * log2z;
    if (g < -1000.0)
        return 0.0;
    if (g > 1000.0)
        return 1.0715086071862673e301;

    const double i = std::fabs (g) >= 4503599627370496.0 ? g : std::floor (g);
    const double f = g - i;
    const double p = 1.0 + f * (0.6931471805599453
                     + f * (0.2402265069591007
                     + f * (0.0555041086648216
                     + f * (0.0096181291076285
                     + f * (0.0013333558146428
                     + f * (0.0001540353039338 + f * (1.5252733804e-05 + f * 1.321548679e-06)))))));
    return std::ldexp (p, (int) i);
}

void Engine::runShadows (const float* const* channels, int n, int sampleIndex, double inputPeak)
{
    double energy = 0.0;
    for (int c = 0; c < n; ++c)
    {
        const double x = finiteOrZero (channels[c][sampleIndex]);
        double* st = kState[c];

        const double y1 = kShelf[0] * x + st[0];
        st[0] = flushed (kShelf[1] * x - kShelf[3] * y1 + st[1]);
        st[1] = flushed (kShelf[2] * x - kShelf[4] * y1);

        const double y2 = kHighPass[0] * y1 + st[2];
        st[2] = flushed (kHighPass[1] * y1 - kHighPass[3] * y2 + st[3]);
        st[3] = flushed (kHighPass[2] * y1 - kHighPass[4] * y2);

        energy += y2 * y2;
    }

    gatePower = flushed (gatePower + (energy / n - gatePower) * gateSmoothing);
    const bool gateOpen = gatePower > gateThreshold;

    double st0, st1;
    if (energyTime < 8.0)
    {
        st0 = samplePeriod / energyTime;
        st1 = samplePeriod / (0.3125 * energyTime);
    }
    else
    {
        st0 = energyStepFinal[0];
        st1 = energyStepFinal[1];
    }

    const double b = std::isfinite (inputPeak) ? inputPeak : 0.0;
    const double quarterOverSquare = 0.25 / squareCoef;

    for (auto& s : shadows)
    {
        const double x = s.lastOut * 10.0;
        const double u = std::min (s.ratio * softKnee (x - s.threshold, s.kneeWidth), maxDriveVolts);

        const double c1 = s.cap1, c2 = s.cap2;
        if (u > c1)
        {
            s.cap1 = flushed (s.matrix[0] * c1 + s.matrix[2] * c2 + s.w0 * u);
            s.cap2 = flushed (s.matrix[4] * c1 + s.matrix[6] * c2 + s.w1 * u);
        }
        else
        {
            s.cap1 = flushed (s.matrix[1] * c1 + s.matrix[3] * c2);
            s.cap2 = flushed (s.matrix[5] * c1 + s.matrix[7] * c2);
        }

        const double t = std::min (limiterKneeGain * softKnee (x - s.limiterThreshold, s.limiterKneeWidth),
                                   maxDriveVolts);
        if (t > s.limiterState)
            s.limiterState += (t - s.limiterState) * shadowLimiterAttack;
        else
            s.limiterState = flushed (s.limiterState * shadowLimiterRelease);

        const double vc = s.cap1 + s.limiterState;
        const double f = vc > 0.0 ? restRatio * (1.0 + fastPow1062 (vc * 1.0438413361169103)) : restRatio;

        const double sIn = s.inputGain * b;
        const double fSquaredTerm = f * f * quarterOverSquare;
        double gain;
        if (sIn > f / (2.0 * squareCoef) + fSquaredTerm)
            gain = s.outputScale * (1.0 - fSquaredTerm / sIn);
        else
            gain = s.outputScale * 2.0 / ((f + 1.0) + std::sqrt ((f + 1.0) * (f + 1.0) - 4.0 * squareCoef * sIn));
        s.lastOut = b * gain;

        if (gateOpen)
        {
            s.energyFast += (energy * gain * gain - s.energyFast) * st0;
            s.energySlow += (s.energyFast - s.energySlow) * st1;
        }
    }

    if (gateOpen)
    {
        inputEnergy[0] += (energy - inputEnergy[0]) * st0;
        inputEnergy[1] += (inputEnergy[0] - inputEnergy[1]) * st1;
        if (energyTime < 8.0)
            energyTime = std::min (energyTime + 0.5 * samplePeriod, 8.0);
    }
}

} // namespace vusk
