// What the editor's caches hold once the knob stops turning: what only the turning knob needed is given
// back, what the still knob shows is kept.
#include "EditorDevicePixels.h"
#include "EditorProbe.h"
#include "PaintFrames.h"
#include "RecordedMeters.h"
#include "SceneArt.h"
#include "SetKnob.h"

#include "zq/PageMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

TEST (CacheMemory, WhatOnlyATurningKnobUsedIsGivenBackOnceItStops)
{
    const auto meters = bench::recordMeters (4.0);
    VuskProcessor processor;
    VuskEditor editor (processor); // the shipped art
    VuskEditorProbe probe (editor);
    probe.animTimer().stopTimer();
    // UI scale 0.84: every layer is resampled, so the caches take part. Every layer's art is decoded
    // first, so that the pages in use change only with the caches.
    editor.setSize (840, 630);
    setKnob (processor, 35.0f);
    ASSERT_TRUE (bench::warm (editor, 1.0f));

    // Every tick paints the whole scene, as a window kept being repainted would, so that a still scene
    // keeps asking for what it shows.
    auto frame = bench::frameImage (editor, 1.0f);
    size_t next = 0;
    const auto play = [&] (double seconds, bool drums, const std::function<void (int)>& perTick)
    {
        for (int t = 0; t < (int) (seconds / bench::tickSeconds); ++t)
        {
            perTick (t);
            bench::publish (processor, meters[next++ % meters.size()], ! drums);
            bench::stepForRegions (editor, bench::tickSeconds);
            bench::paintFrame (editor, frame, 1.0f);
        }
    };
    const auto& cache = probe.renderCache();
    const auto wait = DevicePixels::unusedSeconds + 1.0;

    // Still, without drums: the held layers of the still scene.
    play (2.0 * wait, false, [] (int) {});
    const auto still = cache.bytes();
    const auto stillLayers = cache.renderedLayers();
    const auto stillPages = zq::PageBlock::bytesMapped();
    ASSERT_GT (stillLayers, 5);
    ASSERT_GT (still, 0u);

    // Swept 0 -> 100 -> 0 every 2 s with drums playing, a drag setting the knob each tick: rooms in
    // crossfades, squashes and bounces, the dial at every angle.
    size_t most = 0;
    play (4.0, true,
          [&] (int t)
          {
              const auto phase = (float) (t % 120) / 60.0f;
              setKnob (processor, 100.0f * (phase <= 1.0f ? phase : 2.0f - phase));
              most = std::max (most, cache.bytes());
          });
    EXPECT_GT (most, still + still / 2) << "the sweep asked for much more than the still scene";

    // Back where it was and still again, the drums stopped: once the scene has come to rest (within a
    // second) and the let-go time is over, what is held is what the still scene held, and the pages of
    // the rest are back with the system.
    setKnob (processor, 35.0f);
    play (1.0 + wait, false, [] (int) {});
    EXPECT_EQ (cache.bytes(), still);
    EXPECT_EQ (cache.renderedLayers(), stillLayers);
    EXPECT_EQ (zq::PageBlock::bytesMapped(), stillPages);
}

TEST (CacheMemory, AScenePaintedNoMoreGivesBackWhatItHeld)
{
    VuskProcessor processor;
    SceneArt art;
    VuskEditor editor (processor, art.source());
    VuskEditorProbe probe (editor);
    probe.animTimer().stopTimer();
    editor.setSize (840, 630);

    auto frame = bench::frameImage (editor, 1.0f);
    for (int paint = 0; paint < 4; ++paint)
    {
        bench::stepForRegions (editor, bench::tickSeconds);
        bench::paintFrame (editor, frame, 1.0f);
    }
    ASSERT_GT (probe.renderCache().renderedLayers(), 5);

    // Nothing moves, so nothing is painted: the ticks alone let it go.
    for (int tick = 0; tick < (int) ((DevicePixels::unusedSeconds + 0.5) / bench::tickSeconds); ++tick)
        EXPECT_TRUE (bench::stepForRegions (editor, bench::tickSeconds).isEmpty()) << tick;
    EXPECT_EQ (probe.renderCache().bytes(), 0u);
    EXPECT_EQ (probe.renderCache().renderedLayers(), 0);
}
