#include "PluginProcessor.h"

#include <cmath>

void VuskProcessor::FaceBands::prepare (double sampleRate)
{
    const double frequencies[4] = { 120.0, 150.0, 1500.0, 5000.0 };
    for (int k = 0; k < 4; ++k)
    {
        coefs[k] = (float) (1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * frequencies[k] / sampleRate));
        states[k] = 0.0f;
    }
}

void VuskProcessor::FaceBands::measure (const float* const* channels, int numChannels, int numSamples, float& low,
                                        float& mid, float& high)
{
    if (numSamples <= 0)
        return;

    const float weight = numChannels < 2 ? 1.0f : 0.5f;
    for (int i = 0; i < numSamples; ++i)
    {
        float x = 0.0f;
        for (int ch = 0; ch < numChannels; ++ch)
            x += channels[ch][i];
        x *= weight;
        if (! std::isfinite (x))
            x = 0.0f; // one bad sample must not freeze the meters until the next preparation

        for (int k = 0; k < 4; ++k)
            states[k] = (x - states[k]) * coefs[k] + states[k];

        // Written so that a NaN never replaces a peak.
        const float l = std::abs (states[0]), m = std::abs (states[2] - states[1]), h = std::abs (x - states[3]);
        if (l > low)
            low = l;
        if (m > mid)
            mid = m;
        if (h > high)
            high = h;
    }
}
