#pragma once

#include "DrumSignal.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Runs an engine (the product's or the frozen reference: both have the same interface) as the processor
// does: prepared, reset, the knob set, then blocks of 512 processed in place.
namespace bench
{
constexpr int engineBlockSize = 512;

// A moving knob takes a new value every block, so that a ramp is running nearly all the time.
inline double movingKnob (size_t block)
{
    return (double) ((block * 7) % 101);
}

template <class Engine>
void prepareEngine (Engine& e, double rate, int channels, double knob)
{
    e.prepare (rate, channels);
    e.delayRing.assign (14, 0.0f);
    e.reset();
    e.setKnob (knob);
}

// Processes the whole signal in place; a knob below 0 moves the knob block by block.
template <class Engine>
void processSignal (Engine& e, StereoSignal& s, int channels, double knob)
{
    const size_t total = s.left.size();
    for (size_t pos = 0, block = 0; pos < total; pos += engineBlockSize, ++block)
    {
        if (knob < 0.0)
            e.setKnob (movingKnob (block));
        float* ch[2] = { s.left.data() + pos, s.right.data() + pos };
        e.process (ch, channels, (int) std::min<size_t> (engineBlockSize, total - pos), nullptr);
    }
}

inline StereoSignal scaledBy (const StereoSignal& s, double gainDb)
{
    const auto g = (float) std::pow (10.0, gainDb / 20.0);
    auto out = s;
    for (auto* ch : { &out.left, &out.right })
        for (auto& x : *ch)
            x *= g;
    return out;
}
} // namespace bench
