// The makeup table, the measured corrections and the detector shift on knob moves.
#include "ReferenceEngine.h"
#include "ReferenceEngineMath.h"

#include <algorithm>
#include <cmath>

namespace vusk_reference
{

const double Engine::makeupLevelDb[6] = { -36, -30, -24, -18, -12, -6 };

// One row per part level, 21 knob columns (0, 5, ..., 100) each.
const double Engine::makeupTableDb[6 * 21] = {
    -0.2,   -1.48,  -2.67,  -3.93,  -5.38,  -7.05,  -8.76,  -10.26, -11.21, -12.17, -13.15, -14.12, -15.12, -16.13,
    -17.15, -18.2,  -19.26, -20.33, -21.43, -22.57, -23.72, -0.18,  -1.47,  -2.66,  -3.92,  -5.37,  -7.04,  -8.76,
    -10.25, -11.2,  -12.16, -13.14, -14.11, -15.1,  -16.12, -17.14, -18.19, -19.25, -20.33, -21.43, -22.55, -23.72,
    -0.19,  -1.48,  -2.67,  -3.92,  -5.37,  -7.04,  -8.76,  -10.25, -11.2,  -12.17, -13.13, -14.11, -15.11, -16.12,
    -17.14, -18.19, -19.25, -20.33, -21.43, -22.56, -23.72, -0.19,  -1.48,  -2.67,  -3.93,  -5.38,  -7.04,  -8.76,
    -10.26, -11.22, -12.18, -13.15, -14.12, -15.12, -16.13, -17.15, -18.21, -19.26, -20.34, -21.44, -22.57, -23.72,
    -0.26,  -1.54,  -2.73,  -3.98,  -5.42,  -7.09,  -8.8,   -10.29, -11.25, -12.21, -13.17, -14.15, -15.13, -16.14,
    -17.16, -18.2,  -19.26, -20.33, -21.42, -22.56, -23.72, 4.19,   2.9,    1.71,   0.65,   -0.57,  -2.03,  -3.61,
    -5.02,  -5.97,  -6.93,  -7.94,  -8.98,  -10.06, -11.18, -12.34, -13.53, -14.72, -15.98, -17.23, -18.45, -19.64,
};

namespace
{
constexpr double maxCorrectionDb = 12.0;

// Segment between two neighbouring shadows for a knob: shadows j and j + 1, and the fraction between them.
inline void shadowSegment (double knob, int& j, double& fraction)
{
    if (! (knob > 0.0))
    {
        j = 0;
        fraction = 0.0;
        return;
    }
    if (knob >= 100.0)
    {
        j = 9;
        fraction = 1.0;
        return;
    }
    j = std::clamp ((int) std::ceil (knob / 10.0) - 1, 0, 9);
    fraction = (knob - 10.0 * j) / 10.0;
}
} // namespace

double Engine::tableMakeupDb (double knob, double levelDb)
{
    int i = 0;
    double f = 0.0;
    if (knob >= 100.0)
    {
        i = 19;
        f = 1.0;
    }
    else if (knob > 0.0)
    {
        const double c = knob / 5.0;
        i = std::min ((int) c, 19);
        f = c - i;
    }

    const double level = std::clamp (levelDb, -36.0, -6.0);
    const int r = std::min ((int) ((level + 36.0) / 6.0), 4);
    const double g = (level - makeupLevelDb[r]) / 6.0;

    const double* lo = makeupTableDb + 21 * r;
    const double* hi = lo + 21;
    return (1.0 - g) * ((1.0 - f) * lo[i] + f * lo[i + 1]) + g * ((1.0 - f) * hi[i] + f * hi[i + 1]);
}

void Engine::correctionUpdate()
{
    const double inputSlow = inputEnergy[1];
    for (int j = 0; j < ShadowBank::models; ++j)
    {
        if (inputSlow > 1e-30 && shadows.energySlow[j] > 1e-30)
            shadows.correctionDb[j] = 10.0 * std::log10 (inputSlow / shadows.energySlow[j])
                                      - (tableMakeupDb (matchKnob[j], smoothedLevelDb) - trimDb);
        else
            shadows.correctionDb[j] = 0.0;
    }
}

void Engine::makeupUpdate()
{
    makeupDirty = false;
    const double k = std::clamp (knobCurrent, 0.0, 100.0);
    const double base = tableMakeupDb (k, smoothedLevelDb) - trimDb;

    int j;
    double fraction;
    shadowSegment (k, j, fraction);
    const double c0 = shadows.correctionDb[j], c1 = shadows.correctionDb[j + 1];
    const double corr = std::clamp (c0 + fraction * (c1 - c0), -maxCorrectionDb, maxCorrectionDb);

    const double newDb = base + corr;
    if (newDb != makeupDb)
    {
        makeupDb = newDb;
        makeupGain = std::pow (10.0, makeupDb / 20.0);
    }
}

void Engine::shiftDetectorStates (double fromKnob, double toKnob)
{
    auto interpolated = [] (double knob, const double* field)
    {
        int j;
        double fraction;
        shadowSegment (knob, j, fraction);
        const double a = field[j], b = field[j + 1];
        return a + fraction * (b - a);
    };

    auto shift = [&] (double& state, const double* field)
    {
        state += interpolated (toKnob, field) - interpolated (fromKnob, field);
        if (! (state > 0.0))
            state = 0.0;
    };

    shift (cap1, shadows.cap1);
    shift (cap2, shadows.cap2);
    shift (limiterState, shadows.limiterState);
}

} // namespace vusk_reference
