#include "ControlLawPower.h"

namespace vusk
{

namespace
{
// x^a in long double, a the double 1.062: its 64-bit mantissa leaves the double head and tail
// far more exact than anything the step adds.
long double power (long double x)
{
    return std::exp ((long double) 1.062 * std::log (x));
}
} // namespace

ControlLawPower::ControlLawPower()
{
    auto store = [] (long double v, Power& p)
    {
        p.head = (double) v;
        p.tail = (double) (v - p.head);
        const double c = 134217729.0 * p.head; // 2^27 + 1: Veltkamp's split
        p.headHigh = c - (c - p.head);
        p.headLow = p.head - p.headHigh;
    };

    for (int i = 0; i < slices; ++i)
    {
        const long double centre = 1.0L + ((long double) i + 0.5L) / slices;
        auto& s = sliceTable[i];
        s.centre = (double) centre; // exact: few bits
        s.inverse = (double) (1.0L / centre);
        store (power (centre), s.power);
    }
    for (int e = minExponent; e <= maxExponent; ++e)
        store (power (std::ldexp (1.0L, e)), exponentTable[e - minExponent]);
}

const ControlLawPower controlLawPower;

} // namespace vusk
