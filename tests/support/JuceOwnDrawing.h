#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// JUCE's own drawing, to hold a faster way of drawing to. The context hands every call on to JUCE's
// software renderer drawing into an image, but is not that renderer itself: code that writes the
// software renderer's pixels its own way (the editor's render cache and frame blit) steps aside, and
// every layer, mask and blit is drawn by JUCE's own calls.
class JuceOwnContext : public juce::LowLevelGraphicsContext
{
public:
    explicit JuceOwnContext (const juce::Image& image) : renderer (image) {}

    bool isVectorDevice() const override { return renderer.isVectorDevice(); }
    void setOrigin (juce::Point<int> o) override { renderer.setOrigin (o); }
    void addTransform (const juce::AffineTransform& t) override { renderer.addTransform (t); }
    float getPhysicalPixelScaleFactor() override { return renderer.getPhysicalPixelScaleFactor(); }
    bool clipToRectangle (const juce::Rectangle<int>& r) override { return renderer.clipToRectangle (r); }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override { return renderer.clipToRectangleList (r); }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override { renderer.excludeClipRectangle (r); }
    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override { renderer.clipToPath (p, t); }
    void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override
    {
        renderer.clipToImageAlpha (i, t);
    }
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return renderer.clipRegionIntersects (r); }
    juce::Rectangle<int> getClipBounds() const override { return renderer.getClipBounds(); }
    bool isClipEmpty() const override { return renderer.isClipEmpty(); }
    void saveState() override { renderer.saveState(); }
    void restoreState() override { renderer.restoreState(); }
    void beginTransparencyLayer (float opacity) override { renderer.beginTransparencyLayer (opacity); }
    void endTransparencyLayer() override { renderer.endTransparencyLayer(); }
    void setFill (const juce::FillType& f) override { renderer.setFill (f); }
    void setOpacity (float o) override { renderer.setOpacity (o); }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override
    {
        renderer.setInterpolationQuality (q);
    }
    void fillAll() override { renderer.fillAll(); }
    void fillRect (const juce::Rectangle<int>& r, bool replace) override { renderer.fillRect (r, replace); }
    void fillRect (const juce::Rectangle<float>& r) override { renderer.fillRect (r); }
    void fillRectList (const juce::RectangleList<float>& r) override { renderer.fillRectList (r); }
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override { renderer.fillPath (p, t); }
    void drawImage (const juce::Image& i, const juce::AffineTransform& t) override { renderer.drawImage (i, t); }
    void drawLine (const juce::Line<float>& l) override { renderer.drawLine (l); }
    void setFont (const juce::Font& f) override { renderer.setFont (f); }
    const juce::Font& getFont() override { return renderer.getFont(); }
    void drawGlyph (int glyph, const juce::AffineTransform& t) override { renderer.drawGlyph (glyph, t); }
    bool drawTextLayout (const juce::AttributedString& s, const juce::Rectangle<float>& r) override
    {
        return renderer.drawTextLayout (s, r);
    }

private:
    juce::LowLevelGraphicsSoftwareRenderer renderer;
};

// Draws into the image by JUCE's own calls alone.
inline void drawnByJuce (juce::Image& image, const std::function<void (juce::Graphics&)>& draw)
{
    JuceOwnContext context (image);
    juce::Graphics g (context);
    draw (g);
}
