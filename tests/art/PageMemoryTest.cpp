#include "zq/PageMemory.h"

#include "SameImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <sys/mman.h>

namespace
{

// Whether any page of the range is still mapped into the process: mincore fails with ENOMEM on a range
// that is not wholly mapped, and answers for one that is.
bool anyPageMapped (const void* start, size_t bytes)
{
    const auto page = zq::PageBlock::pageSize();
    std::vector<unsigned char> resident (1);
    for (size_t at = 0; at < bytes; at += page)
        if (mincore (const_cast<char*> (static_cast<const char*> (start) + at), page, resident.data()) == 0)
            return true;
    return false;
}

// The process's anonymous resident memory, in bytes.
long long residentAnonymous()
{
    std::ifstream status ("/proc/self/status");
    std::string key;
    while (status >> key)
    {
        long long kib = 0;
        if (key == "RssAnon:" && status >> kib)
            return kib * 1024;
        status.ignore (1 << 12, '\n');
    }
    return -1;
}

bool allBytesAre (const void* p, size_t n, unsigned char value)
{
    const auto* bytes = static_cast<const unsigned char*> (p);
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] != value)
            return false;
    return true;
}

TEST (PageBlock, MapsWholeZeroedPagesAndUnmapsThemWhenFreed)
{
    const auto page = zq::PageBlock::pageSize();
    const auto before = zq::PageBlock::bytesMapped();
    for (const size_t bytes : { (size_t) 1, page - 1, page, page + 1, (size_t) (3 << 20) + 5 })
    {
        SCOPED_TRACE (bytes);
        const void* where = nullptr;
        size_t mapped = 0;
        {
            zq::PageBlock block (bytes);
            ASSERT_NE (block.data(), nullptr);
            mapped = block.size();
            where = block.data();
            EXPECT_EQ (mapped % page, 0u);
            EXPECT_GE (mapped, bytes);
            EXPECT_LT (mapped, bytes + page);
            EXPECT_EQ ((size_t) where % page, 0u);
            EXPECT_TRUE (allBytesAre (where, mapped, 0));
            std::memset (block.data(), 0xa5, mapped);
            EXPECT_TRUE (anyPageMapped (where, mapped));
            EXPECT_EQ (zq::PageBlock::bytesMapped(), before + mapped);
        }
        EXPECT_FALSE (anyPageMapped (where, mapped));
        EXPECT_EQ (zq::PageBlock::bytesMapped(), before);
    }

    const zq::PageBlock none (0);
    EXPECT_EQ (none.data(), nullptr);
    EXPECT_EQ (none.size(), 0u);
}

TEST (PageBlock, FreedPagesLeaveTheProcessResidentMemory)
{
    constexpr size_t bytes = 64 << 20;
    const auto start = residentAnonymous();
    ASSERT_GT (start, 0);
    {
        zq::PageBlock block (bytes);
        std::memset (block.data(), 1, bytes);
        EXPECT_GT (residentAnonymous() - start, (long long) bytes * 15 / 16);
    }
    EXPECT_LT (residentAnonymous() - start, (long long) bytes / 16);
}

TEST (PageBlock, ResizingKeepsTheBytesBothHold)
{
    const auto page = zq::PageBlock::pageSize();
    zq::PageBlock block (page + 10);
    auto* bytes = static_cast<unsigned char*> (block.data());
    for (size_t i = 0; i < block.size(); ++i)
        bytes[i] = (unsigned char) (i * 7 + 3);
    const auto check = [] (const zq::PageBlock& b, size_t n)
    {
        const auto* p = static_cast<const unsigned char*> (b.data());
        for (size_t i = 0; i < n; ++i)
            if (p[i] != (unsigned char) (i * 7 + 3))
                return false;
        return true;
    };

    block.resize (40 * page);
    EXPECT_EQ (block.size(), 40 * page);
    EXPECT_TRUE (check (block, 2 * page));
    EXPECT_TRUE (allBytesAre (static_cast<char*> (block.data()) + 2 * page, 38 * page, 0));

    block.resize (page);
    EXPECT_EQ (block.size(), page);
    EXPECT_TRUE (check (block, page));

    // Moved, the pages go with the block and are given back once.
    const auto before = zq::PageBlock::bytesMapped();
    zq::PageBlock other (std::move (block));
    EXPECT_EQ (block.data(), nullptr);
    EXPECT_TRUE (check (other, page));
    block = std::move (other);
    EXPECT_TRUE (check (block, page));
    EXPECT_EQ (zq::PageBlock::bytesMapped(), before);

    const auto* where = block.data();
    block.resize (0);
    EXPECT_EQ (block.data(), nullptr);
    EXPECT_FALSE (anyPageMapped (where, page));
    EXPECT_EQ (zq::PageBlock::bytesMapped(), before - page);
}

TEST (PageArray, GrowsKeepingItsValuesAndGivesItsPagesBack)
{
    const auto before = zq::PageBlock::bytesMapped();
    zq::PageArray<juce::uint16> levels;
    EXPECT_TRUE (levels.empty());
    size_t capacity = 0;
    for (size_t n = 1; n <= 200000; n = n * 3 + 1)
    {
        const auto old = levels.size();
        levels.resize (n);
        ASSERT_EQ (levels.size(), n);
        EXPECT_GE (levels.capacity(), n);
        capacity = levels.capacity();
        for (size_t i = 0; i < old; ++i)
            ASSERT_EQ (levels[i], (juce::uint16) (i * 5)) << "of " << n;
        for (size_t i = old; i < n; ++i)
            levels[i] = (juce::uint16) (i * 5);
    }
    EXPECT_EQ (levels.end() - levels.begin(), (std::ptrdiff_t) levels.size());
    EXPECT_EQ (zq::PageBlock::bytesMapped(), before + levels.bytes());

    // Shrunk, it keeps its pages for growing again.
    levels.resize (10);
    EXPECT_EQ (levels.capacity(), capacity);
    EXPECT_EQ (levels[9], 45);

    levels.clear();
    EXPECT_EQ (levels.size(), 0u);
    EXPECT_EQ (levels.capacity(), 0u);
    EXPECT_EQ (zq::PageBlock::bytesMapped(), before);
}

// A cache's buffers, freed and asked for again paint after paint, come back from pages still resident and
// cleared; what waits is given back after a few trims, and never grows past a few frames' worth.
TEST (PageBlock, RecycledPagesAreTakenAgainClearAndGivenBackAfterAFewTrims)
{
    zq::PageBlock::giveBackKept();
    const auto page = zq::PageBlock::pageSize();
    const auto before = zq::PageBlock::bytesMapped();
    const size_t bytes = (size_t) (5 << 20) + 7;

    const void* where = nullptr;
    size_t mapped = 0;
    {
        zq::PageBlock block (bytes, true);
        std::memset (block.data(), 0xa5, block.size());
        where = block.data();
        mapped = block.size();
    }
    EXPECT_EQ (zq::PageBlock::bytesKept(), mapped);
    EXPECT_EQ (zq::PageBlock::bytesMapped(), before + mapped);

    // The same size, a smaller and a larger one: each takes what is kept, cleared to its end.
    for (const size_t asked : { bytes, bytes / 3, bytes * 2 })
    {
        SCOPED_TRACE (asked);
        zq::PageBlock block (asked, true);
        EXPECT_EQ (zq::PageBlock::bytesKept(), 0u);
        EXPECT_EQ (zq::PageBlock::bytesMapped(), before + block.size());
        EXPECT_TRUE (allBytesAre (block.data(), block.size(), 0));
        if (asked == bytes)
        {
            EXPECT_EQ (block.data(), where);
        }
        std::memset (block.data(), 0x5a, block.size());
        where = block.data();
        mapped = block.size();
    }

    // A block not made for recycling is not kept.
    {
        zq::PageBlock plain (page);
    }
    EXPECT_EQ (zq::PageBlock::bytesKept(), mapped);

    for (int trim = 0; trim < 8; ++trim)
        zq::PageBlock::trimKept();
    EXPECT_EQ (zq::PageBlock::bytesKept(), mapped) << "given back before a few paints went by";
    zq::PageBlock::trimKept();
    EXPECT_EQ (zq::PageBlock::bytesKept(), 0u);
    EXPECT_EQ (zq::PageBlock::bytesMapped(), before);
    EXPECT_FALSE (anyPageMapped (where, mapped));

    // Many freed at once: the oldest go back at once past the budget.
    {
        std::vector<zq::PageBlock> blocks;
        for (int i = 0; i < 40; ++i)
            blocks.emplace_back ((size_t) 4 << 20, true);
    }
    EXPECT_GT (zq::PageBlock::bytesKept(), 0u);
    EXPECT_LE (zq::PageBlock::bytesKept(), (size_t) 64 << 20);
    EXPECT_EQ (zq::PageBlock::bytesMapped(), before + zq::PageBlock::bytesKept());
    zq::PageBlock::giveBackKept();
    EXPECT_EQ (zq::PageBlock::bytesMapped(), before);
}

// A recycled array and image keep the plain ones' behaviour and give their pages to the next.
TEST (PageArray, RecycledArraysAndImagesPassTheirPagesOn)
{
    zq::PageBlock::giveBackKept();
    const auto before = zq::PageBlock::bytesMapped();
    {
        zq::PageArray<juce::uint16, true> levels;
        levels.resize (300000);
        for (size_t i = 0; i < levels.size(); ++i)
            levels[i] = (juce::uint16) i;
        levels.resize (600000);
        for (size_t i = 0; i < 300000; ++i)
            ASSERT_EQ (levels[i], (juce::uint16) i);
    }
    const auto kept = zq::PageBlock::bytesKept();
    EXPECT_GT (kept, 0u);
    {
        juce::Image image (juce::Image::ARGB, 700, 400, true, zq::PagedImageType (true));
        EXPECT_TRUE (zq::isPaged (image));
        EXPECT_LT (zq::PageBlock::bytesKept(), kept);
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        EXPECT_TRUE (allBytesAre (data.data, (size_t) data.lineStride * 400, 0));
        EXPECT_TRUE (zq::isPaged (image.createCopy()));
    }
    zq::PageBlock::giveBackKept();
    EXPECT_EQ (zq::PageBlock::bytesMapped(), before);
}

// The same drawing into a paged image and a software one, and from each into a software one.
void drawScene (juce::Graphics& g, const juce::Image& source, int w, int h)
{
    g.fillAll (juce::Colour (0x80406080));
    g.setColour (juce::Colour (0xc0e03010));
    g.fillEllipse (0.3f, 0.7f, (float) w * 0.8f, (float) h * 0.6f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x9000ff00), 0.0f, 0.0f, juce::Colour (0x20ff00ff),
                                             (float) w, (float) h, false));
    g.fillRect (juce::Rectangle<float> ((float) w * 0.25f, 0.5f, (float) w * 0.5f, (float) h));
    g.drawImageTransformed (source, juce::AffineTransform::scale (0.77f, 1.3f).rotated (0.2f).translated (1.3f, 0.4f));
    g.setOpacity (0.6f);
    g.drawImageAt (source, 1, 2);
}

juce::Image patternImage (juce::Image::PixelFormat format, int w, int h, const juce::ImageType& type)
{
    juce::Image image (format, w, h, true, type);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            data.setPixelColour (x, y,
                                 juce::Colour ((juce::uint8) (x * 37 + y), (juce::uint8) (y * 53),
                                               (juce::uint8) (x ^ y),
                                               (juce::uint8) (format == juce::Image::RGB ? 255 : x * 11 + y * 29)));
    return image;
}

TEST (PagedImageType, LaysOutAndDrawsPixelsAsSoftwareImagesDo)
{
    const zq::PagedImageType paged;
    const juce::SoftwareImageType software;
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB, juce::Image::SingleChannel })
        for (const auto& [w, h] : { std::pair { 1, 1 }, { 2, 3 }, { 3, 2 }, { 5, 7 }, { 17, 9 }, { 64, 33 } })
        {
            SCOPED_TRACE (juce::String ((int) format) + ": " + juce::String (w) + "x" + juce::String (h));
            juce::Image ours (format, w, h, false, paged);
            juce::Image theirs (format, w, h, true, software);
            ASSERT_TRUE (zq::isPaged (ours));
            EXPECT_FALSE (zq::isPaged (theirs));
            EXPECT_EQ (ours.getFormat(), format);
            EXPECT_EQ (ours.getPixelData()->createType()->getTypeID(), paged.getTypeID());
            {
                // The last pixel: where it lies from the first, and the bytes from it to the end.
                const juce::Image::BitmapData a (ours, w - 1, h - 1, 1, 1, juce::Image::BitmapData::readOnly);
                const juce::Image::BitmapData b (theirs, w - 1, h - 1, 1, 1, juce::Image::BitmapData::readOnly);
                const juce::Image::BitmapData a0 (ours, juce::Image::BitmapData::readOnly);
                const juce::Image::BitmapData b0 (theirs, juce::Image::BitmapData::readOnly);
                EXPECT_EQ (a.pixelStride, b.pixelStride);
                EXPECT_EQ (a.lineStride, b.lineStride);
                EXPECT_EQ (a.size, b.size);
                EXPECT_EQ (a0.size, b0.size);
                EXPECT_EQ (a.data - a0.data, b.data - b0.data);
            }
            EXPECT_TRUE (sameImage (ours, theirs)) << "not clear when made";

            // Drawn into through JUCE's software renderer.
            const auto source = patternImage (juce::Image::ARGB, 9, 6, software);
            {
                juce::Graphics g (ours);
                drawScene (g, source, w, h);
            }
            juce::Image expected (format, w, h, true, software);
            {
                juce::Graphics g (expected);
                drawScene (g, source, w, h);
            }
            EXPECT_TRUE (sameImage (ours, expected)) << "drawn into";

            // Drawn from.
            const auto fromOurs = patternImage (format, w, h, paged);
            const auto fromTheirs = patternImage (format, w, h, software);
            EXPECT_TRUE (sameImage (fromOurs, fromTheirs));
            juce::Image a (juce::Image::ARGB, 40, 30, true, software), b (juce::Image::ARGB, 40, 30, true, software);
            {
                juce::Graphics ga (a), gb (b);
                drawScene (ga, fromOurs, 40, 30);
                drawScene (gb, fromTheirs, 40, 30);
            }
            EXPECT_TRUE (sameImage (a, b)) << "drawn from";
        }
}

TEST (PagedImageType, CopiesConvertsAndClipsLikeAnyImage)
{
    const zq::PagedImageType paged;
    const auto software = patternImage (juce::Image::ARGB, 31, 17, juce::SoftwareImageType());

    const auto converted = paged.convert (software);
    ASSERT_TRUE (zq::isPaged (converted));
    EXPECT_TRUE (sameImage (converted, software));
    EXPECT_EQ (paged.convert (converted).getPixelData(), converted.getPixelData()) << "already paged";

    // A copy is paged too and its own.
    auto copy = converted.createCopy();
    ASSERT_TRUE (zq::isPaged (copy));
    EXPECT_NE (copy.getPixelData(), converted.getPixelData());
    EXPECT_TRUE (sameImage (copy, software));
    copy.setPixelAt (3, 4, juce::Colours::white);
    EXPECT_EQ (converted.getPixelAt (3, 4), software.getPixelAt (3, 4));
    EXPECT_EQ (copy.getPixelAt (3, 4), juce::Colours::white);

    const juce::Rectangle<int> part (5, 3, 11, 9);
    EXPECT_TRUE (
        sameImage (converted.getClippedImage (part).createCopy(), software.getClippedImage (part).createCopy()));
    EXPECT_TRUE (
        sameImage (converted.convertedToFormat (juce::Image::RGB), software.convertedToFormat (juce::Image::RGB)));
}

TEST (PagedImageType, AnImageGivesItsPagesBackWithItsLastReference)
{
    const auto before = zq::PageBlock::bytesMapped();
    const void* where = nullptr;
    size_t bytes = 0;
    {
        juce::Image image (juce::Image::ARGB, 1000, 700, true, zq::PagedImageType());
        bytes = (size_t) 1000 * 700 * 4;
        EXPECT_GE (zq::PageBlock::bytesMapped(), before + bytes);
        where = juce::Image::BitmapData (image, juce::Image::BitmapData::readOnly).data;
        const auto held = image;
        image = {};
        EXPECT_TRUE (anyPageMapped (where, bytes));
    }
    EXPECT_FALSE (anyPageMapped (where, bytes));
    EXPECT_EQ (zq::PageBlock::bytesMapped(), before);
}

} // namespace
