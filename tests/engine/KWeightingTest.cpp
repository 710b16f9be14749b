// The loudness weighting the makeup measures with, held to the published BS.1770 curve: its two 48 kHz
// biquads as the recommendation prints them.
#include "EngineTestSignals.h"

#include <gtest/gtest.h>

#include <complex>
#include <cmath>

using vusk::Engine;

namespace
{
struct Biquad
{
    double b0, b1, b2, a1, a2;

    double gainDb (double frequency, double sampleRate) const
    {
        const auto z1 = std::polar (1.0, -2.0 * M_PI * frequency / sampleRate), z2 = z1 * z1;
        return 20.0 * std::log10 (std::abs ((b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2)));
    }
};

// ITU-R BS.1770-4, the pre-filter (a high shelf of about +4 dB) and the RLB high-pass at 48 kHz.
constexpr Biquad publishedShelf { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                                  0.73248077421585 };
constexpr Biquad publishedHighPass { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };

double publishedDb (double frequency)
{
    return publishedShelf.gainDb (frequency, 48000.0) + publishedHighPass.gainDb (frequency, 48000.0);
}

// The K-weighted power the engine measures for a sine, relative to the sine's own power: the engine's
// gate follows the weighted power with a 50 ms average, whose ripple cancels over whole periods.
double measuredWeightingDb (double frequency, double sampleRate)
{
    Engine e;
    testsignals::prepareEngine (e, sampleRate, 1, 0.0);
    const double amplitude = 0.1;
    const int settle = (int) sampleRate, measure = (int) (sampleRate / 2.0);
    auto x = testsignals::sine (settle + measure, amplitude, frequency, sampleRate);
    testsignals::runMono (e, std::vector<float> (x.begin(), x.begin() + settle));

    double sum = 0.0;
    for (int i = settle; i < settle + measure; ++i)
    {
        float* ch[1] = { x.data() + i };
        e.process (ch, 1, 1, nullptr);
        sum += e.gatePower;
    }
    // The sine's power as it went in (float samples), over the same whole periods.
    const auto clean = testsignals::sine (settle + measure, amplitude, frequency, sampleRate);
    return 10.0 * std::log10 (sum / measure) - testsignals::powerDb (clean, (size_t) settle);
}
} // namespace

TEST (KWeighting, MatchesThePublishedCurve)
{
    // Frequencies with a whole number of periods in half a second at every rate below.
    const double frequencies[] = { 20.0, 40.0, 100.0, 500.0, 1000.0, 1682.0, 4000.0, 10000.0, 16000.0 };

    // The figures the recommendation is known by, so that a slip in the coefficients above shows: the
    // high-pass is 6 dB down at 38 Hz, 997 Hz reads +0.691 dB (the offset of the loudness formula) and
    // the shelf tops out 4 dB up.
    EXPECT_NEAR (publishedDb (38.0), -6.0, 0.01);
    EXPECT_NEAR (publishedDb (997.0), 0.691, 0.001);
    EXPECT_NEAR (publishedDb (16000.0), 4.04, 0.01);

    for (double f : frequencies)
        EXPECT_NEAR (measuredWeightingDb (f, 48000.0), publishedDb (f), 0.01) << f << " Hz at 48 kHz";

    // Other rates recompute the filters for themselves; up to the bilinear warp near their Nyquist the
    // curve stays the published one.
    for (double rate : { 44100.0, 96000.0 })
        for (double f : frequencies)
            if (f <= 10000.0)
            {
                EXPECT_NEAR (measuredWeightingDb (f, rate), publishedDb (f), 0.05) << f << " Hz at " << rate << " Hz";
            }
}
