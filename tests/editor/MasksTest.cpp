// Dissolve noise and masks: the soft threshold at its ends and its middle, the equalised noise's
// spread and smoothness, and the noise lattice on a flat image.
#include "PluginEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
juce::Image singleChannel (int width, int height, juce::uint8 fill = 0)
{
    juce::Image image (juce::Image::SingleChannel, width, height, false);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *pixels.getPixelPointer (x, y) = fill;
    return image;
}

int at (const juce::Image& image, int x, int y)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    return *pixels.getPixelPointer (x, y);
}

std::vector<int> valuesOf (const juce::Image& image)
{
    std::vector<int> values;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            values.push_back (at (image, x, y));
    return values;
}

juce::Image roomNoise()
{
    juce::Image noise;
    VuskEditor::makeNoise (noise, 280, 210, 0x524F4F4D, 5, 3);
    return noise;
}
} // namespace

TEST (Masks, ProgressEndsCoverEverything)
{
    const auto noise = roomNoise();
    auto to = singleChannel (280, 210, 77);
    auto from = singleChannel (280, 210, 77);

    VuskEditor::updateMask (noise, to, &from, 0.0f);
    EXPECT_EQ (valuesOf (to), std::vector<int> (280 * 210, 0));
    EXPECT_EQ (valuesOf (from), std::vector<int> (280 * 210, 255));

    VuskEditor::updateMask (noise, to, &from, 1.0f);
    EXPECT_EQ (valuesOf (to), std::vector<int> (280 * 210, 255));
    EXPECT_EQ (valuesOf (from), std::vector<int> (280 * 210, 0));
}

TEST (Masks, SoftThresholdAtHalfWay)
{
    // Noise 0..255 across one row; at progress 0.5 the threshold is 127.5 with slope 6 about 128.
    auto noise = singleChannel (256, 1);
    {
        juce::Image::BitmapData pixels (noise, juce::Image::BitmapData::writeOnly);
        for (int x = 0; x < 256; ++x)
            *pixels.getPixelPointer (x, 0) = (juce::uint8) x;
    }
    auto to = singleChannel (256, 1);
    auto from = singleChannel (256, 1);
    VuskEditor::updateMask (noise, to, &from, 0.5f);

    struct Case
    {
        int noise, to;
    };
    for (const auto c : { Case { 0, 255 }, Case { 106, 255 }, Case { 107, 251 }, Case { 127, 131 }, Case { 128, 125 },
                          Case { 148, 5 }, Case { 149, 0 }, Case { 255, 0 } })
    {
        EXPECT_EQ (at (to, c.noise, 0), c.to) << "noise " << c.noise;
        EXPECT_EQ (at (from, c.noise, 0), 255 - c.to) << "noise " << c.noise;
    }
    for (int x = 1; x < 256; ++x)
        EXPECT_LE (at (to, x, 0), at (to, x - 1, 0)) << "low noise is revealed first";

    // Without maskFrom only maskTo is written.
    auto alone = singleChannel (256, 1, 9);
    VuskEditor::updateMask (noise, alone, nullptr, 0.5f);
    EXPECT_EQ (valuesOf (alone), valuesOf (to));
}

TEST (Masks, EveryProgressGivesTheSoftThresholdOfEachNoiseLevel)
{
    // Every noise level in a row wide enough for a widened pass, against the threshold worked out pixel
    // by pixel, over progress values on a fine grid and at random.
    auto noise = singleChannel (256 * 3, 2);
    {
        juce::Image::BitmapData pixels (noise, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 256 * 3; ++x)
                *pixels.getPixelPointer (x, y) = (juce::uint8) ((x * 7 + y) % 256);
    }
    auto to = singleChannel (256 * 3, 2);
    auto from = singleChannel (256 * 3, 2);
    std::vector<float> progress;
    for (int i = 0; i <= 1000; ++i)
        progress.push_back ((float) i / 1000.0f);
    juce::Random random (3);
    for (int i = 0; i < 1000; ++i)
        progress.push_back (random.nextFloat());

    for (const auto p : progress)
    {
        VuskEditor::updateMask (noise, to, &from, p);
        const float t = p * 1.2f * 255.0f - 25.5f;
        int wrong = 0;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 256 * 3; ++x)
            {
                const auto n = at (noise, x, y);
                const auto v = (int) juce::jlimit (0.0f, 255.0f, std::nearbyint ((t - (float) n) * 6.0f + 128.0f));
                wrong += at (to, x, y) != v || at (from, x, y) != 255 - v ? 1 : 0;
            }
        ASSERT_EQ (wrong, 0) << "progress " << p;
    }
}

TEST (Masks, NoiseIsEqualisedAndSmooth)
{
    const auto noise = roomNoise();
    ASSERT_EQ (noise.getFormat(), juce::Image::SingleChannel);
    ASSERT_EQ (noise.getBounds(), juce::Rectangle<int> (0, 0, 280, 210));

    const auto values = valuesOf (noise);
    EXPECT_EQ (valuesOf (roomNoise()), values) << "the same arguments give the same image";
    juce::Image other;
    VuskEditor::makeNoise (other, 280, 210, 0x48454144, 5, 3);
    EXPECT_NE (valuesOf (other), values) << "another seed, another pattern";

    // Flat histogram: a threshold at L uncovers about (L + 1) / 256 of the area.
    std::vector<int> histogram (256, 0);
    for (int v : values)
        ++histogram[(size_t) v];
    EXPECT_GT (histogram[0], 0);
    EXPECT_GT (histogram[255], 0);
    int below = 0;
    for (int level = 0; level < 256; ++level)
    {
        below += histogram[(size_t) level];
        EXPECT_NEAR ((double) below / (double) values.size(), (level + 1) / 256.0, 0.005) << "level " << level;
    }

    // Smooth: neighbouring pixels differ by a few levels, not by the whole range.
    double sum = 0.0;
    int largest = 0, pairs = 0;
    for (int y = 0; y < 210; ++y)
        for (int x = 1; x < 280; ++x)
        {
            const auto d = std::abs (at (noise, x, y) - at (noise, x - 1, y));
            sum += d;
            largest = std::max (largest, d);
            ++pairs;
        }
    EXPECT_LT (sum / pairs, 4.0);
    EXPECT_LT (largest, 40);

    // The head set's size.
    juce::Image head;
    VuskEditor::makeNoise (head, 48, 40, 0x48454144, 3, 2);
    const auto headValues = valuesOf (head);
    EXPECT_EQ (*std::min_element (headValues.begin(), headValues.end()), 0);
    EXPECT_EQ (*std::max_element (headValues.begin(), headValues.end()), 255);
}

TEST (Masks, FlatImageKeepsTwoLatticeRows)
{
    // 100 x 10 with 5 cells across: 10 * 5 / 100 would be 0 rows of cells, it is held at 2. One octave,
    // so the lattice is 3 rows of 6 values drawn in order; pixel rows 0 and 5 and every 20th column
    // land on lattice points, and equalising keeps their order.
    const int seed = 12345;
    juce::Image noise;
    VuskEditor::makeNoise (noise, 100, 10, seed, 5, 1);
    ASSERT_EQ (noise.getBounds(), juce::Rectangle<int> (0, 0, 100, 10));

    juce::Random random ((juce::int64) seed);
    std::vector<float> lattice (18);
    for (auto& v : lattice)
        v = random.nextFloat();

    struct Point
    {
        int x, y;
        float value;
    };
    std::vector<Point> points;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 5; ++column)
            points.push_back ({ column * 20, row * 5, lattice[(size_t) (row * 6 + column)] });

    for (const auto& a : points)
        for (const auto& b : points)
            if (a.value < b.value)
            {
                EXPECT_LT (at (noise, a.x, a.y), at (noise, b.x, b.y))
                    << "(" << a.x << ", " << a.y << ") against (" << b.x << ", " << b.y << ")";
            }
}
