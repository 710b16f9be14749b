#pragma once

#include <cmath>
#include <cstdint>

namespace clapt
{

// A drum-room-like test signal: a decaying low thump and a noise burst four times a second over quiet
// noise, different on each channel, the same for the same rate and sample index.
class DrumSignal
{
public:
    explicit DrumSignal (double sampleRate) : rate (sampleRate) {}

    float next (uint32_t channel)
    {
        const double t = (double) (index % hitSamples()) / rate;
        const double thump = 0.8 * std::exp (-t * 18.0) * std::sin (2.0 * M_PI * 60.0 * t);
        const double burst = 0.5 * std::exp (-t * 40.0) * noise();
        const double floor = 0.01 * noise();
        if (channel + 1 >= channels)
            ++index;
        return (float) (thump + (channel == 0 ? burst : -burst) + floor);
    }

    void setChannels (uint32_t n) { channels = n; }

private:
    uint64_t hitSamples() const { return (uint64_t) (rate / 4.0) + 1; }

    double noise()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (double) (state >> 40) / (double) (1ull << 24) * 2.0 - 1.0;
    }

    double rate;
    uint64_t index = 0;
    uint64_t state = 0x9e3779b97f4a7c15ull;
    uint32_t channels = 2;
};

} // namespace clapt
