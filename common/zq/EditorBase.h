#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ArtSource.h"
#include "ArtStoreCache.h"
#include "LookAndFeel.h"
#include "Skin.h"

namespace zq
{
// The base of every product editor: a fixed-aspect design space mapped into whatever size the window
// has, letterboxed, with the shared art, the toolkit look, the face behind the product's painting,
// and the maker's logo badge that opens the About panel.
class EditorBase : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    class AboutPanel;

    class LogoBadge : public juce::Button
    {
    public:
        explicit LogoBadge (const juce::String& name) : juce::Button (name) {}

        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        // Where the logo goes within the badge's area for its pressed state.
        static juce::Rectangle<float> logoArea (juce::Rectangle<float> bounds, bool down);

        const Skin* skin = nullptr;

        // Lets go of the logo's device pixels (with the art they were drawn from).
        void releaseHeld() { held = {}; }

    private:
        void drawLogo (juce::Graphics&, const juce::Image&, juce::Rectangle<float> area);

        // The logo resampled to device pixels at a whole pixel scale, blitted while nothing of it changes.
        juce::Image held;
        const juce::ImagePixelData* heldFrom = nullptr;
        juce::Rectangle<float> heldArea;
        float heldScale = 0.0f;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogoBadge)
    };

    EditorBase (juce::AudioProcessor& processor, const ArtSource& source, int designWidth, int designHeight);
    EditorBase (juce::AudioProcessor& processor, int designWidth, int designHeight);
    ~EditorBase() override;

    // The scale a new editor opens at, from the displays under and beside the pointer.
    static float openingScale (int designWidth, int designHeight);
    // The same from given display user areas (empty areas stand for displays that do not count).
    static float openingScaleFor (int designWidth, int designHeight,
                                  const juce::Array<juce::Rectangle<int>>& userAreas);
    // The largest rectangle of the design aspect centred in bounds.
    static juce::Rectangle<int> designAreaWithin (juce::Rectangle<int> bounds, int designWidth, int designHeight);
    // Where the backdrop's vignette turns from clear to dark, as a share of its radius; 0 for no vignette.
    static float vignetteStop (juce::Rectangle<int> designArea, juce::Rectangle<int> bounds);

    // The product's name and version as the plug-in build states them.
    static juce::String productName();
    static juce::String productVersion();

    void setDefaultSize();

    juce::Rectangle<int> getDesignArea() const;
    float getUiScale() const;
    juce::Rectangle<int> place (const juce::String& name, juce::Rectangle<float> fallback) const;
    juce::Rectangle<int> getContentArea() const;
    juce::Rectangle<int> logoBounds() const;

    void paint (juce::Graphics&) override;
    void resized() override;

    virtual void layoutContent (juce::Rectangle<int> contentArea);
    virtual void artReleased();

    void paintBackdrop (juce::Graphics&);
    void releaseArtMemory();
    void logoClicked();

    const Skin& getSkin() const noexcept { return skin; }
    AboutPanel* getAboutPanel() const noexcept { return aboutPanel.get(); }
    LogoBadge& getLogoBadge() noexcept { return logo; }

private:
    void timerCallback() override;
    juce::Rectangle<int> mapDesignRect (juce::Rectangle<float> r) const;

    std::unique_ptr<AboutPanel> aboutPanel;
    juce::SharedResourcePointer<ArtStoreCache> artCache;

protected:
    Skin skin;

private:
    LogoBadge logo { "Tavisk Audio" };
    LookAndFeel look;
    int designWidth = 0;
    int designHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorBase)
};
} // namespace zq
