#pragma once

#include "EditorDevicePixels.h"

#include <vector>

// The axis-aligned resampler: a layer the scene only scales and moves (the room's squash, the drummer's
// bounce, the tom's lift, the ripples' growth) resampled in the two halves of JUCE's bilinear filter,
// which is separable. Across, once for as long as its horizontal placement holds: its device columns by
// the layer's rows, kept unrounded (the kept columns), each row made when first read; a placement that
// changes every paint has its columns made for that draw alone. Down, on every paint: each device row a
// blend of two of those rows, made as the blit reaches it and written straight into the frame. So the
// pixels are JUCE's own but for where a sample lands, to 1/256 of a pixel. Of a layer with clear parts
// only the bands of rows and runs of column blocks that are not clear are resampled and blitted (the
// clear-block maps of its source and of its columns).
class AxisAlignedResampler
{
public:
    // Draws source under toDevice (which must only scale and move it) at opacity, within clip (device
    // pixels). False, having drawn nothing, for another transform, a format other than ARGB or RGB, or a
    // layer too large to keep columns of.
    bool draw (juce::Graphics& g, const juce::AffineTransform& device, const juce::Image& source,
               const juce::AffineTransform& toDevice, juce::Rectangle<int> clip, float opacity);

    // One device row from two rows of unrounded levels (256 times a level, as the pass across leaves
    // them), the lower weighted by f: n levels rounded as JUCE's filter rounds its four-pixel average.
    static void blendRows (const juce::uint16* upper, const juce::uint16* lower, juce::uint32 f, juce::uint8* out,
                           int n) noexcept;

    // Once at the start of every paint, before letGoUnused: counts the paint.
    void nextPaint() noexcept { ++paintNumber; }
    // Lets go of the kept columns, and the buffers of moving layers, unused since a few seconds before now.
    void letGoUnused (double now);
    void clear();
    // The bytes held in kept columns.
    size_t columnBytes() const;
    // The bytes of the buffers a moving layer is resampled through.
    size_t scratchBytes() const;

private:
    // A layer's device columns at full source height, kept while its horizontal placement holds.
    struct Columns
    {
        juce::Image source;
        float scale = 1.0f, offset = 0.0f; // source x from device x
        juce::Range<int> span;             // device columns
        int rows = 0;                      // the source's
        int channels = 4;                  // an RGB source's 3, else ARGB's 4
        // Per channel in the source's byte order, 256 times the level, span wide by rows high; empty until
        // asked for twice. Rows not yet made are left unset rather than cleared.
        DevicePixels::Levels<juce::uint16> levels;
        std::vector<juce::uint8> filled; // per row, whether it is made
        // Per row of a layer with alpha, a bit per block of columns that is not wholly clear.
        std::vector<juce::uint64> blocks;
        int blockWords = 0; // per row
        int lastPaint = 0;
        int paints = 0;
        double lastUsed = 0.0; // the editor's clock when it was last asked for
    };
    // rows: the source rows this draw reads, all that a placement made for it alone is filled in.
    const Columns* columnsFor (const juce::Image& source, const juce::AffineTransform& toDevice, juce::Range<int> rows);
    void fillColumns (Columns&, juce::Range<int> rows);

    // Per source row, a bit per block of source columns that is not wholly clear.
    struct ClearMap
    {
        juce::Image source;
        std::vector<juce::uint64> bits;
        int words = 0; // per row
    };
    const ClearMap& clearMapOf (const juce::Image&);

    std::vector<Columns> columns;
    Columns oneOff; // the columns of a placement that moves across every paint
    // The storage of columns let go, for the next placement's within a few paints: a growth asks for new
    // columns every other paint, which from new pages would cost the faulting in of every page each time.
    struct Spare
    {
        DevicePixels::Levels<juce::uint16> levels;
        int paint = 0; // when it was let go
        double time = 0.0;
    };
    std::vector<Spare> spareLevels;
    std::vector<ClearMap> clearMaps;                    // of the last few sources
    std::vector<int> columnLeft, columnRight;           // per device column: the byte offsets of its two source pixels
    std::vector<juce::uint32> columnWeight;             // and the weight of the right one
    std::vector<int> blockSourceFirst, blockSourceLast; // per block of device columns: the source blocks it reads
    std::vector<int> rowUpper;                          // per device row being drawn: the source row above it
    std::vector<juce::uint32> rowWeight;                // and the weight of the one below
    juce::Path shownBands;                              // the device rectangles of a layer's resampled pixels
    std::vector<juce::Range<int>> bandRuns;             // every band's runs, one band after another
    std::vector<int> bandFirstRun;                      // per band, where its runs start there; then the end
    std::vector<juce::uint64> bandBlocks;               // the blocks not clear behind a band of device rows
    std::vector<juce::Range<int>> runs, pendingRuns;    // the columns resampled in a band, and in those above it
    std::vector<juce::uint8> madeRow;                   // one device row of them, resampled down
    DevicePixels::ScratchImage moved, movedOpaque;      // the same rows for another renderer to draw
    int paintNumber = 1;
    double now = 0.0;
    double scratchUsed = 0.0; // when the one-off columns or the rows for another renderer were last used
};
