// The scene stack on flat-colour art: every layer has a colour of its own, so a pixel tells which layer
// is on top there, and order, mask, clip and transform faults show without golden images.
#include "EditorProbe.h"
#include "PluginProcessor.h"
#include "SceneArt.h"
#include "Snapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <tuple>

namespace
{
juce::Colour of (const juce::String& layer)
{
    return SceneArt::colourOf (layer);
}

juce::String hex (juce::Colour c)
{
    return c.toDisplayString (true);
}

// One editor at the design size on flat-colour art, its animation timer stopped so that only the test
// sets the painted state.
struct Scene
{
    explicit Scene (std::initializer_list<int> densities = { 1 }, int width = 560, int height = 420,
                    const std::function<void (FakeArt&)>& change = {})
        : art (densities)
    {
        if (change)
            change (art.fake());
        editor = std::make_unique<VuskEditor> (processor, art.source());
        editor->setSize (width, height);
        probe().animTimer().stopTimer();
    }

    VuskEditorProbe probe() { return VuskEditorProbe (*editor); }

    juce::Image shot (float scale = 1.0f)
    {
        image = snapshot::of (*editor, scale);
        shotScale = scale;
        return image;
    }

    // The colour at a design point of the last shot.
    juce::Colour at (float x, float y) const
    {
        const auto p = juce::Point<float> (x + 0.5f, y + 0.5f).transformedBy (editor->designToScreen()) * shotScale;
        return image.getPixelAt ((int) std::floor (p.x), (int) std::floor (p.y));
    }

    // Settled in one room state.
    void settle (int state)
    {
        auto pr = probe();
        pr.roomTo() = pr.roomFrom() = pr.roomTarget() = state;
        pr.roomBlend() = 1.0f;
    }

    // A crossfade half way, the new state's masks letting it through left of the masks' middle only.
    void crossfade (int from, int to)
    {
        auto pr = probe();
        pr.roomFrom() = from;
        pr.roomTo() = pr.roomTarget() = to;
        pr.roomBlend() = 0.5f;
        splitMasks (pr.roomMaskTo(), pr.roomMaskFrom());
        splitMasks (pr.headMaskTo(), pr.headMaskFrom());
    }

    static void splitMasks (juce::Image& to, juce::Image& from)
    {
        for (auto* mask : { &to, &from })
        {
            const auto w = mask->getWidth();
            const bool isTo = mask == &to;
            mask->clear (mask->getBounds(), juce::Colours::transparentBlack);
            mask->clear (isTo ? juce::Rectangle<int> (0, 0, w / 2, mask->getHeight())
                              : juce::Rectangle<int> (w / 2, 0, w - w / 2, mask->getHeight()),
                         juce::Colours::white);
        }
    }

    VuskProcessor processor;
    SceneArt art;
    std::unique_ptr<VuskEditor> editor;
    juce::Image image;
    float shotScale = 1.0f;
};

#define EXPECT_LAYER(scene, x, y, layer)                                                                               \
    EXPECT_EQ (hex ((scene).at (x, y)), hex (of (layer))) << "at (" << (x) << ", " << (y) << ") expected " << (layer)

bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}
} // namespace

TEST (PaintingTest, DensityLevelCoversThePixelScale)
{
    const struct
    {
        float scale;
        int level;
    } table[] = { { 0.5f, 1 }, { 1.0f, 1 },   { 1.0005f, 1 }, { 1.25f, 2 }, { 1.5f, 2 },
                  { 2.0f, 2 }, { 2.002f, 3 }, { 3.0f, 3 },    { 4.0f, 3 },  { std::nanf (""), 1 } };
    for (const auto& row : table)
        EXPECT_EQ (VuskEditor::densityLevel (row.scale), row.level) << row.scale;
}

TEST (PaintingTest, NamesOfStatesAndPosesClamp)
{
    const char* rooms[] = { "room0", "room20", "panel", "room50", "room75", "room100" };
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ (VuskEditor::roomName (s), rooms[s]);

    EXPECT_EQ (VuskEditor::poseName (-1), "armsHit");
    EXPECT_EQ (VuskEditor::poseName (3), "armsCymbalHit");
    EXPECT_EQ (VuskEditor::poseName (7), "armsSilence");
}

TEST (PaintingTest, TransformsMoveThePivotsAsTheSceneNeedsThem)
{
    Scene scene;
    auto& e = *scene.editor;
    const auto centre = e.point ("dialCentre");

    // The dial art is drawn at rest at the manifest's angle; knob 0 turns it -77 degrees, 100 by +143.
    const auto rest = e.rect ("dialAngle").getX();
    for (const auto& [turn, expected] : { std::pair { -77.0f, -77.0f }, { 143.0f, 143.0f }, { 0.0f, 0.0f } })
    {
        const auto t = e.dialTransform (rest + turn);
        const auto p = juce::Point<float> (centre.x + 10.0f, centre.y).transformedBy (t) - centre;
        EXPECT_NEAR (juce::radiansToDegrees (std::atan2 (p.y, p.x)), expected, 0.01);
        EXPECT_NEAR (p.getDistanceFromOrigin(), 10.0f, 1e-3f);
    }

    // Squash 1: the floor line stays, the room's height above it shrinks by 1.2 %; the drummer moves 1.6 down.
    const auto floorY = e.point ("floorY").y;
    EXPECT_NEAR (juce::Point<float> (100.0f, floorY).transformedBy (e.squashTransform (1.0f)).y, floorY, 1e-3f);
    EXPECT_NEAR (juce::Point<float> (100.0f, 0.0f).transformedBy (e.squashTransform (1.0f)).y, floorY * 0.012f, 1e-3f);
    EXPECT_TRUE (e.squashTransform (0.0f).isIdentity());
    EXPECT_TRUE (e.bounceTransform (0.0f).isIdentity());
    EXPECT_NEAR (juce::Point<float>().transformedBy (e.bounceTransform (1.0f)).y, 1.6f, 1e-6f);

    // Sweat at age 0.5: scaled 1.05 about the head centre and raised 3.75.
    const auto hc = e.point ("headCentre");
    const auto s = juce::Point<float> (hc.x + 10.0f, hc.y).transformedBy (e.sweatTransform (0.5f));
    EXPECT_NEAR (s.x, hc.x + 10.5f, 1e-3f);
    EXPECT_NEAR (s.y, hc.y - 3.75f, 1e-3f);

    // Ripples at age 0: 0.75 x 0.9 about the kit centre; at 0.99 the determinant is about 1.289.
    EXPECT_NEAR (e.rippleTransform (0.0f).getDeterminant(), 0.675f, 1e-5f);
    EXPECT_NEAR (e.rippleTransform (0.99f).getDeterminant(), 1.289f, 1e-3f);
    EXPECT_TRUE (e.point ("kitCentre").transformedBy (e.rippleTransform (0.3f)).getDistanceFrom (e.point ("kitCentre"))
                 < 1e-3f);

    // The leg lifts by the manifest's pair at full lift: 7 degrees about the hip, 4.47 up.
    const auto hip = e.point ("hip");
    EXPECT_NEAR (hip.transformedBy (e.legTransform (1.0f)).y, hip.y - 4.47f, 1e-3f);
}

TEST (PaintingTest, MicrophonesLeanAndSinkWithTheRoomAndBounceWithTheSquash)
{
    Scene scene;
    auto& e = *scene.editor;
    auto probe = scene.probe();
    const auto footL = e.point ("micFootL");
    const auto footR = e.point ("micFootR");

    scene.settle (5);
    EXPECT_FLOAT_EQ (e.micState ("micLean"), 9.0f);
    EXPECT_NEAR (footL.transformedBy (e.micTransform (0, 0.0f)).y, footL.y + 10.055f, 1e-3f);

    // Half way from 3 to 4 the lean is between 2.5 and 5; the left mic turns the other way from the right.
    scene.crossfade (3, 4);
    EXPECT_FLOAT_EQ (e.micState ("micLean"), 3.75f);
    const auto top = [] (juce::Point<float> foot, juce::AffineTransform t)
    { return juce::Point<float> (foot.x, foot.y - 100.0f).transformedBy (t).x - foot.x; };
    EXPECT_LT (top (footL, e.micTransform (0, 0.0f)), -1.0f);
    EXPECT_GT (top (footR, e.micTransform (1, 0.0f)), 1.0f);

    probe.squashPainted() = 1.0f;
    scene.settle (2);
    EXPECT_NEAR (footR.transformedBy (e.micTransform (1, 0.0f)).y, footR.y + 1.6f, 1e-3f);
}

TEST (PaintingTest, KnobAt35AtRestShowsThePanelHead35AndTheKit)
{
    Scene scene;
    ASSERT_TRUE (scene.editor->hasFace());
    scene.settle (2);
    scene.shot();

    EXPECT_LAYER (scene, 500, 40, "panel");        // the room pass adds nothing over the panel
    EXPECT_LAYER (scene, 300, 102, "head35");      // above the arms
    EXPECT_LAYER (scene, 230, 150, "armsSilence"); // the resting pose
    EXPECT_LAYER (scene, 300, 262, "kit");
    EXPECT_LAYER (scene, 260, 225, "tomL");
    EXPECT_LAYER (scene, 310, 225, "tomR");
    EXPECT_LAYER (scene, 280, 190, "cymbal"); // over the arms
    EXPECT_LAYER (scene, 150, 200, "micL");
    EXPECT_LAYER (scene, 410, 200, "micR");
    EXPECT_LAYER (scene, 225, 250, "kickLeg");
    EXPECT_LAYER (scene, 350, 240, "body");
    EXPECT_LAYER (scene, 200, 270, "panel"); // no lip in state 2
    EXPECT_LAYER (scene, 36, 352, "dial");
    EXPECT_LAYER (scene, 120, 300, "panel"); // no air in the hose, no glow
    EXPECT_LAYER (scene, 5, 300, "panel");
    EXPECT_LAYER (scene, 300, 145, "armsSilence"); // neither wince nor blink
}

TEST (PaintingTest, OverlaysFollowTheirConditionsAndOpacities)
{
    // Clear resting arms, so that the face under them shows.
    Scene scene ({ 1 }, 560, 420,
                 [] (FakeArt& art) { art.image ("armsSilence", 1, juce::Image (juce::Image::ARGB, 138, 110, true)); });
    auto probe = scene.probe();
    scene.settle (2);

    scene.shot();
    EXPECT_LAYER (scene, 289, 143, "head35");
    probe.blinking() = true;
    scene.shot();
    EXPECT_LAYER (scene, 289, 143, "blink");
    probe.wincing() = true; // wince wins over blink
    scene.shot();
    EXPECT_LAYER (scene, 289, 143, "wince");
    probe.pose() = 0;
    scene.shot();
    EXPECT_LAYER (scene, 289, 143, "armsHit"); // the arms come over the face

    probe.kickBoomPainted() = 1.0f;
    probe.flashLevelPainted() = 1.0f;
    probe.lampGlowPainted() = 1.0f;
    scene.shot();
    EXPECT_LAYER (scene, 300, 265, "kickBoom");
    EXPECT_LAYER (scene, 300, 208, "flash");
    EXPECT_LAYER (scene, 5, 300, "lampLit");
    EXPECT_LAYER (scene, 36, 352, "dial"); // the dial stays over the lamp's glow

    // Half a flash mixes half way with what lies under it.
    probe.flashLevelPainted() = 0.5f;
    scene.shot();
    const auto under = of ("cymbal");
    EXPECT_TRUE (near (scene.at (300, 204), under.interpolatedWith (of ("flash"), 0.5f))) << hex (scene.at (300, 204));
}

TEST (PaintingTest, PoseAndCymbalIndicesClamp)
{
    Scene scene;
    auto probe = scene.probe();
    scene.settle (2);

    const struct
    {
        int pose, cymbal;
        const char* arms;
        const char* plate;
    } table[] = { { 7, 3, "armsSilence", "cymbalR" },
                  { -1, -1, "armsHit", "cymbal" },
                  { 4, 1, "armsCymbalMid", "cymbalL" } };
    for (const auto& row : table)
    {
        probe.pose() = row.pose;
        probe.cymbalStatePainted() = row.cymbal;
        scene.shot();
        EXPECT_LAYER (scene, 230, 150, row.arms);
        EXPECT_LAYER (scene, 280, 190, row.plate);
    }
}

TEST (PaintingTest, CrossfadeDrawsTheOldRoomWholeAndDissolvesHeadAndLip)
{
    Scene scene;
    scene.crossfade (1, 3);
    scene.shot();

    // Left of the masks' middle the new state, right of it the old one.
    EXPECT_LAYER (scene, 40, 40, "room50");
    EXPECT_LAYER (scene, 520, 40, "room20");
    EXPECT_LAYER (scene, 255, 102, "head50");
    EXPECT_LAYER (scene, 335, 102, "head20");
    // Only the new state has a lip: at its own rectangle, masked over the whole room.
    EXPECT_LAYER (scene, 200, 270, "lip50");
    EXPECT_LAYER (scene, 400, 270, "room20");
    EXPECT_LAYER (scene, 138, 240, "room50"); // "lip75" would start here
}

TEST (PaintingTest, LipsOfTheCrushedStatesLieOverTheDrummer)
{
    Scene scene;
    const struct
    {
        int state;
        float x, y;
        const char* lip;
    } table[] = { { 3, 200, 270, "lip50" }, { 4, 138, 240, "lip75" }, { 5, 150, 130, "lip100" } };

    for (const auto& row : table)
    {
        scene.settle (row.state);
        scene.shot();
        EXPECT_LAYER (scene, row.x, row.y, row.lip) << "state " << row.state;
        EXPECT_LAYER (scene, 500, 40, VuskEditor::roomName (row.state));
    }

    // lip100 covers the left microphone and the drummer's head in state 5.
    EXPECT_LAYER (scene, 300, 160, "lip100");
    scene.settle (1);
    scene.shot();
    EXPECT_LAYER (scene, 200, 270, "room20");
}

TEST (PaintingTest, SquashPressesTheRoomAboveTheFloorOnlyAndBouncesTheDrummer)
{
    // The room in three bands, so that the squash and its clip show on flat art: the split at 100 moves
    // down with the squash, the one at 400 lies below the floor and must stay. State 2 draws the panel a
    // second time, squashed, over the base's.
    const auto a = juce::Colour (0xff102030), b = juce::Colour (0xff405060), c = juce::Colour (0xff708090);
    juce::Image bands (juce::Image::ARGB, 560, 420, false);
    bands.clear ({ 0, 0, 560, 100 }, a);
    bands.clear ({ 0, 100, 560, 300 }, b);
    bands.clear ({ 0, 400, 560, 20 }, c);

    for (const auto state : { 0, 2 })
    {
        SCOPED_TRACE (state);
        Scene scene ({ 1 }, 560, 420, [&] (FakeArt& art) { art.image (VuskEditor::roomName (state), 1, bands); });
        scene.settle (state);
        scene.shot();
        EXPECT_EQ (hex (scene.at (500, 100)), hex (b));
        EXPECT_EQ (hex (scene.at (500, 399)), hex (b));
        EXPECT_EQ (hex (scene.at (340, 267)), hex (b));
        EXPECT_EQ (hex (scene.at (150, 253)), hex (b));

        scene.probe().squashPainted() = 1.0f;
        scene.shot();
        EXPECT_EQ (hex (scene.at (500, 100)), hex (a)); // the room's top came down about 2 pixels
        EXPECT_EQ (hex (scene.at (500, 399)), hex (b)); // unclipped, the squashed copy would show c here
        EXPECT_EQ (hex (scene.at (500, 401)), hex (c));
        EXPECT_LAYER (scene, 340, 267, "body"); // moved down 1.6 with the bounce
        EXPECT_LAYER (scene, 150, 253, "micL");
    }
}

TEST (PaintingTest, HoseFadesWithTheRoomState)
{
    Scene scene;
    auto probe = scene.probe();
    probe.hoseLevelPainted() = 1.0f;

    const struct
    {
        int from, to;
        float blend, factor;
    } table[] = {
        { 2, 2, 1.0f, 1.0f }, { 3, 3, 1.0f, 0.5f }, { 4, 4, 1.0f, 0.0f }, { 3, 4, 0.5f, 0.25f }, { 4, 2, 0.5f, 0.5f }
    };

    for (const auto& row : table)
    {
        if (row.blend < 1.0f)
            scene.crossfade (row.from, row.to);
        else
            scene.settle (row.to);

        probe.hoseLevelPainted() = 0.0f;
        scene.shot();
        const auto under = scene.at (120, 300);
        probe.hoseLevelPainted() = 1.0f;
        scene.shot();
        EXPECT_TRUE (near (scene.at (120, 300), under.interpolatedWith (of ("hose"), row.factor)))
            << row.from << " -> " << row.to << ": " << hex (scene.at (120, 300));
        EXPECT_LAYER (scene, 20, 300, "puff"); // the puff at the full level, over the hose
    }
}

TEST (PaintingTest, DialTurnsAboutItsCentre)
{
    Scene scene;
    auto& e = *scene.editor;
    const auto dial = e.rect ("dial");
    const auto rest = e.rect ("dialAngle").getX();

    for (const auto turn : { -77.0f, 143.0f })
    {
        scene.probe().dialDegPainted() = rest + turn;
        scene.shot();
        const auto inverse = e.dialTransform (rest + turn).inverted();

        // Every pixel well inside the turned square is the dial, every one well outside is not.
        int inside = 0, outside = 0;
        for (float y = dial.getY() - 10.0f; y < dial.getBottom() + 10.0f; y += 1.0f)
            for (float x = dial.getX() - 10.0f; x < dial.getRight() + 10.0f; x += 1.0f)
            {
                const auto p = juce::Point<float> (x + 0.5f, y + 0.5f).transformedBy (inverse);
                const bool isDial = scene.at (x, y) == of ("dial");
                if (dial.reduced (1.5f).contains (p))
                {
                    ++inside;
                    EXPECT_TRUE (isDial) << turn << " at " << x << ", " << y;
                }
                else if (! dial.expanded (1.5f).contains (p))
                {
                    ++outside;
                    EXPECT_FALSE (isDial) << turn << " at " << x << ", " << y;
                }
            }
        EXPECT_GT (inside, 1500);
        EXPECT_GT (outside, 1000);
    }
}

TEST (PaintingTest, RipplesComeFromTheWarmCacheOnlyAtTheirOwnLevel)
{
    Scene scene;
    auto probe = scene.probe();
    scene.settle (2);

    // A warm image unlike the art, so a pixel tells where the layer came from.
    const auto warm = juce::Colours::white;
    probe.warmLevel() = 2;
    probe.warmCache()["ripples"] = FakeArt::solidImage (738, 136, warm);

    const auto drawn = [&] (float age)
    {
        return snapshot::drawn (1120, 840,
                                [&] (juce::Graphics& g)
                                {
                                    g.addTransform (juce::AffineTransform::scale (2.0f));
                                    probe.drawLayer (g, "ripples", scene.editor->rect ("ripples"),
                                                     scene.editor->rippleTransform (age), 1.0f);
                                });
    };

    // The kit centre stays put under the ripple growth.
    const auto centre = scene.editor->point ("kitCentre") * 2.0f;
    EXPECT_EQ (hex (drawn (0.0f).getPixelAt ((int) centre.x, (int) centre.y)), hex (warm)); // s about 1.64: level 2
    EXPECT_EQ (hex (drawn (0.99f).getPixelAt ((int) centre.x, (int) centre.y)), hex (of ("ripples"))); // s 2.27: 3

    // The whole paint at pixel scale 2 takes the young ripples from the cache as well.
    probe.rippleAgePainted() = 0.0f;
    scene.shot (2.0f);
    EXPECT_EQ (hex (scene.at (200, 280)), hex (warm));
}

TEST (PaintingTest, SceneFitsEveryWindowSizeAndLeavesTheLetterboxAlone)
{
    Scene scene ({ 1, 2 });
    auto probe = scene.probe();
    scene.settle (5);
    // A mic pushed flat to the right reaches past the scene's edge; nothing may spill into the margin.
    probe.springPosPainted() = 100.0f;

    // Design size, UI scale 1.5 and 2, a wide and a tall window, as a user drags it.
    for (const auto& [w, h] : { std::pair { 560, 420 }, { 840, 630 }, { 1120, 840 }, { 1000, 600 }, { 600, 900 } })
    {
        SCOPED_TRACE (juce::String (w) + " x " + juce::String (h));
        scene.editor->setSize (w, h);
        scene.shot();

        EXPECT_LAYER (scene, 500, 40, "room100");
        EXPECT_LAYER (scene, 300, 102, "head100");
        EXPECT_LAYER (scene, 150, 130, "lip100");
        EXPECT_LAYER (scene, 36, 352, "dial");

        const auto d = scene.editor->getDesignArea();
        const juce::Rectangle<int> all (0, 0, w, h);
        for (const auto& band : { all.withRight (d.getX()), all.withLeft (d.getRight()), all.withBottom (d.getY()),
                                  all.withTop (d.getBottom()) })
            if (! band.isEmpty())
            {
                for (const auto* layer : { "micR", "room100", "panel" })
                    EXPECT_EQ (snapshot::count (scene.image, of (layer), band, 20), 0) << layer;
            }
    }
}

// The tick repaints the dial's rectangle grown by 2 design pixels when the dial turns; the shipped dial
// art may reach no further than its rectangle's inscribed circle, less the distance between the
// rectangle's centre and the pivot, or a turn would leave trails.
TEST (PaintingTest, ShippedDialArtStaysInsideTheCircleItTurnsIn)
{
    VuskProcessor processor;
    VuskEditor editor (processor);
    const auto dial = editor.rect ("dial");
    const auto pivot = editor.point ("dialCentre");
    const auto slack = pivot.getDistanceFrom (dial.getCentre());
    const auto source = VuskEditor::artSource();

    for (int density = 1; density <= 3; ++density)
    {
        int size = 0;
        const auto name = "dial" + juce::String (density) + "x_png";
        const auto* bytes = source.getResource (name.toRawUTF8(), size);
        ASSERT_NE (bytes, nullptr) << name;
        const auto image = juce::ImageFileFormat::loadFrom (bytes, (size_t) size);
        ASSERT_EQ (image.getWidth(), juce::roundToInt (dial.getWidth() * (float) density)) << name;

        const auto d = (float) density;
        const auto radius = (dial.getWidth() * 0.5f - slack) * d;
        const auto centre = (pivot - dial.getPosition()) * d;
        int opaque = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                if (image.getPixelAt (x, y).getAlpha() == 0)
                    continue;
                ++opaque;
                // The pixel's farthest corner from the pivot.
                const auto fx = juce::jmax (std::abs ((float) x - centre.x), std::abs ((float) x + 1.0f - centre.x));
                const auto fy = juce::jmax (std::abs ((float) y - centre.y), std::abs ((float) y + 1.0f - centre.y));
                EXPECT_LE (std::hypot (fx, fy), radius) << name << " at " << x << ", " << y;
            }
        EXPECT_GT (opaque, image.getWidth() * image.getHeight() / 3) << name;
    }
}

TEST (PaintingTest, SquashedRoomCoversEverythingThatWasThereBefore)
{
    // What lies under the squashed room is left unpainted: no more of the window's old pixels may show
    // in the design area than show at rest (at 840 x 630 the panel's last column covers its pixels
    // only partly), at the squashed room's soft top edge least of all.
    for (const auto state : { 0, 2 })
        for (const auto& [width, height, scale] :
             { std::tuple { 560, 420, 1.0f }, { 840, 630, 1.0f }, { 840, 630, 2.0f } })
        {
            Scene scene ({ 1, 2, 3 }, width, height);
            scene.settle (state);
            const auto onTopOf = [&] (juce::Colour before)
            {
                juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale),
                                   juce::roundToInt ((float) height * scale), false);
                image.clear (image.getBounds(), before);
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                scene.editor->paintEntireComponent (g, true);
                return image;
            };
            const auto showing = [&]
            {
                const auto red = onTopOf (juce::Colours::red);
                const auto green = onTopOf (juce::Colours::green);
                const auto area = (scene.editor->getDesignArea().toFloat() * scale).getSmallestIntegerContainer();
                juce::RectangleList<int> pixels;
                for (int y = area.getY(); y < area.getBottom(); ++y)
                    for (int x = area.getX(); x < area.getRight(); ++x)
                        if (red.getPixelAt (x, y) != green.getPixelAt (x, y))
                            pixels.addWithoutMerging ({ x, y, 1, 1 });
                pixels.consolidate();
                return pixels;
            };
            const auto atRest = showing();
            for (const auto squash : { 0.3f, 1.0f })
            {
                scene.probe().squashPainted() = squash;
                for (int paint = 0; paint < 2; ++paint)
                {
                    auto shown = showing();
                    shown.subtract (atRest);
                    EXPECT_TRUE (shown.isEmpty())
                        << "state " << state << ", " << width << "x" << height << " @" << scale << ", squash " << squash
                        << ", paint " << paint << ", within " << shown.getBounds().toString();
                }
            }
            scene.probe().squashPainted() = 0.0f;
        }
}
