#include "Oversampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

using vusk::Oversampler;

namespace
{
constexpr double rate = 48000.0, highRate = 4.0 * rate;
// Whole periods of every test frequency (multiples of 10 Hz) in the measured stretch: no window needed.
constexpr int settle = 4800, measured = 4800;

// Amplitude of the component at f in x sampled at fs, by a DFT over the whole of x.
double amplitudeAt (const std::vector<double>& x, double f, double fs)
{
    std::complex<double> sum = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
        sum += x[i] * std::polar (1.0, -2.0 * M_PI * f * (double) i / fs);
    return 2.0 * std::abs (sum) / (double) x.size();
}

double dB (double ratio)
{
    return 20.0 * std::log10 (ratio + 1e-300);
}

// A unit sine at f on channel 0 and its negative on channel 1, up to the high rate and back down:
// channel 0's sub-samples in time order and the values that came back.
struct RoundTrip
{
    std::vector<double> high, back;
    bool otherChannelMirrors = true;
};

RoundTrip roundTrip (double f)
{
    Oversampler os;
    RoundTrip r;
    for (int i = 0; i < settle + measured; ++i)
    {
        const double x = std::sin (2.0 * M_PI * f * i / rate), v[2] = { x, -x };
        double sub[2][4], y[2];
        os.up (v, sub);
        os.down (sub, y);
        if (i < settle)
            continue;
        r.high.insert (r.high.end(), sub[0], sub[0] + 4);
        r.back.push_back (y[0]);
        for (int k = 0; k < 4; ++k)
            r.otherChannelMirrors = r.otherChannelMirrors && sub[1][k] == -sub[0][k];
        r.otherChannelMirrors = r.otherChannelMirrors && y[1] == -y[0];
    }
    return r;
}
} // namespace

TEST (Oversampling, RejectsTheImagesOfTheWayUp)
{
    // Going up, a tone at f leaves images at fs - f and fs + f, the first stage's to remove: they would
    // fold back into the audio once the circuit bends them. The second stage runs at the base rate on
    // each phase of the first, so its image at 2 fs - f is only partly removed (36 dB down at 1 kHz,
    // 10 dB at 20 kHz) and the sub-samples droop a little towards 20 kHz; both are part of the sound,
    // and the way down mirrors them so that the round trip stays flat.
    struct Case
    {
        double f, secondImageDb, droopDb;
    };
    const Case cases[] = { { 100.0, -55.0, 0.001 },  { 1000.0, -35.0, 0.002 }, { 5000.0, -21.0, 0.03 },
                           { 10000.0, -15.0, 0.12 }, { 15000.0, -11.5, 0.27 }, { 20000.0, -9.0, 0.47 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.f << " Hz");
        const auto r = roundTrip (c.f);
        const double tone = amplitudeAt (r.high, c.f, highRate);
        EXPECT_LT (-dB (tone), c.droopDb);
        EXPECT_LT (dB (amplitudeAt (r.high, rate - c.f, highRate) / tone), -100.0);
        EXPECT_LT (dB (amplitudeAt (r.high, rate + c.f, highRate) / tone), -100.0);
        EXPECT_LT (dB (amplitudeAt (r.high, 2.0 * rate - c.f, highRate) / tone), c.secondImageDb);
        EXPECT_TRUE (r.otherChannelMirrors); // both channels alike, and not mixed
    }
}

TEST (Oversampling, RoundTripIsFlatOverTheAudioBand)
{
    std::vector<double> frequencies { 20.0, 40.0, 80.0, 160.0, 320.0, 640.0, 1280.0 };
    for (double f = 2000.0; f <= 20000.0; f += 1000.0)
        frequencies.push_back (f);

    double lowest = 0.0, highest = -1.0e9;
    for (double f : frequencies)
    {
        const double gain = dB (amplitudeAt (roundTrip (f).back, f, rate));
        lowest = std::min (lowest, gain);
        highest = std::max (highest, gain);
    }
    EXPECT_LT (highest - lowest, 0.01);
    EXPECT_NEAR (highest, 0.0, 0.01);
}

TEST (Oversampling, RejectsWhatWouldFoldBackOnTheWayDown)
{
    // What the circuit makes above the base band (harmonics, intermodulation) must not come back down
    // as aliases: a tone at g in the sub-samples folds to |g - k fs|. From half the base rate up to
    // 1.5 fs the first stage rejects it; near 2 fs only the second stage acts, on each phase as on the
    // way up.
    struct Case
    {
        double g, limitDb;
    };
    const Case cases[] = { { 30000.0, -100.0 }, { 40000.0, -100.0 }, { 50000.0, -100.0 },
                           { 70000.0, -100.0 }, { 80000.0, -11.0 },  { 90000.0, -19.5 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.g << " Hz");
        Oversampler os;
        std::vector<double> out;
        for (int i = 0; i < settle + measured; ++i)
        {
            double sub[2][4] {}, y[2];
            for (int k = 0; k < 4; ++k)
                sub[0][k] = std::sin (2.0 * M_PI * c.g * (4 * i + k) / highRate);
            os.down (sub, y);
            if (i >= settle)
                out.push_back (y[0]);
        }
        const double folded = std::fabs (c.g - rate * std::round (c.g / rate));
        EXPECT_LT (dB (amplitudeAt (out, folded, rate)), c.limitDb);
    }
}

TEST (Oversampling, NoDelayOnTheWayUp)
{
    // A single value after a clear reaches all four sub-samples of the same input sample: the detector
    // hears a transient without an extra sample of delay.
    Oversampler os;
    const double v[2] = { 1.0, 0.0 };
    double sub[2][4];
    os.up (v, sub);
    for (double s : sub[0])
        EXPECT_NE (s, 0.0);
}

TEST (Oversampling, ConstantSettlesToItselfUpAndDown)
{
    Oversampler os;
    const double v[2] = { 0.3, -0.7 };
    double sub[2][4] {}, y[2] {};
    for (int i = 0; i < 2000; ++i)
    {
        os.up (v, sub);
        os.down (sub, y);
    }
    for (int c = 0; c < 2; ++c)
    {
        for (double s : sub[c])
            EXPECT_NEAR (s, v[c], 1e-12);
        EXPECT_NEAR (y[c], v[c], 1e-12);
    }
}
