#pragma once

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

// Integrated loudness by Debian's libebur128: an independent meter, so that a fault shared by the engine's
// K-weighting and our own meter cannot hide.
namespace bench
{
inline double referenceIntegratedLufs (const std::vector<const std::vector<float>*>& channels, double sampleRate)
{
    const auto numChannels = (unsigned) channels.size();
    ebur128_state* state = ebur128_init (numChannels, (unsigned long) std::lround (sampleRate), EBUR128_MODE_I);
    if (state == nullptr)
        throw std::runtime_error ("libebur128 could not start");

    const size_t frames = channels[0]->size(), chunk = 4096;
    std::vector<float> interleaved (chunk * numChannels);
    for (size_t pos = 0; pos < frames; pos += chunk)
    {
        const size_t n = std::min (chunk, frames - pos);
        for (size_t i = 0; i < n; ++i)
            for (unsigned c = 0; c < numChannels; ++c)
                interleaved[i * numChannels + c] = (*channels[c])[pos + i];
        ebur128_add_frames_float (state, interleaved.data(), n);
    }

    double lufs = -HUGE_VAL;
    ebur128_loudness_global (state, &lufs);
    ebur128_destroy (&state);
    return lufs;
}
} // namespace bench
