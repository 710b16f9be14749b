// Art decoded into pages of its own: the same image, byte for byte, as JUCE's decoder gives, for every kind
// of PNG and for the shipped art.
#include "zq/ArtImage.h"
#include "zq/PageMemory.h"

#include <png.h>

#include "SameImage.h"

#include <gtest/gtest.h>

#include <vector>

#if __has_include(<ZQArt.h>)
#include <ZQArt.h>
#define VUSK_HAS_BUNDLE 1
#endif

namespace
{

// A PNG of any colour type and depth, written with libpng: every sample a pattern over x and y, so that
// alpha runs through 0, 255 and everything between.
struct PngKind
{
    const char* name;
    int colourType, bitDepth;
    bool interlaced = false, transparency = false;
};

void writeBytes (png_structp png, png_bytep data, png_size_t n)
{
    static_cast<juce::MemoryOutputStream*> (png_get_io_ptr (png))->write (data, n);
}

void flushNothing (png_structp) {}

juce::MemoryBlock writePng (const PngKind& kind, int w, int h)
{
    juce::MemoryOutputStream out;
    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png_create_info_struct (png);
    png_set_write_fn (png, &out, writeBytes, flushNothing);
    png_set_IHDR (png, info, (png_uint_32) w, (png_uint_32) h, kind.bitDepth, kind.colourType,
                  kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                  PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;
    png_color_16 key {};
    if (kind.colourType == PNG_COLOR_TYPE_PALETTE)
    {
        for (int i = 0; i < (1 << kind.bitDepth); ++i)
        {
            palette.push_back ({ (png_byte) (i * 37), (png_byte) (255 - i * 11), (png_byte) (i * 91) });
            paletteAlpha.push_back ((png_byte) (i * 53));
        }
        png_set_PLTE (png, info, palette.data(), (int) palette.size());
        if (kind.transparency)
            png_set_tRNS (png, info, paletteAlpha.data(), (int) paletteAlpha.size(), nullptr);
    }
    else if (kind.transparency)
    {
        // One colour (or grey level) of the pattern is transparent.
        key.red = key.green = key.blue = key.gray = 3;
        png_set_tRNS (png, info, nullptr, 0, &key);
    }
    png_write_info (png, info);

    const int channels = png_get_channels (png, info);
    const int bytesPerSample = kind.bitDepth == 16 ? 2 : 1;
    const int maxSample = (1 << kind.bitDepth) - 1;
    std::vector<std::vector<png_byte>> rows ((size_t) h, std::vector<png_byte> (png_get_rowbytes (png, info)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
            {
                const int value = (x * 29 + y * 7 + c * 101) % (maxSample + 1);
                if (kind.bitDepth < 8)
                {
                    const int bit = (x * kind.bitDepth) % 8;
                    rows[(size_t) y][(size_t) (x * kind.bitDepth / 8)] |=
                        (png_byte) (value << (8 - kind.bitDepth - bit));
                }
                else
                {
                    auto* at = &rows[(size_t) y][(size_t) ((x * channels + c) * bytesPerSample)];
                    at[0] = (png_byte) (bytesPerSample == 2 ? value >> 8 : value);
                    if (bytesPerSample == 2)
                        at[1] = (png_byte) value;
                }
            }
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back (row.data());
    png_write_image (png, pointers.data());
    png_write_end (png, info);
    png_destroy_write_struct (&png, &info);
    return out.getMemoryBlock();
}

juce::Image juceDecode (const juce::MemoryBlock& bytes)
{
    return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
}

juce::Image ourDecode (const juce::MemoryBlock& bytes)
{
    return zq::ArtImage::decodeBytes (bytes.getData(), bytes.getSize());
}

TEST (ArtDecode, EveryKindOfPngComesOutAsJuceDecodesIt)
{
    const PngKind kinds[] = {
        { "RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8 },
        { "RGB", PNG_COLOR_TYPE_RGB, 8 },
        { "RGB, a colour key", PNG_COLOR_TYPE_RGB, 8, false, true },
        { "RGBA, 16 bits", PNG_COLOR_TYPE_RGB_ALPHA, 16 },
        { "RGB, 16 bits", PNG_COLOR_TYPE_RGB, 16 },
        { "grey", PNG_COLOR_TYPE_GRAY, 8 },
        { "grey, 4 bits, a key", PNG_COLOR_TYPE_GRAY, 4, false, true },
        { "grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8 },
        { "palette", PNG_COLOR_TYPE_PALETTE, 8 },
        { "palette, 2 bits, alphas", PNG_COLOR_TYPE_PALETTE, 2, false, true },
        { "RGBA interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true },
    };
    for (const auto& kind : kinds)
        for (const auto& [w, h] : { std::pair { 1, 1 }, { 7, 3 }, { 61, 37 } })
        {
            SCOPED_TRACE (juce::String (kind.name) + ", " + juce::String (w) + "x" + juce::String (h));
            const auto bytes = writePng (kind, w, h);
            const auto ours = ourDecode (bytes);
            ASSERT_TRUE (ours.isValid());
            EXPECT_TRUE (zq::isPaged (ours));
            EXPECT_TRUE (sameImage (ours, juceDecode (bytes)));
        }
}

TEST (ArtDecode, OtherFormatsAreJucesAndDamagedBytesDecodeToNothing)
{
    // A JPEG: JUCE's own decoder, the pixels then moved into pages.
    juce::Image picture (juce::Image::RGB, 24, 16, true);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            picture.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 10), (juce::uint8) (y * 15), 90));
    juce::MemoryOutputStream jpeg;
    ASSERT_TRUE (juce::JPEGImageFormat().writeImageToStream (picture, jpeg));
    const auto ours = ourDecode (jpeg.getMemoryBlock());
    ASSERT_TRUE (ours.isValid());
    EXPECT_TRUE (zq::isPaged (ours));
    EXPECT_TRUE (sameImage (ours, juceDecode (jpeg.getMemoryBlock())));

    // Cut short anywhere past the signature, or not an image at all: nothing, and no crash.
    const auto whole = writePng ({ "RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8 }, 40, 30);
    for (const size_t keep : { (size_t) 8, (size_t) 20, (size_t) 40, whole.getSize() / 2, whole.getSize() - 13 })
    {
        SCOPED_TRACE (keep);
        EXPECT_FALSE (zq::ArtImage::decodeBytes (whole.getData(), keep).isValid());
    }
    EXPECT_FALSE (zq::ArtImage::decodeBytes ("not an image at all", 19).isValid());
    EXPECT_FALSE (zq::ArtImage::decodeBytes (nullptr, 0).isValid());
}

#ifdef VUSK_HAS_BUNDLE
TEST (ArtDecode, TheShippedArtComesOutAsJuceDecodesIt)
{
    int checked = 0;
    for (int i = 0; i < ZQArt::namedResourceListSize; ++i)
    {
        const juce::String name (ZQArt::namedResourceList[i]);
        if (! name.endsWith ("_png"))
            continue;
        SCOPED_TRACE (name);
        int size = 0;
        const auto* data = ZQArt::getNamedResource (ZQArt::namedResourceList[i], size);
        ASSERT_NE (data, nullptr);
        const auto ours = zq::ArtImage::decodeBytes (data, (size_t) size);
        EXPECT_TRUE (zq::isPaged (ours));
        EXPECT_TRUE (sameImage (ours, juce::ImageFileFormat::loadFrom (data, (size_t) size)));
        ++checked;
    }
    EXPECT_GT (checked, 100);
}
#endif

} // namespace
