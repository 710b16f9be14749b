#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace vusk
{

// z^1.062 for the control law of the main circuit, the same as the library's pow up to rounding (over the
// range the control voltage reaches it differs from glibc's pow in about one case in a thousand, by one
// ulp) at about half its latency, which the circuit step waits for four times per input sample.
//
// With z = 2^e m and m = r (1 + t), r the centre of m's 1/256 slice: z^1.062 = 2^(1.062 e) r^1.062 (1 + t)^1.062.
// Both tables hold their powers as a double plus a correction, and their heads are multiplied exactly
// (Dekker), so the one rounding that counts is the final addition. Outside the tables' exponents (z below
// 2^-24 or from 2^8 on, where F hardly differs from restRatio or which the circuit never reaches) the
// library's pow is used.
class ControlLawPower
{
public:
    static constexpr int minExponent = -24, maxExponent = 7, sliceBits = 8, slices = 1 << sliceBits;

    ControlLawPower();

    double operator() (double z) const
    {
        std::uint64_t bits;
        std::memcpy (&bits, &z, sizeof bits);
        const int e = (int) ((bits >> 52) & 0x7ff) - 1023;
        if (e < minExponent || e > maxExponent)
            return std::pow (z, 1.062);

        const auto& slice = sliceTable[(bits >> (52 - sliceBits)) & (slices - 1)];
        const auto& scale = exponentTable[e - minExponent];
        const std::uint64_t mantissaBits = (bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL;
        double m;
        std::memcpy (&m, &mantissaBits, sizeof m);

        // m - centre is exact; |t| < 2^-9.
        const double t = (m - slice.centre) * slice.inverse;
        const double t2 = t * t;
        const double rest = t * (c1 + c2 * t) + t2 * t * (c3 + c4 * t + c5 * t2); // (1 + t)^1.062 - 1

        const double head = scale.head * slice.power.head;
        const double headError = ((scale.headHigh * slice.power.headHigh - head) + scale.headHigh * slice.power.headLow
                                  + scale.headLow * slice.power.headHigh)
                                 + scale.headLow * slice.power.headLow;
        const double tail = headError + scale.head * slice.power.tail + scale.tail * slice.power.head;
        return head + (head * rest + tail);
    }

private:
    // Binomial series of (1 + t)^a - 1, a = 1.062 as the double the library's pow is given.
    static constexpr double a = 1.062;
    static constexpr double c1 = a, c2 = c1 * (a - 1.0) / 2.0, c3 = c2 * (a - 2.0) / 3.0, c4 = c3 * (a - 3.0) / 4.0,
                            c5 = c4 * (a - 4.0) / 5.0;

    // A power as head + tail; the head also split into two 26-bit halves for the exact product.
    struct Power
    {
        double head, headHigh, headLow, tail;
    };
    struct Slice
    {
        double centre, inverse;
        Power power;
    };

    Slice sliceTable[slices];
    Power exponentTable[maxExponent - minExponent + 1];
};

// Built once when the library loads.
extern const ControlLawPower controlLawPower;

} // namespace vusk
