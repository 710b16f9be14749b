#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// Deterministic drum-room-like stereo audio: kick, snare and hat hits over a little room noise,
// with a slightly different room on each side.
namespace bench
{
struct StereoSignal
{
    std::vector<float> left, right;
};

inline StereoSignal drumSignal (double sampleRate, double seconds, std::uint32_t seed = 1)
{
    const auto n = (size_t) (sampleRate * seconds);
    StereoSignal s { std::vector<float> (n), std::vector<float> (n) };
    std::uint32_t state = seed;
    auto noise = [&state]
    {
        state = state * 1664525u + 1013904223u;
        return (double) (state >> 8) / 8388608.0 - 1.0;
    };

    const double beat = 60.0 / 110.0 / 2.0; // eighth notes at 110 bpm
    double roomL = 0.0, roomR = 0.0, snareTone = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double t = (double) i / sampleRate;
        const int step = (int) (t / beat);
        const double since = t - step * beat;
        double x = 0.0;
        if (step % 4 == 0 || step % 8 == 5) // kick
            x += 0.9 * std::exp (-since * 18.0)
                 * std::sin (2.0 * M_PI * (50.0 + 90.0 * std::exp (-since * 40.0)) * since);
        if (step % 4 == 2) // snare: tone plus noise
        {
            snareTone = std::sin (2.0 * M_PI * 190.0 * since);
            x += std::exp (-since * 25.0) * (0.35 * snareTone + 0.45 * noise());
        }
        x += 0.12 * std::exp (-since * 60.0) * noise(); // hats on every eighth
        // A short diffuse room tail on each side.
        roomL = 0.995 * roomL + 0.02 * x + 0.0015 * noise();
        roomR = 0.993 * roomR + 0.02 * x + 0.0015 * noise();
        s.left[i] = (float) (0.8 * x + roomL);
        s.right[i] = (float) (0.75 * x + roomR);
    }
    return s;
}
} // namespace bench
