#include "EngineTestSignals.h"
#include "DrumSignal.h"
#include "Loudness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using vusk::Engine;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Drum-like stereo audio at -24 LUFS, as a room track would come in.
const bench::StereoSignal& drumsAtWorkingLevel()
{
    static const auto drums = []
    {
        auto s = bench::drumSignal (rate, 8.0, 5);
        const double lufs = bench::LoudnessMeter::integratedLufs ({ &s.left, &s.right }, rate);
        const auto gain = (float) std::pow (10.0, (-24.0 - lufs) / 20.0);
        for (auto* ch : { &s.left, &s.right })
            for (auto& x : *ch)
                x *= gain;
        return s;
    }();
    return drums;
}

struct Run
{
    bench::StereoSignal out;
    std::vector<float> gr;
    double learnedLevelDb, makeupDb;
};

// A fresh engine over the whole signal in blocks, the knob at 35 or sweeping from block to block.
Run runEngine (bench::StereoSignal s, double clip, bool knobMoves = false)
{
    Engine e;
    testsignals::prepareEngine (e, rate, 2);
    e.inputClip = clip;
    std::vector<float> gr (s.left.size());
    for (size_t pos = 0, block = 0; pos < s.left.size(); pos += blockSize, ++block)
    {
        if (knobMoves)
            e.setKnob ((double) ((block * 13) % 101));
        float* ch[2] = { s.left.data() + pos, s.right.data() + pos };
        e.process (ch, 2, (int) std::min<size_t> (blockSize, s.left.size() - pos), gr.data() + pos);
    }
    return { std::move (s), std::move (gr), e.learnedLevelDb, e.makeupDb };
}

double powerDb (const bench::StereoSignal& s, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) s.left[i] * s.left[i] + (double) s.right[i] * s.right[i];
    return 10.0 * std::log10 (sum / (double) (to - from) + 1e-30);
}
} // namespace

TEST (InputClip, AnAbsurdSampleActsExactlyAsTheClipLevel)
{
    for (float bad : { 1e30f, -1e30f, 1e10f, 100.0f, 8.5f })
    {
        SCOPED_TRACE (bad);
        auto withBad = drumsAtWorkingLevel(), atClip = withBad;
        withBad.left[48000] = bad;
        withBad.right[48003] = -bad;
        atClip.left[48000] = std::copysign (8.0f, bad);
        atClip.right[48003] = -std::copysign (8.0f, bad);
        const auto a = runEngine (withBad, Engine::inputClipLevel), b = runEngine (atClip, Engine::inputClipLevel);
        // Learner, detector, shadows, energies and the signal all saw 8.0: nothing can tell the two apart.
        EXPECT_EQ (a.out.left, b.out.left);
        EXPECT_EQ (a.out.right, b.out.right);
        EXPECT_EQ (a.gr, b.gr);
        EXPECT_EQ (a.learnedLevelDb, b.learnedLevelDb);
    }
}

TEST (InputClip, OneAbsurdSampleIsForgottenWithinThreeSeconds)
{
    const auto clean = runEngine (drumsAtWorkingLevel(), Engine::inputClipLevel);
    for (float bad : { 1e30f, 1e10f, 100.0f })
    {
        SCOPED_TRACE (bad);
        auto input = drumsAtWorkingLevel();
        input.left[48000] = bad; // one second in
        const auto hit = runEngine (input, Engine::inputClipLevel);

        float peak = 0.0f;
        for (auto* ch : { &hit.out.left, &hit.out.right })
            for (float y : *ch)
                peak = std::max (peak, std::fabs (y));
        EXPECT_LE (peak, (float) Engine::inputClipLevel);

        // From three seconds after the hit on, every 400 ms stretch is within 1 dB of the clean run.
        const size_t window = 19200;
        for (size_t from = 4 * 48000; from + window <= clean.out.left.size(); from += window / 4)
            EXPECT_NEAR (powerDb (hit.out, from, from + window), powerDb (clean.out, from, from + window), 1.0)
                << "window at " << (double) from / rate << " s";
        EXPECT_NEAR (hit.learnedLevelDb, clean.learnedLevelDb, 1.0);
    }
}

TEST (InputClip, SignalsWithinTheClipAreUntouched)
{
    struct Case
    {
        const char* name;
        double levelDb;
        bool knobMoves;
    };
    const Case cases[] = { { "quiet drums", -30.0, false },
                           { "drums", 0.0, false },
                           { "loud drums", 24.0, false },
                           { "drums, knob moving", 0.0, true },
                           { "loud drums, knob moving", 24.0, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto input = drumsAtWorkingLevel();
        const auto gain = (float) std::pow (10.0, c.levelDb / 20.0);
        for (auto* ch : { &input.left, &input.right })
            for (auto& x : *ch)
                x = std::clamp (x * gain, -8.0f, 8.0f); // the loud take reaches the clip level itself
        const auto clipped = runEngine (input, Engine::inputClipLevel, c.knobMoves);
        const auto unclipped = runEngine (input, std::numeric_limits<double>::infinity(), c.knobMoves);
        EXPECT_EQ (clipped.out.left, unclipped.out.left);
        EXPECT_EQ (clipped.out.right, unclipped.out.right);
        EXPECT_EQ (clipped.gr, unclipped.gr);
        EXPECT_EQ (clipped.learnedLevelDb, unclipped.learnedLevelDb);
        EXPECT_EQ (clipped.makeupDb, unclipped.makeupDb);
    }
}
