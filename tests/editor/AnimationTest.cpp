// Face animation driven as the audio side drives it: a driver publishes the processor's meters for a
// block and steps the editor through its inspection interface. The editor runs on the shipped art.
#include "DrumFeed.h"
#include "EditorProbe.h"
#include "MessagePump.h"
#include "PluginProcessor.h"
#include "SceneArt.h"
#include "SetKnob.h"
#include "Snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr float frame = 1.0f / 60.0f;
// A step whose multiples used here are exact in binary, for threshold cases that must land exactly.
constexpr float exactStep = 1.0f / 64.0f;
constexpr float silent = -100.0f;

// The linear peak that the editor reads as exactly db decibels.
float peakAt (float db)
{
    if (db <= silent)
        return 0.0f;
    auto p = std::pow (10.0f, db / 20.0f);
    for (int i = 0; i < 64 && 20.0f * std::log10 (p) != db; ++i)
        p = std::nextafter (p, 20.0f * std::log10 (p) < db ? INFINITY : 0.0f);
    return p;
}

enum class BandId
{
    low,
    mid,
    high
};

struct Levels
{
    float low = silent, mid = silent, high = silent, gr = 0.0f;
};

class Scene
{
public:
    Scene()
    {
        // At the design size the design area sits at the origin with a UI scale of 1.
        editor.setSize (560, 420);
    }

    // One block as the audio thread publishes it: the peaks, then the counter.
    void block (Levels l)
    {
        processor.grPeakDb.store (l.gr);
        processor.bandLowPeak.store (peakAt (l.low));
        processor.bandMidPeak.store (peakAt (l.mid));
        processor.bandHighPeak.store (peakAt (l.high));
        processor.blockCounter.fetch_add (1);
    }

    void tick (float dt = frame) { editor.stepForTool (dt); }

    void step (Levels l, float dt = frame)
    {
        block (l);
        tick (dt);
    }

    void setKnob (float value) { ::setKnob (processor, value); }

    VuskEditor::Band& band (BandId id)
    {
        return id == BandId::low ? probe.bandLow() : id == BandId::mid ? probe.bandMid() : probe.bandHigh();
    }

    int hits (BandId id)
    {
        return id == BandId::low ? probe.lowHits() : id == BandId::mid ? probe.midHits() : probe.highHits();
    }

    static Levels only (BandId id, float db)
    {
        Levels l;
        (id == BandId::low ? l.low : id == BandId::mid ? l.mid : l.high) = db;
        return l;
    }

    // Ticks with a block each: an accented low hit every hitEvery seconds, loud but hitless blocks between.
    void accentedLowHits (double seconds, double hitEvery, const std::function<void()>& afterTick = {})
    {
        const int ticks = (int) std::lround (seconds * 60.0);
        const int every = (int) std::lround (hitEvery * 60.0);
        for (int i = 0; i < ticks; ++i)
        {
            step (i % every == 0 ? Levels { -10.0f } : Levels { -55.0f });
            if (afterTick)
                afterTick();
        }
    }

    VuskProcessor processor;
    VuskEditor editor { processor };
    VuskEditorProbe probe { editor };
};

const BandId allBands[] = { BandId::low, BandId::mid, BandId::high };
} // namespace

TEST (FaceAnimation, QuietTicksHoldTheLastBlockForTenTicksThenStop)
{
    Scene s;
    ASSERT_TRUE (s.editor.hasFace());

    // Large blocks arrive on every third tick only: the input stays active and the gain reduction is held.
    for (int i = 0; i < 30; ++i)
    {
        if (i % 3 == 0)
            s.block ({ -20.0f, silent, silent, 6.0f });
        const auto before = s.probe.activeClock();
        s.tick();
        ASSERT_GT (s.probe.activeClock(), before) << "tick " << i;
        ASSERT_EQ (s.probe.grDb(), 6.0f) << "tick " << i;
    }

    s.step ({ -20.0f, silent, silent, 6.0f });
    // A raise without a counted block is not the editor's to take until the counter moves.
    s.processor.grPeakDb.store (9.0f);
    for (int quiet = 1; quiet <= 14; ++quiet)
    {
        SCOPED_TRACE (quiet);
        const auto before = s.probe.activeClock();
        s.tick();
        const bool stopped = quiet >= 11;
        EXPECT_EQ (s.probe.grDb(), stopped ? 0.0f : 6.0f);
        EXPECT_EQ (s.probe.activeClock() > before, ! stopped);
        EXPECT_LT (s.probe.clock() - s.probe.lastLoud(), 0.5); // still recent: only the stall stops it
    }
    EXPECT_EQ (s.processor.grPeakDb.load(), 9.0f);
    EXPECT_EQ (s.probe.ticksWithoutBlock(), 14);
}

TEST (FaceAnimation, InputAtOrBelowMinusSixtyDbIsSilence)
{
    // Blocks keep coming, their loudest band at the given level: above -60 dB the scene plays along,
    // at or below it the input counts as stopped half a second after the last loud block.
    for (const auto& [level, active] : { std::pair { -59.9f, true }, std::pair { -60.0f, false } })
    {
        SCOPED_TRACE (level);
        Scene s;
        s.step ({ -20.0f });
        for (int i = 0; i < 60; ++i)
            s.step ({ level, level, level });
        const auto before = s.probe.activeClock();
        s.step ({ level, level, level });
        EXPECT_EQ (s.probe.activeClock() > before, active);
    }
}

TEST (FaceAnimation, QuietSpellResetsTheHitDetectors)
{
    // After a loud hit the peak falls only 2 dB/s, so a soft hit right after it is no hit (more than 12 dB
    // under). Once the input has been silent long enough to stop the scene, the detectors start afresh:
    // the first soft hit counts.
    for (auto id : allBands)
    {
        SCOPED_TRACE ((int) id);
        Scene s;
        s.step (Scene::only (id, -5.0f));
        ASSERT_EQ (s.hits (id), 1);
        for (int i = 0; i < 20; ++i)
            s.step (Scene::only (id, -70.0f));
        s.step (Scene::only (id, -20.0f));
        EXPECT_EQ (s.hits (id), 1) << "still under the loud hit's peak";
        for (int i = 0; i < 40; ++i)
            s.step (Scene::only (id, -70.0f));
        s.step (Scene::only (id, -20.0f));
        EXPECT_EQ (s.hits (id), 2);
    }
}

TEST (FaceAnimation, HitThresholdsAreStrict)
{
    struct Case
    {
        const char* what;
        float env, peakBefore, level;
        bool hit;
    };
    // With steps of 1/64 s the peak falls by exactly 1/32 dB per tick.
    const Case cases[] = {
        { "exactly 4 dB over the envelope", -24.0f, silent, -20.0f, false },
        { "just over 4 dB", -24.0625f, silent, -20.0f, true },
        { "exactly -50 dB", silent, silent, -50.0f, false },
        { "just over -50 dB", silent, silent, -49.9f, true },
        { "exactly 12 dB under the falling peak", silent, -7.96875f, -20.0f, false },
        { "just inside 12 dB", silent, -8.03125f, -20.0f, true },
    };
    for (auto id : allBands)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.what << ", band " << (int) id);
            Scene s;
            s.band (id) = { c.env, c.peakBefore, -100.0 };
            s.step (Scene::only (id, c.level), exactStep);
            EXPECT_EQ (s.hits (id), c.hit ? 1 : 0);
            EXPECT_EQ (s.band (id).lastHit, c.hit ? s.probe.clock() : -100.0);
        }
}

TEST (FaceAnimation, EnvelopeKeepsFallingThroughTicksWithoutABlock)
{
    // Large host blocks leave ticks without a block between them. The envelope falls 60 dB/s through
    // them, so the next hit is measured against where it has fallen to: 8 ticks of 1/64 s take it from
    // -20 dB down 7.5 dB.
    struct Case
    {
        float over;
        bool hit;
    };
    for (auto id : allBands)
        for (const auto& c : { Case { 4.0f, false }, Case { 4.05f, true } })
        {
            SCOPED_TRACE (testing::Message() << "band " << (int) id << ", " << c.over << " dB over");
            Scene s;
            s.step (Scene::only (id, -20.0f), exactStep);
            ASSERT_EQ (s.hits (id), 1);
            for (int i = 0; i < 8; ++i)
                s.tick (exactStep);
            EXPECT_EQ (s.band (id).env, -27.5f);
            s.step (Scene::only (id, -27.5f + c.over), exactStep);
            EXPECT_EQ (s.hits (id), c.hit ? 2 : 1);
        }
}

TEST (FaceAnimation, HitExactlyOneIntervalLaterIsAccepted)
{
    struct Case
    {
        BandId id;
        float interval;
    };
    for (const auto& c : { Case { BandId::low, 0.09f }, Case { BandId::mid, 0.07f }, Case { BandId::high, 0.09f } })
        for (const float gap : { c.interval, c.interval - 0.001f })
        {
            SCOPED_TRACE (testing::Message() << "band " << (int) c.id << " gap " << gap);
            Scene s;
            s.step (Scene::only (c.id, -20.0f), exactStep);
            ASSERT_EQ (s.hits (c.id), 1);
            s.step (Scene::only (c.id, -10.0f), gap);
            EXPECT_EQ (s.hits (c.id), gap == c.interval ? 2 : 1);
        }
}

TEST (FaceAnimation, MidAndHighTogetherKeepTheClearerHit)
{
    {
        SCOPED_TRACE ("equal margins: the mid hit survives");
        Scene s;
        s.step ({ silent, -20.0f, -20.0f });
        EXPECT_EQ (s.probe.midHits(), 1);
        EXPECT_EQ (s.probe.highHits(), 0);
        EXPECT_EQ (s.probe.pose(), 0);
        EXPECT_EQ (s.probe.tomLift(), 1.0f);
        EXPECT_EQ (s.probe.flashLevel(), 1.0f);
        EXPECT_EQ (s.probe.cymbalState(), 0);
        // The losing band still took its hit time: it cannot hit again for 0.09 s.
        EXPECT_EQ (s.probe.bandHigh().lastHit, s.probe.clock());
        s.step ({ silent, silent, -10.0f });
        s.step ({ silent, silent, 0.0f });
        EXPECT_EQ (s.probe.highHits(), 0);
        for (int i = 0; i < 4; ++i)
            s.step ({ silent, silent, 10.0f + 5.0f * (float) i });
        EXPECT_EQ (s.probe.highHits(), 1);
    }
    {
        SCOPED_TRACE ("the high band clearer: the cymbal is played");
        Scene s;
        s.probe.bandMid().env = -30.0f;
        s.step ({ silent, -20.0f, -20.0f });
        EXPECT_EQ (s.probe.midHits(), 0);
        EXPECT_EQ (s.probe.highHits(), 1);
        EXPECT_EQ (s.probe.pose(), 3);
        EXPECT_EQ (s.probe.cymbalState(), 1);
        EXPECT_EQ (s.probe.tomLift(), 0.0f);
        EXPECT_EQ (s.probe.bandMid().lastHit, s.probe.clock());
    }
}

TEST (FaceAnimation, HitStrengthsAndAccents)
{
    // Any band state and level: a hit is at least 0.35 strong, an accented one at least 0.875.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> db (-110.0f, 20.0f);
    int hits = 0, accents = 0;
    for (int i = 0; i < 20000; ++i)
    {
        VuskEditor::Band band { db (random), db (random), -100.0 };
        const auto r = VuskEditor::stepBand (band, db (random), 0.09f, true, true, frame, 1.0);
        if (! r.hit)
        {
            ASSERT_FALSE (r.accent);
            ASSERT_EQ (r.strength, 0.0f);
            ASSERT_EQ (r.margin, -100.0f);
            continue;
        }
        ++hits;
        ASSERT_GE (r.strength, 0.35f);
        ASSERT_LE (r.strength, 1.0f);
        if (r.accent)
        {
            ++accents;
            ASSERT_GE (r.strength, 0.875f);
        }
    }
    EXPECT_GT (hits, 1000);
    EXPECT_GT (accents, 100);

    // Through the scene: the tom lifts by the mid hit's strength; only an accent shakes the microphones.
    struct Case
    {
        float level, tom;
        bool accent;
    };
    for (const auto& c :
         { Case { -9.5f, 0.875f, true }, Case { -9.6f, 1.0f - 1.6f / 12.0f, false }, Case { -19.9f, 0.35f, false } })
    {
        SCOPED_TRACE (c.level);
        Scene s;
        s.probe.bandMid().peak = -7.96875f; // -8 after this tick's fall
        s.step ({ silent, c.level }, exactStep);
        ASSERT_EQ (s.probe.midHits(), 1);
        EXPECT_FLOAT_EQ (s.probe.tomLift(), c.tom);
        EXPECT_EQ (s.probe.micShake(), c.accent ? 1.0f : 0.0f);
    }
}

TEST (FaceAnimation, ElementsFollowTheirHits)
{
    Scene s;
    s.step ({ -10.0f });
    EXPECT_EQ (s.probe.legRaise(), 0.0f);
    EXPECT_EQ (s.probe.kickBoomPainted(), 1.0f);
    EXPECT_EQ (s.probe.rippleAgePainted(), 0.0f);
    EXPECT_GT (s.probe.squashPainted(), 0.0f);
    EXPECT_GT (s.probe.springVel(), 0.0f);
    EXPECT_EQ (s.probe.pose(), 1); // a kick alone leaves the arms up
    // The leg rises again from 70 ms on.
    for (int i = 0; i < 4; ++i)
        s.step ({ -55.0f });
    EXPECT_EQ (s.probe.legRaise(), 0.0f);
    s.step ({ -55.0f });
    EXPECT_GT (s.probe.legRaise(), 0.0f);

    // A snare stroke: hit pose for 0.11 s, the middle pose until 0.17 s, then arms up.
    s.step ({ -55.0f, -10.0f });
    std::vector<int> poses { s.probe.pose() };
    for (int i = 0; i < 12; ++i)
    {
        s.step ({ -55.0f });
        poses.push_back (s.probe.pose());
    }
    EXPECT_EQ (poses, (std::vector<int> { 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 1, 1 }));

    // A cymbal stroke rocks the cymbal at 9 Hz, left first, until the swing dies away.
    s.step ({ -55.0f, silent, -10.0f });
    std::vector<int> states { s.probe.cymbalStatePainted() };
    for (int i = 0; i < 60; ++i)
    {
        s.step ({ -55.0f });
        if (states.back() != s.probe.cymbalStatePainted())
            states.push_back (s.probe.cymbalStatePainted());
    }
    EXPECT_EQ (states.front(), 1);
    EXPECT_EQ (states.back(), 0);
    EXPECT_GE (states.size(), 5u);
}

TEST (FaceAnimation, MicrophoneSpringStaysCalmAndSettlesHoweverSlowTheTicks)
{
    // One accented kick, then ticks of the given length for 20 s: the message thread may be busy or the
    // host may idle the editor slowly, but the microphones must swing no further than at 60 Hz, come to
    // rest, and never leave the picture.
    struct Run
    {
        float largest = 0.0f;
        double settledAt = -1.0; // from then on at rest
        bool finite = true;
    };
    const auto kickThenWait = [] (float dt)
    {
        Scene s;
        s.step ({ -10.0f }, dt);
        EXPECT_EQ (s.probe.lowHits(), 1);
        Run r;
        for (int i = 1; i <= (int) std::lround (20.0 / dt); ++i)
        {
            const auto pos = s.probe.springPos(), vel = s.probe.springVel(), painted = s.probe.springPosPainted();
            if (! (std::isfinite (pos) && std::isfinite (vel) && std::isfinite (painted)))
            {
                r.finite = false;
                break;
            }
            r.largest = std::max (r.largest, std::abs (pos));
            if (pos == 0.0f && vel == 0.0f && painted == 0.0f)
            {
                if (r.settledAt < 0.0)
                    r.settledAt = (i - 1) * (double) dt;
            }
            else
            {
                r.settledAt = -1.0;
            }
            s.tick (dt);
        }
        return r;
    };

    const auto reference = kickThenWait (frame);
    ASSERT_GT (reference.largest, 0.1f) << "the kick moves the microphones";
    for (const float dt : { frame, 1.0f / 30.0f, 0.05f, 0.09f, 0.1f })
    {
        SCOPED_TRACE (testing::Message() << "dt " << dt);
        const auto r = kickThenWait (dt);
        EXPECT_TRUE (r.finite);
        EXPECT_LE (r.largest, reference.largest);
        EXPECT_GE (r.settledAt, 0.0);
        EXPECT_LT (r.settledAt, 2.0);
    }
}

TEST (FaceAnimation, MicrophoneSpringAtUsualTickRatesIsOneStepOfASpringOfThreeHertz)
{
    // At 60 and 30 Hz the spring moves exactly as a 3 Hz spring with a damping ratio of 0.25, integrated
    // once per tick (velocity first), so slow-tick safety changes nothing the user sees at usual rates.
    for (const float dt : { frame, 1.0f / 30.0f, 0.001f })
    {
        SCOPED_TRACE (dt);
        Scene s;
        s.step ({ -10.0f }, dt);
        float pos = 0.0f, vel = 6.0f; // the kick's full-strength push
        for (int i = 0; i < 40; ++i)
        {
            if (i > 0)
                s.tick (dt);
            const float w = 2.0f * juce::MathConstants<float>::pi * 3.0f;
            vel += (-(w * w) * pos - 2.0f * 0.25f * w * vel) * dt;
            pos += vel * dt;
            if (std::abs (pos) < 0.01f && std::abs (vel) < 0.05f)
                pos = vel = 0.0f;
            ASSERT_EQ (s.probe.springPos(), pos) << "tick " << i;
            ASSERT_EQ (s.probe.springVel(), vel) << "tick " << i;
        }
    }
}

TEST (FaceAnimation, MicrophoneSpringShedsANonFiniteState)
{
    for (const float bad : { NAN, INFINITY, -INFINITY })
    {
        SCOPED_TRACE (bad);
        Scene s;
        s.probe.springVel() = bad;
        s.tick();
        EXPECT_EQ (s.probe.springPos(), 0.0f);
        EXPECT_EQ (s.probe.springVel(), 0.0f);
        EXPECT_EQ (s.probe.springPosPainted(), 0.0f);
    }
}

TEST (FaceAnimation, KickLegSinksWhenTheInputStops)
{
    // The leg stays up for 2.5 s after a kick while the input plays, but sinks as soon as the input stops.
    for (const bool stops : { false, true })
    {
        SCOPED_TRACE (stops ? "input stops" : "input goes on");
        Scene s;
        s.step ({ -10.0f });
        for (int i = 0; i < 30; ++i)
            s.step ({ -55.0f });
        ASSERT_GT (s.probe.legRaisePainted(), 0.9f);
        for (int i = 0; i < 60; ++i) // 1 s, still within 2.5 s of the kick
            stops ? s.tick() : s.step ({ -55.0f });
        EXPECT_EQ (s.probe.legRaisePainted(), stops ? 0.0f : 1.0f);
    }
}

TEST (FaceAnimation, CastleSquashesHarderWithMoreGainReductionAndTheSnareFlashHoldsThenFades)
{
    // A full-strength hit presses the castle by 0.3 with no gain reduction shown, fully from 18 dB on.
    for (const auto& [gr, squash] :
         { std::pair { 0.0f, 0.3f }, std::pair { 9.0f, 0.65f }, std::pair { 18.0f, 1.0f }, std::pair { 30.0f, 1.0f } })
    {
        Scene s;
        for (int i = 0; i < 10; ++i)
            s.step ({ -55.0f, silent, silent, gr });
        s.step ({ -10.0f, silent, silent, gr });
        ASSERT_EQ (s.probe.lowHits(), 1);
        EXPECT_NEAR (s.probe.squashDrive(), squash, 1e-5f) << gr << " dB";
    }

    // The flash is full for 50 ms after a snare hit, then fades out over 80 ms.
    Scene s;
    s.step ({ silent, -10.0f }, exactStep);
    std::vector<float> flash { s.probe.flashLevel() };
    for (int i = 0; i < 10; ++i)
    {
        s.tick (exactStep);
        flash.push_back (s.probe.flashLevel());
    }
    for (size_t i = 0; i < flash.size(); ++i)
    {
        const auto d = (float) i * exactStep;
        EXPECT_NEAR (flash[i], d < 0.05f ? 1.0f : juce::jmax (0.0f, 1.0f - (d - 0.05f) / 0.08f), 1e-5f) << i;
    }
}

TEST (FaceAnimation, CymbalRocksAtNineHertz)
{
    // A full-strength cymbal stroke: the cymbal swaps sides every 1/18 s, left first, until the swing dies.
    Scene s;
    s.step ({ silent, silent, -10.0f }, exactStep);
    ASSERT_EQ (s.probe.highHits(), 1);
    std::vector<double> swaps;
    int state = s.probe.cymbalState();
    EXPECT_EQ (state, 1);
    for (int i = 0; i < 32; ++i) // half a second
    {
        s.tick (exactStep);
        if (s.probe.cymbalState() != state)
            swaps.push_back (s.probe.cymbalClock());
        state = s.probe.cymbalState();
    }
    ASSERT_GE (swaps.size(), 8u);
    for (size_t i = 0; i < swaps.size(); ++i)
        EXPECT_NEAR (swaps[i], (double) (i + 1) / 18.0, exactStep) << i;
}

TEST (FaceAnimation, CrossfadesQueueAcrossSeveralStates)
{
    Scene s;
    ASSERT_EQ (s.probe.roomTo(), 2);
    std::vector<std::pair<int, int>> fades;
    const auto tickAndRecord = [&]
    {
        s.tick();
        if (s.probe.roomBlend() == 4.0f * frame)
            fades.emplace_back (s.probe.roomFrom(), s.probe.roomTo());
    };

    s.setKnob (50.0f);
    tickAndRecord();
    for (int i = 0; i < 3; ++i)
        tickAndRecord();
    s.setKnob (75.0f);
    tickAndRecord();
    s.setKnob (100.0f);
    tickAndRecord();
    EXPECT_EQ (s.probe.roomTarget(), 5);
    EXPECT_EQ (s.probe.roomTo(), 3);

    // The first crossfade runs to its end before the next starts, straight to the state wanted now.
    while (s.probe.roomBlend() < 1.0f)
        tickAndRecord();
    EXPECT_EQ (s.probe.roomTo(), 3);
    tickAndRecord();
    EXPECT_EQ (s.probe.roomTo(), 5);
    s.setKnob (35.0f);
    for (int i = 0; i < 60; ++i)
        tickAndRecord();
    EXPECT_EQ (fades, (std::vector<std::pair<int, int>> { { 2, 3 }, { 3, 5 }, { 5, 2 } }));
    EXPECT_EQ (s.probe.roomBlend(), 1.0f);
    // A settled scene has the new state's masks fully open.
    EXPECT_EQ (s.probe.roomMaskTo().getPixelAt (3, 3).getAlpha(), 255);
}

TEST (FaceAnimation, RoomAndHeadDissolveTogetherThroughEachCrossfade)
{
    // Both mask pairs follow the crossfade tick by tick: the share of the new picture that shows grows
    // with the progress (the noise is equalised, so a threshold uncovers its share of the area), and the
    // two masks of a pair always add up to the whole.
    const auto openShare = [] (const juce::Image& to, const juce::Image& from)
    {
        const juce::Image::BitmapData t (to, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData f (from, juce::Image::BitmapData::readOnly);
        int open = 0, notWhole = 0;
        for (int y = 0; y < to.getHeight(); ++y)
            for (int x = 0; x < to.getWidth(); ++x)
            {
                const int a = *t.getPixelPointer (x, y), b = *f.getPixelPointer (x, y);
                notWhole += a + b != 255 ? 1 : 0;
                open += a >= 128 ? 1 : 0;
            }
        EXPECT_EQ (notWhole, 0);
        return (float) open / (float) (to.getWidth() * to.getHeight());
    };

    Scene s;
    for (const float knob : { 50.0f, 35.0f })
    {
        s.setKnob (knob);
        do
        {
            s.tick();
            const auto blend = s.probe.roomBlend();
            SCOPED_TRACE (testing::Message() << "knob " << knob << ", progress " << blend);
            const auto expected = juce::jlimit (0.0f, 1.0f, 1.2f * blend - 0.1f);
            EXPECT_NEAR (openShare (s.probe.roomMaskTo(), s.probe.roomMaskFrom()), expected, 0.06f);
            EXPECT_NEAR (openShare (s.probe.headMaskTo(), s.probe.headMaskFrom()), expected, 0.06f);
        } while (s.probe.roomBlend() < 1.0f);
    }
}

TEST (FaceAnimation, SweatComesMoreOftenTheHarderTheKnob)
{
    struct Case
    {
        float knob;
        double hitEvery, minGap, maxGap;
        bool sweats;
    };
    const Case cases[] = {
        { 0.0f, 0.25, 0, 0, false },
        { 19.9f, 0.25, 0, 0, false },
        { 20.0f, 0.5, 3.0, 3.5, true },
        { 35.0f, 0.5, 3.0, 3.5, true },
        { 100.0f, 0.25, 0.9, 1.0 + 1e-6, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.knob);
        Scene s;
        s.setKnob (c.knob);
        std::vector<double> drops;
        s.accentedLowHits (10.0, c.hitEvery,
                           [&]
                           {
                               if (s.probe.lastSweat() > -100.0
                                   && (drops.empty() || drops.back() != s.probe.lastSweat()))
                                   drops.push_back (s.probe.lastSweat());
                           });
        if (! c.sweats)
        {
            EXPECT_TRUE (drops.empty());
            EXPECT_EQ (s.probe.sweatAgePainted(), 1.0f);
            continue;
        }
        ASSERT_GE (drops.size(), 3u);
        for (size_t i = 1; i < drops.size(); ++i)
        {
            EXPECT_GE (drops[i] - drops[i - 1], c.minGap);
            EXPECT_LE (drops[i] - drops[i - 1], c.maxGap);
        }
    }
}

TEST (FaceAnimation, WinceOnlyInTheSettledMiddleRoomAndAtMostEveryOnePointTwoSeconds)
{
    constexpr float dt = 0.01f;
    // Loud blocks without a hit for the given number of ticks.
    const auto wait = [] (Scene& s, int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            s.step ({ -55.0f }, dt);
    };

    {
        Scene s;
        wait (s, 10);
        s.step ({ -10.0f }, dt); // accented kick at t0
        EXPECT_TRUE (s.probe.wincing());
        wait (s, 13);
        EXPECT_TRUE (s.probe.wincing()); // t0 + 0.13
        wait (s, 2);
        EXPECT_FALSE (s.probe.wincing()); // t0 + 0.15
        wait (s, 103);
        s.step ({ -10.0f }, dt); // t0 + 1.19
        EXPECT_EQ (s.probe.lowHits(), 2);
        EXPECT_FALSE (s.probe.wincing());
        wait (s, 1);
        s.step ({ -55.0f, -10.0f }, dt); // t0 + 1.21, on the snare: the kick band is still closed
        EXPECT_EQ (s.probe.midHits(), 1);
        EXPECT_TRUE (s.probe.wincing());
    }
    {
        SCOPED_TRACE ("other rooms and crossfades");
        Scene s;
        s.setKnob (50.0f);
        for (int i = 0; i < 500; ++i)
        {
            s.step ({ i % 50 == 0 ? -10.0f : -55.0f }, dt);
            ASSERT_FALSE (s.probe.wincing()) << i;
        }
        EXPECT_GE (s.probe.lowHits(), 10);
        s.setKnob (35.0f);
        s.step ({ -55.0f }, dt);
        s.step ({ -10.0f }, dt);
        ASSERT_LT (s.probe.roomBlend(), 1.0f);
        ASSERT_EQ (s.probe.roomTo(), 2);
        EXPECT_FALSE (s.probe.wincing());
        wait (s, 30);
        s.step ({ -10.0f }, dt);
        EXPECT_TRUE (s.probe.wincing());
    }
}

TEST (FaceAnimation, BlinksOnlyInTheMiddleRoomAndOnlyWithInput)
{
    const auto blinksOver = [] (Scene& s, const std::function<void()>& feed)
    {
        int blinks = 0;
        bool was = false;
        for (int i = 0; i < 20 * 60; ++i)
        {
            feed();
            s.tick();
            blinks += s.probe.blinking() && ! was ? 1 : 0;
            was = s.probe.blinking();
        }
        return blinks;
    };

    {
        Scene s;
        std::vector<double> due;
        int blinks = 0;
        bool was = false;
        for (int i = 0; i < 20 * 60; ++i)
        {
            const auto before = s.probe.nextBlink();
            s.step ({ -30.0f });
            if (s.probe.nextBlink() != before)
                due.push_back (s.probe.nextBlink() - s.probe.activeClock());
            blinks += s.probe.blinking() && ! was ? 1 : 0;
            was = s.probe.blinking();
        }
        EXPECT_EQ (blinks, (int) due.size());
        ASSERT_GE (due.size(), 3u);
        // The blink timing comes from the generator seeded with "Vusk".
        juce::Random expected (0x5675736b);
        for (const auto d : due)
            EXPECT_NEAR (d, 2.5 + 4.0 * expected.nextFloat(), 1e-9);
    }
    for (const float knob : { 0.0f, 20.0f, 50.0f, 75.0f, 100.0f })
    {
        SCOPED_TRACE (knob);
        Scene s;
        s.setKnob (knob);
        EXPECT_EQ (blinksOver (s, [&] { s.block ({ -30.0f }); }), 0);
    }
    {
        SCOPED_TRACE ("silent blocks, then no blocks");
        Scene s;
        EXPECT_EQ (blinksOver (s, [&] { s.block ({}); }), 0);
        EXPECT_EQ (blinksOver (s, [] {}), 0);
        EXPECT_EQ (s.probe.activeClock(), 0.0);
    }
}

TEST (FaceAnimation, NoBlinkWhileTheRoomCrossfades)
{
    // A blink that falls due during a crossfade into the middle room is not shown: the eyes close only
    // over a settled head.
    Scene s;
    s.setKnob (50.0f);
    for (int i = 0; i < 30; ++i)
        s.step ({ -30.0f });
    ASSERT_EQ (s.probe.roomTo(), 3);
    ASSERT_EQ (s.probe.roomBlend(), 1.0f);

    s.setKnob (35.0f);
    s.probe.nextBlink() = s.probe.activeClock(); // due on the next active tick
    s.step ({ -30.0f });
    ASSERT_EQ (s.probe.roomTo(), 2);
    ASSERT_GT (s.probe.blinkUntil(), s.probe.clock()) << "the blink fell due";
    while (s.probe.roomBlend() < 1.0f)
    {
        EXPECT_FALSE (s.probe.blinking()) << "progress " << s.probe.roomBlend();
        s.step ({ -30.0f });
    }
}

TEST (FaceAnimation, ShownGainReductionBelowFiveHundredthsIsNone)
{
    for (const auto& [gr, shown] : { std::pair { 0.05f, 0.05f }, std::pair { 0.049f, 0.0f } })
    {
        Scene s;
        s.step ({ -30.0f, silent, silent, gr });
        EXPECT_EQ (s.probe.grShown(), shown) << gr;
        EXPECT_EQ (s.probe.lampGlow() > 0.0f, shown > 0.0f);
    }
}

TEST (FaceAnimation, LampReadsTheGainReductionAlthoughTheSceneDrawsIt)
{
    // In face mode the lamp component paints nothing, but it stays the accessible read-out: its
    // description follows the shown gain reduction, which falls 40 dB/s once the reduction is gone.
    Scene s;
    ASSERT_TRUE (s.editor.hasFace());
    auto& lamp = s.editor.getLamp();
    const auto spoken = [&] { return lamp.createAccessibilityHandler()->getDescription(); };
    EXPECT_EQ (spoken(), "Gain reduction: none");

    s.step ({ -30.0f, silent, silent, 12.0f });
    EXPECT_EQ (spoken(), "Gain reduction: 12 decibels");
    EXPECT_NEAR (lamp.level, 1.0f - std::exp (-2.0f), 1e-6f);

    for (int i = 0; i < 6; ++i)
        s.step ({ -30.0f });
    EXPECT_EQ (spoken(), "Gain reduction: 8 decibels");
    for (int i = 0; i < 14; ++i)
        s.step ({ -30.0f });
    EXPECT_EQ (spoken(), "Gain reduction: none");
    EXPECT_EQ (lamp.level, 0.0f);
}

TEST (FaceAnimation, ShownGainReductionGoesDarkWhenTheInputStops)
{
    // The host stops with 30 dB of gain reduction on the lamp: no block comes any more. The last block's
    // reading is held for ten ticks, then it falls 40 dB/s until the lamp and its read-out are dark.
    Scene s;
    auto& lamp = s.editor.getLamp();
    for (int i = 0; i < 30; ++i)
        s.step ({ -20.0f, silent, silent, 30.0f });
    ASSERT_EQ (s.probe.grShown(), 30.0f);

    for (int i = 1; i <= 10; ++i)
        s.tick();
    EXPECT_EQ (s.probe.grShown(), 30.0f);
    EXPECT_EQ (lamp.getDescription(), "Gain reduction: 30 decibels");

    for (int i = 1; i <= 30; ++i)
        s.tick();
    EXPECT_NEAR (s.probe.grShown(), 10.0f, 1e-3f);
    EXPECT_EQ (lamp.getDescription(), "Gain reduction: 10 decibels");

    for (int i = 1; i <= 16; ++i)
        s.tick();
    EXPECT_EQ (s.probe.grShown(), 0.0f);
    EXPECT_EQ (s.probe.lampGlowPainted(), 0.0f);
    EXPECT_EQ (lamp.level, 0.0f);
    EXPECT_EQ (lamp.getDescription(), "Gain reduction: none");
}

TEST (FaceAnimation, HoseBlowsAtMostAboutAQuarterBecauseTheShownReductionFallsAtFortyDbPerSecond)
{
    // 30 dB of gain reduction that vanishes at once while the input stays loud: the shown value falls at
    // its fastest, 40 dB/s, which puts the hose's target at (40 - 25) / 55 = 0.2727.
    Scene s;
    for (int i = 0; i < 60; ++i)
        s.step ({ -30.0f, silent, silent, 30.0f });
    float highest = 0.0f, highestPainted = 0.0f;
    for (int i = 0; i < 120; ++i)
    {
        s.step ({ -30.0f });
        highest = std::max (highest, s.probe.hoseLevel());
        highestPainted = std::max (highestPainted, s.probe.hoseLevelPainted());
    }
    EXPECT_NEAR (highest, 15.0f / 55.0f, 0.002f);
    EXPECT_LE (highestPainted, highest);
    EXPECT_GT (highestPainted, 0.24f);
    EXPECT_EQ (s.probe.hoseLevel(), 0.0f);
    EXPECT_EQ (s.probe.hoseLevelPainted(), 0.0f);
}

TEST (FaceAnimation, PlaysAlongWithDrumsThroughTheProcessorWhileItsOwnTimerRuns)
{
    VuskProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.prepareToPlay (48000.0, 512);
    VuskEditor editor (processor);
    VuskEditorProbe probe (editor);
    editor.setSize (560, 420);

    DrumFeed feed (processor, bench::drumSignal (48000.0, 4.0));
    feed.start();
    bool kicked = false, legUp = false, snareArms = false, cymbalArms = false, tom = false, cymbal = false,
         squashed = false, lamp = false;
    for (int i = 0; i < 250; ++i)
    {
        pumpMessages (10.0);
        kicked |= probe.kickBoomPainted() > 0.0f;
        legUp |= probe.legRaisePainted() > 0.5f;
        snareArms |= probe.pose() == 0;
        cymbalArms |= probe.pose() == 3;
        tom |= probe.tomLiftPainted() > 0.0f;
        cymbal |= probe.cymbalStatePainted() != 0;
        squashed |= probe.squashPainted() > 0.0f;
        lamp |= probe.lampGlowPainted() > 0.0f;
    }
    feed.stop();

    EXPECT_TRUE (probe.animTimer().isTimerRunning());
    EXPECT_GT (probe.clock(), 2.0);
    EXPECT_GT (probe.lowHits(), 3);
    EXPECT_GT (probe.midHits(), 1);
    EXPECT_GT (probe.highHits(), 1);
    EXPECT_TRUE (kicked);
    EXPECT_TRUE (legUp);
    EXPECT_TRUE (snareArms);
    EXPECT_TRUE (cymbalArms);
    EXPECT_TRUE (tom);
    EXPECT_TRUE (cymbal);
    EXPECT_TRUE (squashed);
    EXPECT_TRUE (lamp);
    // Never on a screen, so nobody could see a repaint: the painted copies move, nothing is asked to paint.
    EXPECT_FALSE (probe.onScreen());
    EXPECT_EQ (probe.repaintCount(), 0);
}

TEST (FaceRepaint, TurningOnlyTheKnobRepaintsTheDial)
{
    Scene s;
    ASSERT_EQ (s.editor.getDesignArea(), juce::Rectangle<int> (0, 0, 560, 420));
    for (int i = 0; i < 30; ++i)
        s.tick();
    EXPECT_EQ (s.probe.repaintCount(), 0); // nothing moves in a fresh, silent scene

    s.setKnob (36.0f);
    s.tick();
    // "dial" [13, 329, 46, 46] grown by 2 design pixels, then by 2 screen pixels.
    EXPECT_EQ (s.probe.repaintLog(), (std::vector<juce::Rectangle<int>> { { 9, 325, 54, 54 } }));
    EXPECT_EQ (s.probe.repaintCount(), 1);
    EXPECT_EQ (s.probe.dialDegPainted(), s.editor.dialDegrees());
    s.tick();
    EXPECT_EQ (s.probe.repaintCount(), 1);
}

TEST (FaceRepaint, ALowHitRepaintsTheRoom)
{
    Scene s;
    s.step ({ -10.0f });
    ASSERT_EQ (s.probe.lowHits(), 1);
    EXPECT_EQ (s.probe.repaintLog().back(), juce::Rectangle<int> (0, 0, 560, 420));
}

TEST (FaceRepaint, LogKeepsTheFirst256WhileTheCountGoesOnAndSaturates)
{
    Scene s;
    s.probe.repaintDesign ({ 10.0f, 10.0f, 0.0f, 5.0f });
    s.probe.repaintDesign ({ 10.0f, 10.0f, 5.0f, NAN });
    EXPECT_EQ (s.probe.repaintCount(), 0);

    for (int i = 0; i < 300; ++i)
        s.probe.repaintDesign ({ (float) i, 0.0f, 1.0f, 1.0f });
    EXPECT_EQ (s.probe.repaintCount(), 300);
    ASSERT_EQ (s.probe.repaintLog().size(), 256u);
    EXPECT_EQ (s.probe.repaintLog().back(), juce::Rectangle<int> (253, 0, 5, 3));
    // Clipped to the design area.
    EXPECT_EQ (s.probe.repaintLog().front(), juce::Rectangle<int> (0, 0, 3, 3));

    // The count stops at its largest value instead of wrapping.
    s.probe.repaintCount() = INT_MAX - 1;
    for (int i = 0; i < 3; ++i)
        s.probe.repaintDesign ({ 1.0f, 1.0f, 1.0f, 1.0f });
    EXPECT_EQ (s.probe.repaintCount(), INT_MAX);
}

TEST (FaceRepaint, RepaintsStopOnceTheSceneSettlesInSilence)
{
    struct Case
    {
        const char* what;
        bool blocksKeepComing;
    };
    for (const auto& c : { Case { "silent blocks", true }, Case { "no audio", false } })
    {
        SCOPED_TRACE (c.what);
        Scene s;
        // Three seconds of a drum pattern with gain reduction at the hardest knob.
        s.setKnob (100.0f);
        for (int i = 0; i < 180; ++i)
            s.step ({ i % 30 == 0 ? -6.0f : -40.0f, i % 30 == 15 ? -8.0f : -45.0f, i % 10 == 5 ? -12.0f : -50.0f,
                      i % 30 < 3 ? 14.0f : 4.0f });
        ASSERT_GT (s.probe.repaintCount(), 100);

        int lastChange = 0;
        int previous = s.probe.repaintCount();
        for (int i = 1; i <= 15 * 60; ++i)
        {
            if (c.blocksKeepComing)
                s.block ({});
            s.tick();
            if (s.probe.repaintCount() != previous)
                lastChange = i;
            previous = s.probe.repaintCount();
        }
        // The leg sinks 2.5 s after the last kick; after that nothing moves.
        EXPECT_LT (lastChange, 4 * 60);
        EXPECT_EQ (s.probe.pose(), 5);
    }
}

TEST (FaceRepaint, EveryPixelThatChangesLiesInARegionTheTickRepainted)
{
    // A window shows only what the ticks invalidate; a pixel that changes outside those regions stays
    // stale on screen. Drums at three knob settings, then silence, painted after every tick.
    Scene s;
    s.tick();
    auto before = snapshot::of (s.editor);
    s.probe.repaintLog().clear();
    int ticks = 0, changed = 0;

    const auto paintAndCompare = [&]
    {
        ++ticks;
        const auto after = snapshot::of (s.editor);
        const juce::Image::BitmapData was (before, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData now (after, juce::Image::BitmapData::readOnly);
        const auto& regions = s.probe.repaintLog();
        int outside = 0;
        juce::Point<int> first;
        for (int y = 0; y < after.getHeight(); ++y)
            for (int x = 0; x < after.getWidth(); ++x)
            {
                if (std::memcmp (was.getPixelPointer (x, y), now.getPixelPointer (x, y), (size_t) now.pixelStride) == 0)
                    continue;
                ++changed;
                if (std::none_of (regions.begin(), regions.end(), [&] (auto r) { return r.contains (x, y); }))
                    if (outside++ == 0)
                        first = { x, y };
            }
        EXPECT_EQ (outside, 0) << "tick " << ticks << ": first at " << first.toString();
        before = after;
        s.probe.repaintLog().clear();
    };

    for (const float knob : { 100.0f, 50.0f, 35.0f })
    {
        s.setKnob (knob);
        for (int i = 0; i < 150; ++i)
        {
            s.step ({ i % 30 == 0 ? -6.0f : -40.0f, i % 30 == 15 ? -8.0f : -45.0f, i % 10 == 5 ? -12.0f : -50.0f,
                      i % 30 < 3 ? 14.0f : 4.0f });
            paintAndCompare();
        }
    }
    for (int i = 0; i < 200; ++i)
    {
        s.tick();
        paintAndCompare();
    }
    EXPECT_GT (changed, 100000);
}

TEST (FaceRepaint, ClownAreaIsTheDrummerWithTheKit)
{
    Scene s;
    // "clown" [209, 91, 159, 186] with "kitArea" [246, 185, 80, 94], which reaches 2 pixels lower.
    EXPECT_EQ (s.editor.getClownArea(), juce::Rectangle<int> (209, 91, 159, 188));
}

TEST (FaceStress, SetsTheCostliestPaintedStateWithoutRepaintingInFaceModeOnly)
{
    {
        Scene s;
        s.editor.stressForTool();
        EXPECT_FALSE (s.probe.animTimer().isTimerRunning());
        EXPECT_EQ (s.probe.roomBlend(), 0.5f);
        EXPECT_EQ (s.probe.roomTo(), 4);
        EXPECT_EQ (s.probe.roomFrom(), 3);
        EXPECT_TRUE (s.probe.blinking());
        EXPECT_EQ (s.probe.hoseLevelPainted(), 1.0f);
        EXPECT_EQ (s.probe.sweatAgePainted(), 0.3f);
        EXPECT_EQ (s.probe.hoseLevel(), 0.0f); // live values untouched
        EXPECT_EQ (s.probe.repaintCount(), 0);
        const auto mid =
            s.probe.roomMaskTo().getPixelAt (10, 10).getAlpha() + s.probe.roomMaskFrom().getPixelAt (10, 10).getAlpha();
        EXPECT_EQ (mid, 255);
    }
    {
        SceneArt art ({ 1 }, { "dial" });
        VuskProcessor processor;
        VuskEditor editor (processor, art.source());
        VuskEditorProbe probe (editor);
        ASSERT_FALSE (editor.hasFace());
        editor.stressForTool();
        EXPECT_FALSE (probe.animTimer().isTimerRunning());
        EXPECT_EQ (probe.roomBlend(), 1.0f);
        EXPECT_FALSE (probe.blinking());
        EXPECT_EQ (probe.hoseLevelPainted(), 0.0f);
    }
}
