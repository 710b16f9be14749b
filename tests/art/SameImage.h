#pragma once

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstring>

// Whether two images are the same picture in the same layout: both invalid, or the same format and size
// with every pixel byte alike, row by row (the padding at the ends of rows is no pixel).
inline ::testing::AssertionResult sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.isValid() != b.isValid())
        return ::testing::AssertionFailure() << "valid: " << a.isValid() << " against " << b.isValid();
    if (! a.isValid())
        return ::testing::AssertionSuccess();
    if (a.getFormat() != b.getFormat() || a.getBounds() != b.getBounds())
        return ::testing::AssertionFailure() << "format or size differs";
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    if (da.pixelStride != db.pixelStride)
        return ::testing::AssertionFailure() << "pixel stride " << da.pixelStride << " against " << db.pixelStride;
    for (int y = 0; y < da.height; ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (da.width * da.pixelStride)) != 0)
            return ::testing::AssertionFailure() << "row " << y << " differs";
    return ::testing::AssertionSuccess();
}
