// The blotchy noise the room and the head dissolve through, and the mask pair for a crossfade's progress.
#include "PluginEditor.h"
#include "CpuTargets.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// One row of a mask pair: the incoming level first minus 6 a noise level, limited to 0..255, and the
// outgoing one its complement. Built for AVX2 as well.
VUSK_AVX2_CLONES void maskRow (const juce::uint8* noise, juce::uint8* to, juce::uint8* from, int width,
                               int first) noexcept
{
    for (int x = 0; x < width; ++x)
        to[x] = (juce::uint8) std::clamp (first - 6 * (int) noise[x], 0, 255);
    if (from != nullptr)
        for (int x = 0; x < width; ++x)
            from[x] = (juce::uint8) (255 - to[x]);
}
} // namespace

void VuskEditor::makeNoise (juce::Image& out, int width, int height, int seed, int baseCells, int octaves)
{
    out = juce::Image (juce::Image::SingleChannel, width, height, true);
    std::vector<float> acc ((size_t) width * (size_t) height, 0.0f);
    juce::Random random ((juce::int64) seed);

    for (int o = 0; o < octaves; ++o)
    {
        const int cellsX = baseCells << o;
        const int cellsY = juce::jmax (2, (height * cellsX) / width);
        const int stride = cellsX + 1;
        std::vector<float> lattice ((size_t) ((cellsY + 1) * stride));
        for (auto& v : lattice)
            v = random.nextFloat();
        const float amp = 1.0f / (float) (1 << o);

        for (int y = 0; y < height; ++y)
        {
            const float fy = (float) y / (float) height * (float) cellsY;
            const int iy = (int) fy;
            const float ty = fy - (float) iy;
            const float sy = (3.0f - 2.0f * ty) * ty * ty;
            const float* row0 = lattice.data() + iy * stride;
            const float* row1 = row0 + stride;

            for (int x = 0; x < width; ++x)
            {
                const float fx = (float) x / (float) width * (float) cellsX;
                const int ix = (int) fx;
                const float tx = fx - (float) ix;
                const float sx = (3.0f - 2.0f * tx) * tx * tx;
                const float a = row0[ix] + (row0[ix + 1] - row0[ix]) * sx;
                const float b = row1[ix] + (row1[ix + 1] - row1[ix]) * sx;
                acc[(size_t) (y * width + x)] += (a + (b - a) * sy) * amp;
            }
        }
    }

    // Equalised by rank, so a threshold at level L uncovers about (L + 1) / 256 of the area.
    const auto n = (int) acc.size();
    std::vector<float> sorted (acc);
    std::sort (sorted.begin(), sorted.end());
    const float last = (float) juce::jmax (n - 1, 1);

    juce::Image::BitmapData pixels (out, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto value = acc[(size_t) (y * width + x)];
            const auto rank = (float) (std::lower_bound (sorted.begin(), sorted.end(), value) - sorted.begin());
            *pixels.getPixelPointer (x, y) = (juce::uint8) std::nearbyint (rank * 255.0f / last);
        }
}

void VuskEditor::updateMask (const juce::Image& noise, juce::Image& maskTo, juce::Image* maskFrom, float progress)
{
    // The threshold overshoots 0..255 by a tenth on each side so the soft edge leaves the image at both ends.
    const float t = progress * 1.2f * 255.0f - 25.5f;
    const int w = maskTo.getWidth();
    const int h = maskTo.getHeight();

    const juce::Image::BitmapData in (noise, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (maskTo, juce::Image::BitmapData::writeOnly);
    std::optional<juce::Image::BitmapData> from;
    if (maskFrom != nullptr)
        from.emplace (*maskFrom, juce::Image::BitmapData::writeOnly);

    // The mask depends on the noise byte alone, so each of the 256 answers is worked out once a call.
    juce::uint8 toFor[256], fromFor[256];
    for (int n = 0; n < 256; ++n)
    {
        toFor[n] = (juce::uint8) juce::jlimit (0.0f, 255.0f, std::nearbyint ((t - (float) n) * 6.0f + 128.0f));
        fromFor[n] = (juce::uint8) (255 - toFor[n]);
    }

    // The answers fall by 6 a noise level from the one for level 0; where the table agrees exactly (the
    // roundings of it all but never differ), contiguous rows take a straight pass the compiler widens.
    const auto first = (int) std::nearbyint (t * 6.0f + 128.0f);
    bool straight = in.pixelStride == 1 && to.pixelStride == 1 && (! from.has_value() || from->pixelStride == 1);
    for (int n = 0; n < 256 && straight; ++n)
        straight = toFor[n] == juce::jlimit (0, 255, first - 6 * n);

    for (int y = 0; y < h; ++y)
    {
        const juce::uint8* source = in.getLinePointer (y);
        juce::uint8* target = to.getLinePointer (y);
        if (straight)
        {
            maskRow (source, target, from.has_value() ? from->getLinePointer (y) : nullptr, w, first);
            continue;
        }

        for (int x = 0; x < w; ++x)
            target[x * to.pixelStride] = toFor[source[x * in.pixelStride]];

        if (from.has_value())
        {
            juce::uint8* other = from->getLinePointer (y);
            for (int x = 0; x < w; ++x)
                other[x * from->pixelStride] = fromFor[source[x * in.pixelStride]];
        }
    }
}
