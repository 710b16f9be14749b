// K-weighting, the eleven shadow models and their energy measurement.
#include "ReferenceEngine.h"
#include "ReferenceEngineMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vusk_reference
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

Engine::ShadowBank::ShadowBank()
{
    for (auto* field :
         { ratio, threshold, limiterThreshold, inputGain, outputScale, driveGain, kneeWidth, limiterKneeWidth })
        std::fill (field, field + lanes, 1.0);
    for (auto* field : { attack00, attack01, attack10, attack11, release00, release01, release10, release11, w0, w1,
                         cap1, cap2, limiterState, lastOut, energyFast, energySlow, correctionDb })
        std::fill (field, field + lanes, 0.0);
}

void Engine::setUpShadows()
{
    const double h = samplePeriod;
    const double a = h / 2.0;
    const double p = -a * couplingConductance / cap2Farads;
    const double q = -a * couplingConductance / cap1Farads;
    auto& s = shadows;

    for (int lane = 0; lane < ShadowBank::lanes; ++lane)
    {
        const int j = std::min (lane, ShadowBank::models - 1);
        const auto law = KnobLaw::at (matchKnob[j]);
        s.ratio[lane] = law.ratio;
        s.threshold[lane] = law.threshold;
        s.limiterThreshold[lane] = law.limiterThreshold;
        s.driveGain[lane] = law.driveGain;
        s.inputGain[lane] = law.driveGain * trimGain;
        s.outputScale[lane] = s.inputGain[lane] * restGainFactor;
        s.kneeWidth[lane] = kneeFactor * law.threshold;
        s.limiterKneeWidth[lane] = kneeFactor * law.limiterThreshold;

        const double gJ = 1.0 / law.attackResistor, gM = 1.0 / law.releaseResistor;
        const double nAttack = -a * (gJ + gM + couplingConductance) / cap1Farads;
        const double nRelease = -a * (gM + couplingConductance) / cap1Farads;
        const double detAttack = (1.0 - nAttack) * (1.0 - p) - p * q;
        const double detRelease = (1.0 - nRelease) * (1.0 - p) - p * q;

        s.attack00[lane] = ((1.0 + nAttack) * (1.0 - p) + p * q) / detAttack;
        s.attack01[lane] = -2.0 * q / detAttack;
        s.attack10[lane] = -2.0 * p / detAttack;
        s.attack11[lane] = ((1.0 - nAttack) * (1.0 + p) + p * q) / detAttack;
        s.release00[lane] = ((1.0 + nRelease) * (1.0 - p) + p * q) / detRelease;
        s.release01[lane] = -2.0 * q / detRelease;
        s.release10[lane] = -2.0 * p / detRelease;
        s.release11[lane] = ((1.0 - nRelease) * (1.0 + p) + p * q) / detRelease;
        s.w0[lane] = h / (law.attackResistor * cap1Farads) * (1.0 - p) / detAttack;
        s.w1[lane] = -h / (law.attackResistor * cap1Farads) * p / detAttack;
    }
}

namespace
{
inline std::uint64_t bitsOf (double v)
{
    std::uint64_t b;
    std::memcpy (&b, &v, sizeof b);
    return b;
}

inline double fromBits (std::uint64_t b)
{
    double v;
    std::memcpy (&v, &b, sizeof v);
    return v;
}

constexpr double twoTo52 = 4503599627370496.0;

// z^1.062 from the bits of z and two polynomials. Written without branches or library calls
// (floor and ldexp are done on the bits) so that the shadow loop runs as vector code; over the
// range it is used in it gives exactly what floor and ldexp would.
inline double fastPowLane (double z)
{
    const std::uint64_t bits = bitsOf (z);
    // The exponent field read as a double: the integer rides in a mantissa scaled by 2^52.
    double e = fromBits (((bits >> 52) & 0x7ffULL) | bitsOf (twoTo52)) - twoTo52 - 1023.0;
    double m = fromBits ((bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL);
    const bool halve = m > 1.4142135623730951;
    m = halve ? m * 0.5 : m;
    e = halve ? e + 1.0 : e;

    const double r = (m - 1.0) / (m + 1.0), q = r * r;
    const double log2z =
        e
        + r
              * (2.8853900817779268
                 + q
                       * (0.9617966939259756
                          + q * (0.5770780163555854 + q * (0.4121985831111324 + q * 0.3205988979753252))));
    const double g = 1.062 * log2z;
    const double gc = g < -1000.0 ? -1000.0 : (g > 1000.0 ? 1000.0 : g);

    const double rounded = (gc + 1.5 * twoTo52) - 1.5 * twoTo52;
    const double i = rounded > gc ? rounded - 1.0 : rounded;
    const double f = gc - i;
    const double p =
        1.0
        + f
              * (0.6931471805599453
                 + f
                       * (0.2402265069591007
                          + f
                                * (0.0555041086648216
                                   + f
                                         * (0.0096181291076285
                                            + f
                                                  * (0.0013333558146428
                                                     + f
                                                           * (0.0001540353039338
                                                              + f * (1.5252733804e-05 + f * 1.321548679e-06)))))));
    const double scale = fromBits (bitsOf (i + 1023.0 + twoTo52) << 52);
    return g < -1000.0 ? 0.0 : (g > 1000.0 ? 1.0715086071862673e301 : p * scale);
}

inline double flushLane (double v)
{
    return std::fabs (v) < flushLimit ? 0.0 : v;
}

inline double kneeLane (double d, double hw)
{
    const double inside = (d + hw) * (d + hw) / (4.0 * hw);
    return d <= -hw ? 0.0 : (d >= hw ? d : inside);
}

struct ShadowStepInputs
{
    double peak, restRatio, squareCoef, limiterKneeGain, limiterAttack, limiterRelease;
};

// One step of every shadow model; fills each lane's output gain.
VUSK_VECTOR_CLONES
void stepShadowBank (Engine::ShadowBank& __restrict s, const ShadowStepInputs& in, double* __restrict gainOut)
{
    const double b = in.peak, rest = in.restRatio, sq = in.squareCoef;
    const double quarterOverSquare = 0.25 / sq;

    for (int j = 0; j < Engine::ShadowBank::lanes; ++j)
    {
        const double x = s.lastOut[j] * 10.0;
        const double u = std::min (s.ratio[j] * kneeLane (x - s.threshold[j], s.kneeWidth[j]), maxDriveVolts);

        // Both network steps are computed and one is kept: a select is cheaper than a branch per lane.
        const double c1 = s.cap1[j], c2 = s.cap2[j];
        const bool conducting = u > c1;
        const double attack1 = s.attack00[j] * c1 + s.attack01[j] * c2 + s.w0[j] * u;
        const double attack2 = s.attack10[j] * c1 + s.attack11[j] * c2 + s.w1[j] * u;
        const double release1 = s.release00[j] * c1 + s.release01[j] * c2;
        const double release2 = s.release10[j] * c1 + s.release11[j] * c2;
        s.cap1[j] = flushLane (conducting ? attack1 : release1);
        s.cap2[j] = flushLane (conducting ? attack2 : release2);

        const double t =
            std::min (in.limiterKneeGain * kneeLane (x - s.limiterThreshold[j], s.limiterKneeWidth[j]), maxDriveVolts);
        const double limiter = s.limiterState[j];
        const double rising = limiter + (t - limiter) * in.limiterAttack;
        const double decaying = flushLane (limiter * in.limiterRelease);
        s.limiterState[j] = t > limiter ? rising : decaying;

        const double vc = s.cap1[j] + s.limiterState[j];
        const double driven = rest * (1.0 + fastPowLane (vc * 1.0438413361169103));
        const double f = vc > 0.0 ? driven : rest;

        // Past the vertex the gain is outputScale (1 - F^2/(4 sq s)), on the curve outputScale 2/(...):
        // one division serves whichever applies.
        const double sIn = s.inputGain[j] * b;
        const double fSquaredTerm = f * f * quarterOverSquare;
        const double fPlus1 = f + 1.0;
        const bool pastVertex = sIn > f / (2.0 * sq) + fSquaredTerm;
        const double curve = fPlus1 + std::sqrt (fPlus1 * fPlus1 - 4.0 * sq * sIn);
        const double quotient = (pastVertex ? fSquaredTerm : 2.0) / (pastVertex ? sIn : curve);
        const double gain = s.outputScale[j] * (pastVertex ? 1.0 - quotient : quotient);
        gainOut[j] = gain;
        s.lastOut[j] = b * gain;
    }
}
} // namespace

double Engine::fastPow1062 (double z)
{
    return fastPowLane (z);
}

void Engine::runShadows (const float* const* channels, int n, int sampleIndex, double inputPeak)
{
    double energy = 0.0;
    for (int c = 0; c < n; ++c)
    {
        const double x = cleanInput (channels[c][sampleIndex], inputClip);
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
    alignas (64) double gain[ShadowBank::lanes];
    stepShadowBank (shadows, { b, restRatio, squareCoef, limiterKneeGain, shadowLimiterAttack, shadowLimiterRelease },
                    gain);

    if (gateOpen)
        for (int j = 0; j < ShadowBank::lanes; ++j)
        {
            shadows.energyFast[j] += (energy * gain[j] * gain[j] - shadows.energyFast[j]) * st0;
            shadows.energySlow[j] += (shadows.energyFast[j] - shadows.energySlow[j]) * st1;
        }

    if (gateOpen)
    {
        inputEnergy[0] += (energy - inputEnergy[0]) * st0;
        inputEnergy[1] += (inputEnergy[0] - inputEnergy[1]) * st1;
        if (energyTime < 8.0)
            energyTime = std::min (energyTime + 0.5 * samplePeriod, 8.0);
    }
}

} // namespace vusk_reference
