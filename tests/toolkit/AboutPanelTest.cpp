// The About panel's content and layout, the logo badge's drawing, and the detached browser launch.
#include "FakeArt.h"
#include "Snapshot.h"

#include "zq/AboutPanel.h"
#include "zq/ArtStore.h"
#include "zq/Colours.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using Rect = juce::Rectangle<int>;

// Children of this process, zombies included, as the kernel lists them.
int childProcessCount()
{
    int n = 0;
    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        const auto stat = entry.getChildFile ("stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), true);
        if (fields.size() > 1 && fields[1].getIntValue() == (int) getpid())
            ++n;
    }
    return n;
}
} // namespace

TEST (AboutPanel, TextsAndLayout)
{
    zq::EditorBase::AboutPanel panel;
    EXPECT_EQ (panel.titleLabel.getText(), "Vusk");
    EXPECT_EQ (panel.versionLabel.getText(), "Version 0.1.2");
    EXPECT_EQ (panel.noteLabel.getText(), "Free, from Tavisk Audio.");
    EXPECT_EQ (panel.linkButton.getButtonText(), "tavisk.audio");
    EXPECT_EQ (panel.linkButton.getTitle(), "Open tavisk.audio");
    EXPECT_EQ (panel.closeButton.getButtonText(), "Close");
    EXPECT_FLOAT_EQ (panel.titleLabel.getFont().getHeight(), 26.0f);
    EXPECT_TRUE (panel.titleLabel.getFont().isBold());
    EXPECT_FLOAT_EQ (panel.versionLabel.getFont().getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (panel.noteLabel.getFont().getHeight(), 14.0f);
    EXPECT_EQ (panel.titleLabel.findColour (juce::Label::textColourId), zq::colours::text);
    EXPECT_EQ (panel.noteLabel.findColour (juce::Label::textColourId), zq::colours::textDim);
    EXPECT_EQ (panel.noteLabel.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (&panel.linkButton.getLookAndFeel(), &panel.look);
    EXPECT_EQ (panel.look.skin, nullptr);

    panel.setSize (560, 420);
    EXPECT_EQ (panel.titleLabel.getBounds(), Rect (130, 127, 300, 38));
    EXPECT_EQ (panel.versionLabel.getBounds(), Rect (130, 165, 300, 28));
    EXPECT_EQ (panel.noteLabel.getBounds(), Rect (130, 193, 300, 28));
    EXPECT_EQ (panel.linkButton.getBounds(), Rect (130, 233, 300, 28));
    EXPECT_EQ (panel.closeButton.getBounds(), Rect (130, 265, 300, 28));

    panel.setSize (320, 420);
    EXPECT_EQ (panel.titleLabel.getBounds(), Rect (12, 127, 296, 38));

    panel.setSize (560, 100);
    EXPECT_EQ (panel.titleLabel.getY(), -33) << "the block overflows evenly";
    EXPECT_EQ (panel.closeButton.getBottom(), 133);

    panel.setSize (560, 420);
    const auto image = snapshot::of (panel);
    EXPECT_EQ (snapshot::argb (image, 0, 0), zq::colours::accentSoft.getARGB());
    EXPECT_EQ (snapshot::argb (image, 559, 2), zq::colours::accentSoft.getARGB());
    EXPECT_EQ (snapshot::argb (image, 10, 3), zq::colours::background.getARGB());
    EXPECT_GT (snapshot::count (image, zq::colours::panel, Rect (130, 233, 300, 60), 0), 5000) << "the two buttons";

    panel.closeButton.onClick();
    EXPECT_FALSE (panel.isVisible());
}

TEST (AboutPanel, LaunchLeavesNoChildBehind)
{
    ASSERT_EQ (childProcessCount(), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE (zq::EditorBase::AboutPanel::launchDetached ({ "/bin/sh", "-c", "exit 0" }));
    // A program that outlives the call is not ours either.
    EXPECT_TRUE (zq::EditorBase::AboutPanel::launchDetached ({ "/bin/sleep", "1" }));
    EXPECT_EQ (childProcessCount(), 0);
    int status = 0;
    EXPECT_EQ (waitpid (-1, &status, WNOHANG), -1);
    EXPECT_EQ (errno, ECHILD);

    EXPECT_FALSE (zq::EditorBase::AboutPanel::launchDetached ({}));
    EXPECT_FALSE (zq::EditorBase::AboutPanel::launchDetached ({ "sh", "-c", "exit 0" })) << "no path search";
}

TEST (LogoBadge, DrawsTheLogoWithPressHoverAndFocus)
{
    const auto pressed = zq::EditorBase::LogoBadge::logoArea ({ 0, 0, 44, 44 }, true);
    EXPECT_NEAR (pressed.getX(), 1.76f, 1e-5f);
    EXPECT_NEAR (pressed.getWidth(), 40.48f, 1e-4f);
    EXPECT_EQ (zq::EditorBase::LogoBadge::logoArea ({ 0, 0, 44, 44 }, false), juce::Rectangle<float> (0, 0, 44, 44));

    zq::EditorBase::LogoBadge badge ("Tavisk Audio");
    badge.setSize (44, 44);
    const auto paint = [&] (bool highlighted, bool down)
    { return snapshot::drawn (44, 44, [&] (juce::Graphics& g) { badge.paintButton (g, highlighted, down); }); };

    EXPECT_EQ (snapshot::count (paint (true, false), juce::Colour(), {}, 0), 44 * 44) << "no skin: nothing";

    FakeArt art;
    art.solid ("logo", 1, 44, 44, juce::Colour (0xff204060));
    zq::ArtStore store (art.source());
    const auto skin = store.makeSkin();
    badge.skin = &skin;

    EXPECT_EQ (snapshot::argb (paint (false, false), 0, 0), 0xff204060u);
    EXPECT_EQ (paint (false, true).getPixelAt (0, 0).getAlpha(), 0) << "pressed: inset";
    EXPECT_EQ (snapshot::argb (paint (false, true), 2, 2), 0xff204060u);
    const auto washed = paint (true, false).getPixelAt (22, 22);
    EXPECT_GT (washed.getRed(), 0x20) << "hover wash";
    EXPECT_EQ (snapshot::argb (paint (true, true), 22, 22), 0xff204060u) << "pressed and hovered: no wash";
}
