// Opening scale, design area, letterbox, placement and the base's layout of badge and content.
#include "FakeArt.h"
#include "TestProcessor.h"

#include "zq/EditorBase.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

struct OpeningCase
{
    const char* what;
    juce::Array<Rect> userAreas;
    float scale;
    int width, height;
};

class RecordingEditor : public zq::EditorBase
{
public:
    using zq::EditorBase::EditorBase;
    void layoutContent (Rect area) override
    {
        ++layouts;
        lastContent = area;
    }
    int layouts = 0;
    Rect lastContent;
};

// The product's layout keys, with a panel and a logo.
void addPanelArt (FakeArt& art, bool withContent)
{
    art.solid ("panel", 1, 560, 420, juce::Colours::red)
        .solid ("logo", 1, 44, 44, juce::Colours::white)
        .json ("art", withContent ? R"({"layout": {"content": [0, 0, 560, 420], "logo": [510, 370, 44, 44]}})"
                                  : R"({"layout": {"logo": [510, 370, 44, 44]}})");
}
} // namespace

TEST (EditorGeometry, OpeningScaleFollowsTheSmallestUsableDisplay)
{
    const OpeningCase cases[] = {
        { "full HD, capped", { Rect (0, 0, 1920, 1050) }, 1.5f, 840, 630 },
        { "laptop", { Rect (0, 0, 1366, 728) }, 1.2133334f, 679, 510 },
        { "netbook", { Rect (0, 0, 1024, 600) }, 1.0f, 560, 420 },
        { "too small: never below design size", { Rect (0, 0, 800, 480) }, 1.0f, 560, 420 },
        { "primary large, pointer on small",
          { Rect (0, 0, 2560, 1400), Rect (2560, 0, 1280, 700) },
          1.1666666f,
          653,
          490 },
        { "width from one, height from the other",
          { Rect (0, 0, 700, 2000), Rect (0, 0, 3000, 800) },
          1.125f,
          630,
          472 },
        { "no displays", {}, 1.5f, 840, 630 },
        { "displays without a usable area", { Rect(), Rect (0, 0, 1920, 0) }, 1.5f, 840, 630 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto s = zq::EditorBase::openingScaleFor (560, 420, c.userAreas);
        EXPECT_NEAR (s, c.scale, 1e-6f);
        EXPECT_EQ (juce::roundToInt (560.0f * s), c.width);
        EXPECT_EQ (juce::roundToInt (420.0f * s), c.height);
    }

    EXPECT_EQ (zq::EditorBase::openingScaleFor (0, 0, { Rect (0, 0, 1920, 1080) }), 1.0f);
    EXPECT_EQ (zq::EditorBase::openingScale (0, 420), 1.0f);
}

TEST (EditorGeometry, DesignAreaIsCentredAndLetterboxed)
{
    struct Case
    {
        int w, h;
        Rect area;
        float uiScale;
    };
    const Case cases[] = {
        { 560, 420, { 0, 0, 560, 420 }, 1.0f },
        { 1000, 599, { 101, 0, 799, 599 }, 799.0f / 560.0f }, // centred by halves, not by the halved gap
        { 1000, 600, { 100, 0, 800, 600 }, 1.4285714f },
        { 700, 700, { 0, 88, 700, 525 }, 1.25f },
        { 563, 420, { 1, 0, 560, 420 }, 1.0f },
        { 840, 630, { 0, 0, 840, 630 }, 1.5f },
    };

    TestProcessor processor;
    RecordingEditor editor (processor, 560, 420);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        editor.setSize (c.w, c.h);
        EXPECT_EQ (editor.getDesignArea(), c.area);
        EXPECT_NEAR (editor.getUiScale(), c.uiScale, 1e-6f);
        EXPECT_EQ (editor.getSkin().scale, editor.getUiScale());
    }

    // A design size that is not positive maps nothing.
    RecordingEditor shapeless (processor, 0, 0);
    shapeless.setSize (300, 200);
    EXPECT_EQ (shapeless.getDesignArea(), Rect (0, 0, 300, 200));
    EXPECT_EQ (shapeless.getUiScale(), 1.0f);
}

TEST (EditorGeometry, VignetteOnlyWhenTheMarginsShow)
{
    EXPECT_NEAR (zq::EditorBase::vignetteStop ({ 100, 0, 800, 600 }, { 0, 0, 1000, 600 }), 500.0f / 583.0952f, 1e-5f);
    EXPECT_EQ (zq::EditorBase::vignetteStop ({ 0, 0, 560, 420 }, { 0, 0, 560, 420 }), 0.0f);
    EXPECT_EQ (zq::EditorBase::vignetteStop ({ 1, 0, 560, 420 }, { 0, 0, 563, 420 }), 0.0f);
}

TEST (EditorGeometry, TitleStripLayoutWithoutPanelArt)
{
    TestProcessor processor;
    RecordingEditor editor (processor, 560, 420);
    EXPECT_EQ (editor.layouts, 0) << "no layout before the first size";

    editor.setSize (560, 420);
    EXPECT_EQ (editor.getContentArea(), Rect (12, 42, 536, 366));
    EXPECT_EQ (editor.lastContent, Rect (12, 42, 536, 366));
    EXPECT_EQ (editor.logoBounds(), Rect (524, 3, 24, 24));
    EXPECT_FALSE (editor.getLogoBadge().isVisible()) << "no logo art";

    editor.setSize (840, 630);
    EXPECT_EQ (editor.getContentArea(), Rect (18, 63, 804, 549));
    EXPECT_EQ (editor.logoBounds(), Rect (786, 4, 36, 36));

    // Letterboxed: the strip follows the design area.
    editor.setSize (1000, 600);
    EXPECT_EQ (editor.getContentArea(), Rect (117, 60, 766, 523));
}

TEST (EditorGeometry, PanelArtPlacesContentAndLogoFromTheManifest)
{
    TestProcessor processor;
    {
        FakeArt art;
        addPanelArt (art, true);
        RecordingEditor editor (processor, art.source(), 560, 420);
        editor.setSize (1000, 600);
        EXPECT_EQ (editor.place ("logo", {}), Rect (829, 529, 63, 63));
        EXPECT_EQ (editor.logoBounds(), Rect (829, 529, 63, 63));
        EXPECT_TRUE (editor.getLogoBadge().isVisible());
        EXPECT_EQ (editor.getLogoBadge().getBounds(), Rect (829, 529, 63, 63));
        EXPECT_EQ (editor.getContentArea(), editor.getDesignArea());
        EXPECT_EQ (editor.place ("missing", { 10.0f, 20.0f, 30.0f, 40.0f }), Rect (114, 29, 43, 57));

        editor.setSize (560, 420);
        EXPECT_EQ (editor.getLogoBadge().getBounds(), Rect (510, 370, 44, 44));
    }
    {
        FakeArt art;
        addPanelArt (art, false);
        RecordingEditor editor (processor, art.source(), 560, 420);
        editor.setSize (560, 420);
        EXPECT_EQ (editor.getContentArea(), Rect (12, 30, 536, 378));
    }
}

TEST (EditorGeometry, DefaultSizeIsTheOpeningSizeWithinLimits)
{
    TestProcessor processor;
    RecordingEditor editor (processor, 560, 420);
    editor.setDefaultSize();

    const auto s = zq::EditorBase::openingScale (560, 420);
    EXPECT_GE (s, 1.0f);
    EXPECT_LE (s, 1.5f);
    EXPECT_EQ (editor.getWidth(), juce::roundToInt (560.0f * s));
    EXPECT_EQ (editor.getHeight(), juce::roundToInt (420.0f * s));
    EXPECT_TRUE (editor.isResizable());
    ASSERT_NE (editor.getConstrainer(), nullptr);
    EXPECT_EQ (editor.getConstrainer()->getMinimumWidth(), 560);
    EXPECT_EQ (editor.getConstrainer()->getMinimumHeight(), 420);
    EXPECT_EQ (editor.getConstrainer()->getMaximumWidth(), 6000);
    EXPECT_EQ (editor.getConstrainer()->getMaximumHeight(), 6000);
    EXPECT_GE (editor.layouts, 1);
    EXPECT_EQ (editor.lastContent, editor.getContentArea());
}
