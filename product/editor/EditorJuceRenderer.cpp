// The editor's reach into JUCE 7.0.5's software renderer: its protected state, its clip regions and the
// filler its image clip samples with. What each piece depends on is said in EditorJuceRenderer.h.
#include "EditorJuceRenderer.h"

namespace
{
// A position in whole 1/256 pixels, cut towards zero, as renderImage takes the transform's translation.
int inSubpixels (float position) noexcept
{
    return (int) (position * 256.0f);
}

using SavedState = juce::RenderingHelpers::SoftwareRendererSavedState;
using Context = juce::RenderingHelpers::StackBasedLowLevelGraphicsContext<SavedState>;
using EdgeTableRegion = SavedState::EdgeTableRegionType;
using RectangleListRegion = SavedState::RectangleListRegionType;

// StackBasedLowLevelGraphicsContext keeps its current state in the protected member `stack`; a pointer to
// that member, named through a class of our own, reads it.
struct Peek : Context
{
    static SavedState& stateOf (Context& context) noexcept { return *(context.*(&Peek::stack)); }
};

SavedState& stateOf (juce::LowLevelGraphicsSoftwareRenderer* renderer) noexcept
{
    return Peek::stateOf (*renderer);
}

juce::LowLevelGraphicsSoftwareRenderer* softwareRendererOf (juce::Graphics& g)
{
    return dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
}

// A region JUCE made, held where it is an edge table (or empty); nothing where it is of another kind.
std::optional<JuceRenderer::ClipTable> tableOf (const SavedState::BaseRegionType::Ptr& clipped)
{
    if (clipped == nullptr)
        return JuceRenderer::ClipTable (nullptr, nullptr);
    auto* region = dynamic_cast<EdgeTableRegion*> (clipped.get());
    if (region == nullptr)
        return std::nullopt;
    region->incReferenceCount();
    return JuceRenderer::ClipTable (region, &region->edgeTable);
}
} // namespace

namespace JuceRenderer
{
std::optional<juce::AffineTransform> deviceTransform (juce::Graphics& g)
{
    auto* renderer = softwareRendererOf (g);
    if (renderer == nullptr)
        return std::nullopt;
    return stateOf (renderer).transform.getTransform();
}

bool blitsPlainly (const juce::AffineTransform& t, juce::Graphics::ResamplingQuality quality) noexcept
{
    if (! SavedState::isOnlyTranslationAllowingError (t, 0.002f))
        return false;
    // The bits of a position in 1/256 pixels that are set from an eighth of a pixel past a whole one on.
    constexpr int offAWholePixel = 224;
    const auto tx = inSubpixels (t.getTranslationX()), ty = inSubpixels (t.getTranslationY());
    return quality == juce::Graphics::lowResamplingQuality || ((tx | ty) & offAWholePixel) == 0;
}

juce::Point<int> plainBlitPosition (const juce::AffineTransform& t) noexcept
{
    return { (inSubpixels (t.getTranslationX()) + 128) >> 8, (inSubpixels (t.getTranslationY()) + 128) >> 8 };
}

std::optional<Frame> Frame::of (juce::Graphics& g)
{
    auto* renderer = softwareRendererOf (g);
    if (renderer == nullptr || stateOf (renderer).transparencyLayerAlpha != 1.0f)
        return std::nullopt;
    return Frame (*renderer);
}

const juce::Image& Frame::image() const noexcept
{
    return stateOf (renderer).image;
}

juce::Rectangle<int> Frame::bounds() const noexcept
{
    return stateOf (renderer).getMaximumBounds();
}

juce::Graphics::ResamplingQuality Frame::quality() const noexcept
{
    return stateOf (renderer).interpolationQuality;
}

juce::AffineTransform Frame::transformWith (const juce::AffineTransform& transform) const noexcept
{
    return stateOf (renderer).transform.getTransformWith (transform);
}

bool Frame::drawsNothing() const noexcept
{
    const auto& state = stateOf (renderer);
    return state.clip == nullptr || state.fillType.colour.isTransparent();
}

int Frame::alpha() const noexcept
{
    return stateOf (renderer).fillType.colour.getAlpha();
}

const juce::RectangleList<int>* Frame::clipRectangles() const noexcept
{
    const auto* rectangles = dynamic_cast<const RectangleListRegion*> (stateOf (renderer).clip.get());
    return rectangles != nullptr ? &rectangles->clip : nullptr;
}

std::optional<ClipTable> Frame::clippedTo (juce::Rectangle<int> area) const
{
    return tableOf (stateOf (renderer).clip->applyClipTo (*new EdgeTableRegion (area)));
}

std::optional<ClipTable> Frame::clippedToOutline (juce::Rectangle<int> imageBounds,
                                                  const juce::AffineTransform& transform) const
{
    juce::Path outline;
    outline.addRectangle (imageBounds);
    auto clipped = stateOf (renderer).clip->clone()->clipToRectangle (
        outline.getBoundsTransformed (transform).getSmallestIntegerContainer().expanded (1));
    if (clipped != nullptr)
        clipped = clipped->clipToPath (outline, transform);
    return tableOf (clipped);
}

struct MaskSampler::Fill
{
    juce::RenderingHelpers::EdgeTableFillers::TransformedImageFill<juce::PixelAlpha, juce::PixelAlpha, false> sampler;
};

MaskSampler::MaskSampler (const juce::Image::BitmapData& mask, const juce::AffineTransform& maskToDevice)
    : fill (new Fill { { mask, mask, maskToDevice, 255, juce::Graphics::mediumResamplingQuality } })
{
}

MaskSampler::~MaskSampler() = default;

void MaskSampler::clipRow (juce::EdgeTable& table, int x, int y, int width)
{
    fill->sampler.clipEdgeTableLine (table, x, y, width);
}
} // namespace JuceRenderer
