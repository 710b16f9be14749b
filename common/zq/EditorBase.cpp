#include "EditorBase.h"

#include "AboutPanel.h"
#include "ArtImage.h"
#include "ArtStore.h"
#include "Colours.h"

namespace zq
{
EditorBase::EditorBase (juce::AudioProcessor& p, const ArtSource& source, int width, int height)
    : juce::AudioProcessorEditor (p),
      skin (artCache->forSource (source)->makeSkin()),
      designWidth (width),
      designHeight (height)
{
    look.skin = &skin;
    setLookAndFeel (&look);

    logo.skin = &skin;
    logo.setTitle ("Tavisk Audio");
    logo.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    logo.onClick = [this] { logoClicked(); };
    addChildComponent (logo);

    setOpaque (true);
}

EditorBase::EditorBase (juce::AudioProcessor& p, int width, int height) : EditorBase (p, ArtSource {}, width, height) {}

EditorBase::~EditorBase()
{
    setLookAndFeel (nullptr);
}

juce::String EditorBase::productName()
{
#ifdef JucePlugin_Name
    return JucePlugin_Name;
#else
    return {};
#endif
}

juce::String EditorBase::productVersion()
{
#ifdef JucePlugin_VersionString
    return JucePlugin_VersionString;
#else
    return {};
#endif
}

float EditorBase::openingScale (int width, int height)
{
    if (width <= 0 || height <= 0)
        return 1.0f;

    juce::Array<juce::Rectangle<int>> areas;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (const auto* primary = displays.getPrimaryDisplay())
        areas.add (primary->userArea);
    if (const auto* underMouse = displays.getDisplayForPoint (juce::Desktop::getMousePosition()))
        areas.add (underMouse->userArea);

    return openingScaleFor (width, height, areas);
}

float EditorBase::openingScaleFor (int width, int height, const juce::Array<juce::Rectangle<int>>& userAreas)
{
    if (width <= 0 || height <= 0)
        return 1.0f;

    // Width and height minima are taken independently: the narrowest and the lowest display may differ.
    int usableWidth = std::numeric_limits<int>::max();
    int usableHeight = std::numeric_limits<int>::max();
    bool counted = false;
    for (const auto& area : userAreas)
    {
        if (area.getWidth() <= 0 || area.getHeight() <= 0)
            continue;
        usableWidth = juce::jmin (usableWidth, area.getWidth());
        usableHeight = juce::jmin (usableHeight, area.getHeight());
        counted = true;
    }

    if (! counted)
        return 1.5f;

    const auto s =
        juce::jmin ((float) usableHeight * 0.7f / (float) height, (float) usableWidth * 0.9f / (float) width);
    return s < 1.5f ? juce::jmax (s, 1.0f) : 1.5f;
}

juce::Rectangle<int> EditorBase::designAreaWithin (juce::Rectangle<int> b, int width, int height)
{
    if (width <= 0 || height <= 0)
        return b;

    const auto s = juce::jmin ((float) b.getHeight() / (float) height, (float) b.getWidth() / (float) width);
    const auto w = juce::roundToInt ((float) width * s);
    const auto h = juce::roundToInt ((float) height * s);
    const auto cx = b.getX() + b.getWidth() / 2;
    const auto cy = b.getY() + b.getHeight() / 2;
    return { cx - w / 2, cy - h / 2, w, h };
}

float EditorBase::vignetteStop (juce::Rectangle<int> designArea, juce::Rectangle<int> bounds)
{
    const auto rd = std::hypot ((float) designArea.getWidth(), (float) designArea.getHeight()) / 2.0f;
    const auto rw = std::hypot ((float) bounds.getWidth(), (float) bounds.getHeight()) / 2.0f;
    if (! (rd * 1.02f < rw))
        return 0.0f;
    return juce::jlimit (0.001f, 0.999f, rd / rw);
}

void EditorBase::setDefaultSize()
{
    // Children added by the derived editor never heard of the installed look; widgets such as a
    // slider's text box take their colours from it only when told.
    sendLookAndFeelChange();

    setResizable (true, true);
    setResizeLimits (designWidth, designHeight, 6000, 6000);
    const auto s = openingScale (designWidth, designHeight);
    setSize (juce::roundToInt ((float) designWidth * s), juce::roundToInt ((float) designHeight * s));
}

juce::Rectangle<int> EditorBase::getDesignArea() const
{
    return designAreaWithin (getLocalBounds(), designWidth, designHeight);
}

float EditorBase::getUiScale() const
{
    if (designWidth < 1)
        return 1.0f;
    return (float) getDesignArea().getWidth() / (float) designWidth;
}

juce::Rectangle<int> EditorBase::mapDesignRect (juce::Rectangle<float> r) const
{
    const auto d = getDesignArea();
    const auto s = getUiScale();
    // Position and size are rounded separately, not the edges.
    return { d.getX() + juce::roundToInt (r.getX() * s), d.getY() + juce::roundToInt (r.getY() * s),
             juce::roundToInt (r.getWidth() * s), juce::roundToInt (r.getHeight() * s) };
}

juce::Rectangle<int> EditorBase::place (const juce::String& name, juce::Rectangle<float> fallback) const
{
    return mapDesignRect (skin.manifest.rect (name, fallback));
}

juce::Rectangle<int> EditorBase::getContentArea() const
{
    if (skin.panel != nullptr || skin.manifest.hasRect ("content"))
        return place ("content", { 12.0f, 30.0f, (float) (designWidth - 24), (float) (designHeight - 42) });

    // Below the drawn title strip.
    const auto s = getUiScale();
    auto area = getDesignArea();
    area.removeFromTop (juce::roundToInt (30.0f * s));
    return area.reduced (juce::roundToInt (12.0f * s));
}

juce::Rectangle<int> EditorBase::logoBounds() const
{
    if (skin.panel != nullptr && skin.manifest.hasRect ("logo"))
        return place ("logo", {});

    const auto s = designWidth <= 0 ? 1.0f : getUiScale();
    const auto size = juce::roundToInt (24.0f * s);
    const auto d = getDesignArea();
    return { d.getX() + juce::roundToInt ((float) (designWidth - 36) * s), d.getY() + juce::roundToInt (3.0f * s), size,
             size };
}

void EditorBase::resized()
{
    skin.scale = getUiScale();

    if (aboutPanel != nullptr)
        aboutPanel->setBounds (getLocalBounds());

    if (skin.store != nullptr && skin.store->find ("logo") != nullptr)
    {
        logo.setVisible (true);
        logo.setBounds (logoBounds());
    }
    else
    {
        logo.setVisible (false);
    }

    layoutContent (getContentArea());
}

void EditorBase::paint (juce::Graphics& g)
{
    g.fillAll (colours::background);
    const auto d = getDesignArea();

    if (skin.panel != nullptr)
    {
        const auto p = skin.pixelScale (g);
        paintBackdrop (g);

        if (! d.isEmpty())
        {
            if (const auto& panel = skin.panel->forScale (p); panel.isValid())
                g.drawImage (panel, d.toFloat(), juce::RectanglePlacement::stretchToFit);

            if (skin.lettering != nullptr)
                if (const auto& lettering = skin.lettering->forScale (p); lettering.isValid())
                    g.drawImage (lettering, d.toFloat(), juce::RectanglePlacement::stretchToFit);
        }
        return;
    }

    // No panel art: a drawn title strip.
    const auto s = getUiScale();
    const auto m = juce::roundToInt (12.0f * s);
    const auto h = juce::jmax (0, juce::jmin (juce::roundToInt (30.0f * s), d.getHeight()));
    const juce::Rectangle<int> titleArea (d.getX() + m, d.getY(), juce::jmax (0, d.getWidth() - 2 * m), h);

    g.setColour (colours::text);
    g.setFont (LookAndFeel::titleFont (16.0f * s));
    g.drawText (productName(), titleArea, juce::Justification::centredLeft, true);

    auto versionArea = titleArea;
    if (logo.isVisible())
    {
        const auto right = logo.getX() - juce::roundToInt (6.0f * s);
        versionArea = versionArea.withLeft (juce::jmin (d.getX() + m, right)).withRight (right);
    }

    g.setColour (colours::textDim);
    g.setFont (LookAndFeel::bodyFont (12.0f * s));
    g.drawText ("v" + productVersion(), versionArea, juce::Justification::centredRight, true);

    g.setColour (colours::outline);
    g.drawHorizontalLine (d.getY() + h, (float) versionArea.getX(), (float) versionArea.getRight());
}

void EditorBase::paintBackdrop (juce::Graphics& g)
{
    if (skin.store == nullptr)
        return;
    const auto* backdrop = skin.store->find ("backdrop");
    if (backdrop == nullptr)
        return;
    const auto& image = backdrop->forScale (skin.pixelScale (g));
    if (! image.isValid())
        return;

    g.setTiledImageFill (image, 0, 0, 1.0f);
    g.fillAll();

    const auto bounds = getLocalBounds();
    const auto stop = vignetteStop (getDesignArea(), bounds);
    if (stop <= 0.0f)
        return;

    // Only the margins darken; the design area stays clear.
    const auto rw = std::hypot ((float) bounds.getWidth(), (float) bounds.getHeight()) / 2.0f;
    const auto centre = bounds.toFloat().getCentre();
    juce::ColourGradient vignette (juce::Colours::transparentBlack, centre, juce::Colour (0x4d000000),
                                   centre.translated (0.0f, rw), true);
    vignette.addColour (stop, juce::Colours::transparentBlack);
    g.setGradientFill (vignette);
    g.fillAll();
}

void EditorBase::releaseArtMemory()
{
    if (skin.store != nullptr)
        skin.store->releaseDecoded();
    logo.releaseHeld();
    artReleased();
    if (isShowing())
        repaint();
}

void EditorBase::logoClicked()
{
    if (aboutPanel == nullptr)
    {
        aboutPanel = std::make_unique<AboutPanel>();
        addChildComponent (*aboutPanel);
    }

    aboutPanel->setBounds (getLocalBounds());
    aboutPanel->setVisible (true);
    aboutPanel->toFront (true);
}

void EditorBase::layoutContent (juce::Rectangle<int>) {}

void EditorBase::artReleased() {}

void EditorBase::timerCallback()
{
    stopTimer();
}
} // namespace zq
