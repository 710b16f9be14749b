#pragma once

#include <cmath>
#include <vector>

// Integrated loudness (ITU-R BS.1770-4: K-weighting, 400 ms blocks with 75 % overlap, absolute gate at
// -70 LUFS and relative gate 10 LU below) of a mono or stereo signal.
namespace bench
{
class LoudnessMeter
{
public:
    static double integratedLufs (const std::vector<const std::vector<float>*>& channels, double sampleRate)
    {
        const size_t n = channels[0]->size();
        std::vector<double> weightedPower (n, 0.0);
        for (auto* ch : channels)
        {
            Biquad shelf = Biquad::shelf (sampleRate), highPass = Biquad::highPass (sampleRate);
            for (size_t i = 0; i < n; ++i)
            {
                const double y = highPass.run (shelf.run ((*ch)[i]));
                weightedPower[i] += y * y;
            }
        }

        const auto blockLength = (size_t) std::lround (0.4 * sampleRate);
        const size_t hop = blockLength / 4;
        std::vector<double> blocks;
        for (size_t start = 0; start + blockLength <= n; start += hop)
        {
            double sum = 0.0;
            for (size_t i = start; i < start + blockLength; ++i)
                sum += weightedPower[i];
            blocks.push_back (sum / (double) blockLength);
        }

        auto gatedMean = [&] (double thresholdLufs)
        {
            double sum = 0.0;
            int count = 0;
            for (double z : blocks)
                if (lufs (z) > thresholdLufs)
                {
                    sum += z;
                    ++count;
                }
            return count > 0 ? sum / count : 0.0;
        };
        const double relativeGate = lufs (gatedMean (-70.0)) - 10.0;
        return lufs (gatedMean (relativeGate));
    }

private:
    static double lufs (double meanSquare) { return -0.691 + 10.0 * std::log10 (meanSquare + 1e-30); }

    struct Biquad
    {
        double b0, b1, b2, a1, a2, s1 = 0.0, s2 = 0.0;

        double run (double x)
        {
            const double y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }

        static Biquad shelf (double fs)
        {
            const double k = std::tan (M_PI * 1681.974450955533 / fs), q = 0.7071752369554196;
            const double vh = 1.5848647011308556, vb = 1.2587209302325617, a0 = 1.0 + k / q + k * k;
            return { (vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                     2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
        }

        static Biquad highPass (double fs)
        {
            const double k = std::tan (M_PI * 38.13547087602444 / fs), q = 0.5003270373238773;
            const double a0 = 1.0 + k / q + k * k;
            return { 1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
        }
    };
};
} // namespace bench
