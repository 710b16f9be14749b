#pragma once

#include "VuskEngine.h"

#include <cmath>
#include <complex>
#include <vector>

// Small signal helpers shared by the engine tests.
namespace testsignals
{
inline std::vector<float> sine (int numSamples, double amplitude, double frequency, double sampleRate)
{
    std::vector<float> out ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        out[(size_t) i] = (float) (amplitude * std::sin (2.0 * M_PI * frequency * i / sampleRate));
    return out;
}

// A prepared and reset engine, as the processor leaves it, with the knob set.
inline void prepareEngine (vusk::Engine& e, double sampleRate, int channels, double knob = 35.0)
{
    e.prepare (sampleRate, channels);
    e.delayRing.assign (14, 0.0f);
    e.reset();
    e.setKnob (knob);
}

// Runs a mono buffer through the engine in blocks; returns the processed copy.
inline std::vector<float> runMono (vusk::Engine& e, std::vector<float> samples, int blockSize = 256)
{
    for (size_t start = 0; start < samples.size(); start += (size_t) blockSize)
    {
        float* ch[1] = { samples.data() + start };
        const int n = (int) std::min ((size_t) blockSize, samples.size() - start);
        e.process (ch, 1, n, nullptr);
    }
    return samples;
}

inline double powerDb (const std::vector<float>& x, size_t from = 0)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += (double) x[i] * x[i];
    return 10.0 * std::log10 (sum / (double) (x.size() - from) + 1e-30);
}

// Magnitude of the component at f in x from a sample on (one DFT bin: exact over whole periods).
inline double componentAt (const std::vector<float>& x, double f, double sampleRate, size_t from = 0)
{
    std::complex<double> sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += (double) x[i] * std::polar (1.0, -2.0 * M_PI * f * (double) i / sampleRate);
    return std::abs (sum);
}
} // namespace testsignals
