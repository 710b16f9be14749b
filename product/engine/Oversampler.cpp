#include "Oversampler.h"
#include "EngineMath.h"

#include <cstdint>

namespace vusk
{

const double Oversampler::stage1Coefs[8] = { 0.04063346092419326, 0.1505051290226746, 0.3007570559918741,
                                             0.4607745049614506,  0.6095243148961883, 0.7385038411188573,
                                             0.8492238103920661,  0.9497427837050002 };
const double Oversampler::stage2Coefs[4] = { 0.07986642623635744, 0.28382934487410966, 0.5453236510711317,
                                             0.8344118914807366 };

namespace
{
using Lanes = Oversampler::Lanes;
using LaneBits = std::int64_t __attribute__ ((vector_size (32)));

// Branch A of a half-band takes the even coefficients, branch B the odd ones.
template <int Sections>
void setUp (Oversampler::AllpassLanes<Sections>& group, const double* table)
{
    for (int s = 0; s < Sections; ++s)
    {
        group.in[s] = group.out[s] = Lanes {};
        group.coef[s] = Lanes { table[2 * s], table[2 * s + 1], table[2 * s], table[2 * s + 1] };
    }
}

// w = (v - out) c + in per lane; the memories take v and w flushed below 1e-30, the unflushed w goes on.
template <int Sections>
inline Lanes run (Oversampler::AllpassLanes<Sections>& g, Lanes v)
{
    for (int s = 0; s < Sections; ++s)
    {
        const Lanes w = (v - g.out[s]) * g.coef[s] + g.in[s];
        const LaneBits magnitude = (LaneBits) w & 0x7fffffffffffffffLL;
        const LaneBits tiny = (Lanes) magnitude < flushLimit;
        g.in[s] = v;
        g.out[s] = (Lanes) ((LaneBits) w & ~tiny);
        v = w;
    }
    return v;
}
} // namespace

void Oversampler::clear()
{
    setUp (upStage1, stage1Coefs);
    setUp (downStage1, stage1Coefs);
    for (int c = 0; c < 2; ++c)
    {
        setUp (upStage2[c], stage2Coefs);
        setUp (downStage2[c], stage2Coefs);
        delayedStage2[c][0] = delayedStage2[c][1] = 0.0;
        delayedStage1[c] = 0.0;
    }
}

VUSK_VECTOR_CLONES
void Oversampler::up (const double v[2], double sub[2][4])
{
    // Both branches of each interpolator see the value at once: no delay on the way up.
    const Lanes first = run (upStage1, Lanes { v[0], v[0], v[1], v[1] });
    for (int c = 0; c < 2; ++c)
    {
        const Lanes second =
            run (upStage2[c], Lanes { first[2 * c], first[2 * c], first[2 * c + 1], first[2 * c + 1] });
        for (int k = 0; k < 4; ++k)
            sub[c][k] = second[k];
    }
}

VUSK_VECTOR_CLONES
void Oversampler::down (const double sub[2][4], double y[2])
{
    // Branch B of each decimator works on the second value of the previous pair.
    double pq[2][2];
    for (int c = 0; c < 2; ++c)
    {
        const Lanes second =
            run (downStage2[c], Lanes { sub[c][0], delayedStage2[c][0], sub[c][2], delayedStage2[c][1] });
        delayedStage2[c][0] = sub[c][1];
        delayedStage2[c][1] = sub[c][3];
        pq[c][0] = 0.5 * (second[0] + second[1]);
        pq[c][1] = 0.5 * (second[2] + second[3]);
    }

    const Lanes first = run (downStage1, Lanes { pq[0][0], delayedStage1[0], pq[1][0], delayedStage1[1] });
    for (int c = 0; c < 2; ++c)
    {
        delayedStage1[c] = pq[c][1];
        y[c] = 0.5 * (first[2 * c] + first[2 * c + 1]);
    }
}

} // namespace vusk
