#include "Oversampler.h"
#include "EngineMath.h"

namespace vusk
{

const double Oversampler::stage1Coefs[8] = { 0.04063346092419326, 0.1505051290226746, 0.3007570559918741,
                                             0.4607745049614506,  0.6095243148961883, 0.7385038411188573,
                                             0.8492238103920661,  0.9497427837050002 };
const double Oversampler::stage2Coefs[4] = { 0.07986642623635744, 0.28382934487410966, 0.5453236510711317,
                                             0.8344118914807366 };

namespace
{
    // Branch A of a half-band takes the even coefficients, branch B the odd ones; lanes alternate A, B.
    template <int Sections, int Lanes>
    void setUp (Oversampler::AllpassLanes<Sections, Lanes>& group, const double* table)
    {
        for (int s = 0; s < Sections; ++s)
            for (int l = 0; l < Lanes; ++l)
            {
                group.in[s][l] = group.out[s][l] = 0.0;
                group.coef[s][l] = table[2 * s + (l & 1)];
            }
    }

    // w = (v - out) c + in; the memories take v and the flushed w, the unflushed w goes on.
    template <int Sections, int Lanes>
    inline void run (Oversampler::AllpassLanes<Sections, Lanes>& g, double (&v)[Lanes])
    {
        for (int s = 0; s < Sections; ++s)
            for (int l = 0; l < Lanes; ++l)
            {
                const double w = (v[l] - g.out[s][l]) * g.coef[s][l] + g.in[s][l];
                g.in[s][l] = v[l];
                g.out[s][l] = std::fabs (w) < flushLimit ? 0.0 : w;
                v[l] = w;
            }
    }
}

void Oversampler::clear()
{
    setUp (upStage1, stage1Coefs);
    setUp (downStage1, stage1Coefs);
    setUp (upStage2, stage2Coefs);
    setUp (downStage2, stage2Coefs);
    for (auto& ch : delayedStage2)
        ch[0] = ch[1] = 0.0;
    delayedStage1[0] = delayedStage1[1] = 0.0;
}

__attribute__ ((target_clones ("avx2", "default")))
void Oversampler::up (const double v[2], double sub[2][4])
{
    // Both branches of each interpolator see the value at once: no delay on the way up.
    double first[4] = { v[0], v[0], v[1], v[1] };
    run (upStage1, first);
    double second[8] = { first[0], first[0], first[1], first[1], first[2], first[2], first[3], first[3] };
    run (upStage2, second);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 4; ++k)
            sub[c][k] = second[4 * c + k];
}

__attribute__ ((target_clones ("avx2", "default")))
void Oversampler::down (const double sub[2][4], double y[2])
{
    // Branch B of each decimator works on the second value of the previous pair.
    double second[8];
    for (int c = 0; c < 2; ++c)
    {
        second[4 * c + 0] = sub[c][0];
        second[4 * c + 1] = delayedStage2[c][0];
        second[4 * c + 2] = sub[c][2];
        second[4 * c + 3] = delayedStage2[c][1];
        delayedStage2[c][0] = sub[c][1];
        delayedStage2[c][1] = sub[c][3];
    }
    run (downStage2, second);

    double first[4];
    for (int c = 0; c < 2; ++c)
    {
        const double p = 0.5 * (second[4 * c + 0] + second[4 * c + 1]);
        const double q = 0.5 * (second[4 * c + 2] + second[4 * c + 3]);
        first[2 * c + 0] = p;
        first[2 * c + 1] = delayedStage1[c];
        delayedStage1[c] = q;
    }
    run (downStage1, first);
    for (int c = 0; c < 2; ++c)
        y[c] = 0.5 * (first[2 * c] + first[2 * c + 1]);
}

} // namespace vusk
