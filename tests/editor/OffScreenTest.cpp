#include "EditorOnArt.h"
#include "MessagePump.h"
#include "PictureDifference.h"

#include "XWindows.h"

#include <gtest/gtest.h>

namespace
{
// Lies over the whole editor and draws nothing: every paint of any part of the editor reaches it.
struct PaintSpy : juce::Component
{
    PaintSpy() { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics& g) override
    {
        ++paints;
        painted = painted.getUnion (g.getClipBounds());
    }

    void reset()
    {
        paints = 0;
        painted = {};
    }

    int paints = 0;
    juce::Rectangle<int> painted;
};

// The face editor in a top-level window of its own, its timer's callback run by the test, fed drum blocks.
struct WindowedEditor
{
    explicit WindowedEditor (const juce::StringArray& without = {}) : e (without)
    {
        e.probe.animTimer().stopTimer();
        e.editor.setSize (560, 420);
        e.editor.addToDesktop (0);
        e.editor.setVisible (true);
        e.editor.addAndMakeVisible (spy);
        spy.setBounds (e.editor.getLocalBounds());
        window = XWindows::of (e.editor);
    }

    ~WindowedEditor() { e.editor.removeFromDesktop(); }

    // One timer callback about a frame after the last, with a loud block on every eighth.
    void ticks (int count, bool drums)
    {
        for (int i = 0; i < count; ++i)
        {
            if (drums)
            {
                const auto hit = (++blocks % 8) == 0;
                e.processor.bandLowPeak.store (hit ? 0.7f : 0.001f);
                e.processor.bandMidPeak.store (hit ? 0.5f : 0.001f);
                e.processor.grPeakDb.store (hit ? 9.0f : 2.0f);
                e.processor.blockCounter.fetch_add (1);
            }
            e.probe.animate();
            pump::during (16);
        }
    }

    // The server reports a change to the editor's own connection a moment after it is made; the editor
    // takes it up on one of the next few ticks, without waiting for a periodic look.
    bool within5Ticks (const std::function<bool()>& done)
    {
        for (int i = 0; i < 5 && ! done(); ++i)
            ticks (1, false);
        return done();
    }

    // What the server shows of the window, and the editor as a fresh whole paint draws it now.
    juce::Image shown() { return x.grab (window, 560, 420); }
    juce::Image fresh()
    {
        auto image = e.editor.createComponentSnapshot (e.editor.getLocalBounds(), true, 1.0f)
                         .convertedToFormat (juce::Image::RGB);
        spy.reset();
        return image;
    }

    EditorOnArt e;
    PaintSpy spy;
    XWindows x;
    xcb_window_t window = 0;
    int blocks = 0;
};
} // namespace

TEST (OffScreen, NoRepaintWhileNotSeenAndAWholeOneWhenSeenAgain)
{
    struct Case
    {
        const char* what;
        void (*hide) (WindowedEditor&);
        void (*show) (WindowedEditor&);
    };
    const Case cases[] = {
        // The window keeps its old pixels while iconified: only a whole repaint puts the new scene there.
        { "iconified, kept mapped", [] (WindowedEditor& w) { w.x.setWmState (w.window, 3); },
          [] (WindowedEditor& w) { w.x.setWmState (w.window, 1); } },
        { "unmapped", [] (WindowedEditor& w) { w.x.unmap (w.window); },
          [] (WindowedEditor& w) { w.x.map (w.window); } },
    };

    for (const auto& c : cases)
    {
        WindowedEditor w;
        ASSERT_TRUE (w.e.editor.hasFace());
        ASSERT_TRUE (w.x.ok());
        ASSERT_TRUE (pump::until (
            [&]
            {
                w.ticks (1, false);
                return w.e.probe.onScreen() && w.spy.paints > 0;
            },
            5000))
            << c.what;

        // Seen: the drums move the scene and it is painted.
        w.spy.reset();
        const auto asked = w.e.probe.repaintCount();
        w.ticks (24, true);
        EXPECT_GT (w.e.probe.repaintCount(), asked) << c.what;
        EXPECT_GT (w.spy.paints, 0) << c.what;

        // Quiet until the drummer rests: the picture as it was when the window went.
        w.ticks (90, false);
        pump::during (100);
        const auto before = w.shown();

        // The knob turned just before (its slider repaints while seen); the scene takes it up unseen.
        auto* knob = w.e.processor.apvts.getParameter ("vusk");
        knob->setValueNotifyingHost (knob->convertTo0to1 (90.0f));
        pump::during (100);

        c.hide (w);
        ASSERT_TRUE (w.within5Ticks ([&] { return ! w.e.probe.onScreen(); })) << c.what;
        w.spy.reset();
        const auto askedBefore = w.e.probe.repaintCount();
        const auto logBefore = w.e.probe.repaintLog();
        const auto hitsBefore = w.e.probe.lowHits();
        // Drums, then quiet until everything has settled, so that the first tick seen again moves nothing.
        w.ticks (40, true);
        w.ticks (100, false);
        pump::during (100);
        EXPECT_GT (w.e.probe.lowHits(), hitsBefore) << c.what; // the scene went on
        EXPECT_EQ (w.e.probe.roomTo(), 5) << c.what;
        EXPECT_EQ (w.e.probe.roomBlend(), 1.0f) << c.what;
        EXPECT_EQ (w.e.probe.repaintCount(), askedBefore) << c.what;
        EXPECT_EQ (w.e.probe.repaintLog(), logBefore) << c.what;
        EXPECT_EQ (w.spy.paints, 0) << c.what;

        // Seen again: the first tick asks for all of it, and what the window shows is a fresh whole paint.
        const auto askedUnseen = w.e.probe.repaintCount();
        c.show (w);
        ASSERT_TRUE (w.within5Ticks ([&] { return w.e.probe.onScreen(); })) << c.what;
        EXPECT_EQ (w.e.probe.repaintCount(), askedUnseen) << c.what << ": the scene was not settled";
        ASSERT_TRUE (pump::until ([&] { return w.spy.paints > 0; }, 3000)) << c.what;
        pump::during (100);
        EXPECT_EQ (w.spy.painted, w.e.editor.getLocalBounds()) << c.what;
        const auto after = w.shown();
        const auto expected = w.fresh();
        EXPECT_GT (PictureDifference::of (before, expected).largest, 40) << c.what << ": the scene did not change";
        const auto d = PictureDifference::of (after, expected);
        EXPECT_LE (d.largest, 2) << c.what << ": " << d.differing << " pixels apart";
    }
}

TEST (OffScreen, TheCodeModeLampFollowsUnseenAndShowsWhenSeenAgain)
{
    WindowedEditor w (EditorOnArt::codeMode());
    ASSERT_FALSE (w.e.editor.hasFace());
    ASSERT_TRUE (w.x.ok());
    ASSERT_TRUE (pump::until (
        [&]
        {
            w.ticks (1, false);
            return w.e.probe.onScreen() && w.spy.paints > 0;
        },
        5000));
    pump::during (100);
    const auto before = w.shown();

    w.x.unmap (w.window);
    ASSERT_TRUE (w.within5Ticks ([&] { return ! w.e.probe.onScreen(); }));
    w.spy.reset();
    for (int i = 0; i < 30; ++i)
    {
        w.e.block (20.0f);
        w.ticks (1, false);
    }
    pump::during (100);
    EXPECT_GT (w.e.probe.codeLampLevel(), 0.9f); // the lamp went on glowing
    EXPECT_EQ (w.spy.paints, 0);

    w.x.map (w.window);
    ASSERT_TRUE (w.within5Ticks ([&] { return w.e.probe.onScreen(); }));
    ASSERT_TRUE (pump::until ([&] { return w.spy.paints > 0; }, 3000));
    pump::during (100);
    const auto expected = w.fresh();
    EXPECT_GT (PictureDifference::of (before, expected).largest, 40) << "the lamp did not change";
    EXPECT_LE (PictureDifference::of (w.shown(), expected).largest, 2);
}
