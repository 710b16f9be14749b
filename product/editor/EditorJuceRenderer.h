#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <optional>

// JUCE 7.0.5's software renderer (juce_graphics/native/juce_RenderingHelpers.h), as far as the render
// cache and the frame blit depend on it. The pixels they draw must be the ones JUCE would draw, so they
// reach into the renderer's state and clip regions (declared here, done in EditorJuceRenderer.cpp, the
// only source that names juce::RenderingHelpers). Each piece names what of JUCE it reaches or mirrors,
// and what breaks if JUCE changes it: a change of a name or a signature stops the build there; a change
// of behaviour shows in the editor's tests that hold our pixels to JUCE's (RenderCache.*, FrameBlit.*,
// DisplayScale.*).
namespace JuceRenderer
{
// The transform of the software renderer behind g from g's units to the pixels it draws into (inside a
// transparency layer, the layer's): SoftwareRendererSavedState::transform, read off the top of
// StackBasedLowLevelGraphicsContext's protected `stack`. Nothing under any other renderer.
// If JUCE renames or hides `stack`, or the state's `transform`, this stops compiling; if the state stops
// holding the whole transform there, layers land off JUCE's pixels (DisplayScale.*, RenderCache.*).
std::optional<juce::AffineTransform> deviceTransform (juce::Graphics& g);

// SavedStateBase::renderImage's test for drawing an image as a plain blit rather than resampled: the
// transform to device pixels moves it only (SavedStateBase::isOnlyTranslationAllowingError, 0.002) and
// by less than an eighth of a pixel past a whole one on either axis (the bare `(tx | ty) & 224`), or the
// quality is low. If JUCE's test changes, layers JUCE resamples would be blitted here or the other way
// round (FrameBlit.TakesExactlyThePlacementsJuceBlitsPlainlyAndDrawsNothingElse).
bool blitsPlainly (const juce::AffineTransform& toDevice,
                   juce::Graphics::ResamplingQuality = juce::Graphics::mediumResamplingQuality) noexcept;

// Where renderImage then puts the image: its translation rounded to the nearest whole device pixel.
juce::Point<int> plainBlitPosition (const juce::AffineTransform& toDevice) noexcept;

// A clip region of the renderer's, kept while its edge table is read.
class ClipTable
{
public:
    // Takes over a reference to the region (null for an empty one) that holds the table.
    ClipTable (juce::SingleThreadedReferenceCountedObject* held, const juce::EdgeTable* table) noexcept
        : region (held),
          edges (table)
    {
    }

    // The region's table; null for an empty region, through which nothing is drawn.
    const juce::EdgeTable* table() const noexcept { return edges; }

private:
    struct Release
    {
        void operator() (juce::SingleThreadedReferenceCountedObject* region) const noexcept
        {
            region->decReferenceCount();
        }
    };
    std::unique_ptr<juce::SingleThreadedReferenceCountedObject, Release> region;
    const juce::EdgeTable* edges = nullptr;
};

// The software renderer's current state where it draws into its own frame (SoftwareRendererSavedState,
// read as deviceTransform reads it): the frame, the transform, the fill's opacity and the clip region
// (ClipRegions<SoftwareRendererSavedState>). Only for a software renderer outside a transparency layer,
// whose image is not the frame (transparencyLayerAlpha is 1 outside one). If JUCE renames these members
// this stops compiling; if it starts drawing images through other regions or another frame, our pixels
// leave JUCE's (FrameBlit.*, RenderCache.TurningLayersCutByTheClipAreJucesOwnPixelsInTheFrame).
class Frame
{
public:
    static std::optional<Frame> of (juce::Graphics&);

    const juce::Image& image() const noexcept;    // SavedState::image
    juce::Rectangle<int> bounds() const noexcept; // SavedState::getMaximumBounds
    juce::Graphics::ResamplingQuality quality() const noexcept;
    // The whole transform to the frame's pixels of a drawing under transform (TranslationOrTransform::getTransformWith).
    juce::AffineTransform transformWith (const juce::AffineTransform& transform) const noexcept;
    // Whether renderImage draws nothing at all: no clip left, or a transparent fill.
    bool drawsNothing() const noexcept;
    int alpha() const noexcept; // of the fill's colour, the opacity's level

    // The clip's own rectangles where it is a RectangleListRegion, else null.
    const juce::RectangleList<int>* clipRectangles() const noexcept;
    // What renderImage's plain blit fills through: the clip applied to area (EdgeTableRegion (area)
    // handed to the clip's applyClipTo). Nothing when the result is not an EdgeTableRegion.
    std::optional<ClipTable> clippedTo (juce::Rectangle<int> area) const;
    // What renderImage resamples an image of these bounds under transform through: a clone of the clip
    // cut by the image's outline (clipToPath), here first cut to the outline's box with a margin of a
    // pixel so the tables it builds span the image rather than the whole region. Nothing when the result
    // is not an EdgeTableRegion.
    std::optional<ClipTable> clippedToOutline (juce::Rectangle<int> imageBounds,
                                               const juce::AffineTransform& transform) const;

private:
    explicit Frame (juce::LowLevelGraphicsSoftwareRenderer& r) noexcept : renderer (&r) {}
    juce::LowLevelGraphicsSoftwareRenderer* renderer;
};

// JUCE's sampler of a single-channel image clip, EdgeTableRegion::clipToImageAlpha for a transformed
// mask: an instance of EdgeTableFillers::TransformedImageFill<PixelAlpha, PixelAlpha, false> at
// medium quality, whose clipEdgeTableLine cuts a row of an edge table by the mask sampled along it. A
// change of its name or signature stops the build here; of its arithmetic, it is still JUCE's.
class MaskSampler
{
public:
    MaskSampler (const juce::Image::BitmapData& mask, const juce::AffineTransform& maskToDevice);
    ~MaskSampler();
    void clipRow (juce::EdgeTable& table, int x, int y, int width);

private:
    struct Fill;
    std::unique_ptr<Fill> fill;
};
} // namespace JuceRenderer
