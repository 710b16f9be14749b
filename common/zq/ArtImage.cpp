#include "ArtImage.h"
#include "PageMemory.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace zq
{

namespace
{
const juce::Image& nothing()
{
    static const juce::Image none;
    return none;
}

// The smallest density that covers the pixel scale, within 1..3. The small margin keeps
// scales that are 1x or 2x give or take float noise on the lower density.
int wantedDensity (float pixelScale) noexcept
{
    const float wanted = std::ceil (pixelScale - 0.001f);

    if (! (wanted > 1.0f)) // NaN too
        return 1;

    return wanted >= 3.0f ? 3 : (int) wanted;
}
} // namespace

void ArtImage::addResource (int scale, const void* data, int size)
{
    if (scale < 1 || scale > 3 || data == nullptr || size <= 0)
        return;

    auto& s = slots[(size_t) scale];
    s.data = data;
    s.size = size;
    s.image = {};
    maxScale = juce::jmax (maxScale, scale);
}

const juce::Image& ArtImage::decode (int scale) const
{
    if (scale < 1 || scale > 3)
        return nothing();

    auto& s = slots[(size_t) scale];

    // A failed decode stays invalid and is simply tried again next time.
    if (! s.image.isValid() && s.data != nullptr && s.size > 0)
        s.image = decodeBytes (s.data, (size_t) s.size);

    return s.image;
}

const juce::Image& ArtImage::adopt (int scale, const juce::Image& decoded) const
{
    if (scale < 1 || scale > 3)
        return nothing();

    auto& s = slots[(size_t) scale];

    if (! s.image.isValid() && s.data != nullptr)
        s.image = decoded;

    return s.image;
}

namespace
{
// PNG decoding with the libpng JUCE decodes with and JUCE's own steps, each row straight into the image's
// pages: JUCE's decoder would first fill a buffer of the whole image and then an image of its own, both
// taken from malloc, which keeps them once freed. Errors jump back to where the decoding started, past
// libpng's frames only: no C++ object lives in between.
struct PngInput
{
    const juce::uint8* bytes;
    size_t size, at;
};

void readInput (png_structp png, png_bytep out, png_size_t n)
{
    auto& in = *static_cast<PngInput*> (png_get_io_ptr (png));
    if (n > in.size - in.at)
        png_error (png, "truncated");
    std::memcpy (out, in.bytes + in.at, n);
    in.at += n;
}

[[noreturn]] void jumpBack (png_structp png, png_const_charp)
{
    std::longjmp (*static_cast<std::jmp_buf*> (png_get_error_ptr (png)), 1);
}

void ignoreWarning (png_structp, png_const_charp) {}

struct PngHeader
{
    png_uint_32 width = 0, height = 0;
    int interlace = 0;
    bool alpha = false;
};

// The header, and the same conversions JUCE asks of libpng: 8 bits a channel, RGB, an alpha byte after.
bool readHeader (png_structp png, png_infop info, std::jmp_buf& jump, PngHeader& header)
{
    if (setjmp (jump) != 0)
        return false;

    png_read_info (png, info);
    int bitDepth = 0, colourType = 0;
    png_get_IHDR (png, info, &header.width, &header.height, &bitDepth, &colourType, &header.interlace, nullptr,
                  nullptr);
    if (bitDepth == 16)
        png_set_strip_16 (png);
    if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8)
        png_set_expand (png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (png);

    png_bytep transparentAlpha = nullptr;
    png_color_16p transparentColour = nullptr;
    int transparent = 0;
    png_get_tRNS (png, info, &transparentAlpha, &transparent, &transparentColour);
    header.alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparent != 0;
    if (png_get_valid (png, info, PNG_INFO_tRNS) != 0)
        png_set_expand (png);
    png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info (png, info);
    return true;
}

// Every row into the image as JUCE's decoder writes it: premultiplied ARGB with alpha, else RGB.
bool readPixels (png_structp png, png_infop info, std::jmp_buf& jump, const PngHeader& header, png_bytep row,
                 const juce::Image::BitmapData& out)
{
    if (setjmp (jump) != 0)
        return false;

    for (png_uint_32 y = 0; y < header.height; ++y)
    {
        png_read_row (png, row, nullptr);
        const auto* in = row;
        auto* pixel = out.getLinePointer ((int) y);
        for (png_uint_32 x = 0; x < header.width; ++x, in += 4, pixel += out.pixelStride)
        {
            if (header.alpha)
            {
                auto* p = reinterpret_cast<juce::PixelARGB*> (pixel);
                p->setARGB (in[3], in[0], in[1], in[2]);
                p->premultiply();
            }
            else
            {
                reinterpret_cast<juce::PixelRGB*> (pixel)->setARGB (0, in[0], in[1], in[2]);
            }
        }
    }
    png_read_end (png, info);
    return true;
}

juce::Image decodePng (const void* data, size_t size)
{
    auto* png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png != nullptr ? png_create_info_struct (png) : nullptr;
    if (info == nullptr)
    {
        png_destroy_read_struct (&png, nullptr, nullptr);
        return {};
    }

    std::jmp_buf jump;
    PngInput input { static_cast<const juce::uint8*> (data), size, 0 };
    png_set_error_fn (png, &jump, jumpBack, ignoreWarning);
    png_set_read_fn (png, &input, readInput);

    juce::Image image;
    PngHeader header;
    if (readHeader (png, info, jump, header) && header.interlace == PNG_INTERLACE_NONE && header.width > 0
        && header.height > 0 && header.width <= (1u << 16) && header.height <= (1u << 16))
    {
        image = juce::Image (header.alpha ? juce::Image::ARGB : juce::Image::RGB, (int) header.width,
                             (int) header.height, false, PagedImageType());
        std::vector<png_byte> row ((size_t) header.width * 4);
        const juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
        if (readPixels (png, info, jump, header, row.data(), out))
            image.getProperties()->set ("originalImageHadAlpha", header.alpha);
        else
            image = {};
    }
    else if (header.interlace != PNG_INTERLACE_NONE)
    {
        // Interlaced rows come in passes: JUCE's decoder takes those, and the pages a copy.
        image = PagedImageType().convert (juce::ImageFileFormat::loadFrom (data, size));
    }

    png_destroy_read_struct (&png, &info, nullptr);
    return image;
}
} // namespace

juce::Image ArtImage::decodeBytes (const void* data, size_t size)
{
    if (data != nullptr && size >= 8 && png_sig_cmp (static_cast<png_const_bytep> (data), 0, 8) == 0)
        return decodePng (data, size);
    // Any other format JUCE reads, copied into pages.
    return PagedImageType().convert (juce::ImageFileFormat::loadFrom (data, size));
}

int ArtImage::densityFor (float pixelScale) const
{
    if (maxScale == 0)
        return 0;

    static constexpr int order[4][3] = { { 0, 0, 0 }, { 1, 2, 3 }, { 2, 3, 1 }, { 3, 2, 1 } };

    for (int density : order[wantedDensity (pixelScale)])
        if (slots[(size_t) density].data != nullptr)
            return density;

    return 0;
}

const juce::Image& ArtImage::forScale (float pixelScale) const
{
    const int density = densityFor (pixelScale);
    return density == 0 ? nothing() : decode (density);
}

juce::Point<int> ArtImage::designSize() const
{
    if (maxScale == 0)
        return {};

    const auto& image = decode (maxScale);

    if (! image.isValid())
        return {};

    return { image.getWidth() / maxScale, image.getHeight() / maxScale };
}

bool ArtImage::draw (juce::Graphics& g, juce::Rectangle<float> area, float pixelScale,
                     juce::RectanglePlacement placement) const
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return false;

    const auto& image = forScale (pixelScale);

    if (! image.isValid())
        return false;

    g.drawImage (image, area, placement);
    return true;
}

bool ArtImage::drawFrame (juce::Graphics& g, juce::Rectangle<float> area, float pixelScale, int frame, int frames) const
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f || frames <= 0)
        return false;

    const auto& image = forScale (pixelScale);

    if (! image.isValid())
        return false;

    const int w = image.getWidth() / frames;

    if (w <= 0)
        return false;

    const int x = frame < 0 ? 0 : w * juce::jmin (frame, frames - 1);
    g.drawImage (image.getClippedImage ({ x, 0, w, image.getHeight() }), area, juce::RectanglePlacement::stretchToFit);
    return true;
}

bool ArtImage::drawRotated (juce::Graphics& g, juce::Rectangle<float> area, float pixelScale, float angle) const
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return false;

    const auto& image = forScale (pixelScale);

    if (! image.isValid() || image.getWidth() <= 0)
        return false;

    const auto w = (float) image.getWidth();
    const auto h = (float) image.getHeight();
    const float k = area.getWidth() / w;
    const auto centre = area.getCentre();

    const auto transform = juce::AffineTransform::translation (-w * 0.5f, -h * 0.5f)
                               .scaled (k)
                               .rotated (angle)
                               .translated (centre.x, centre.y);

    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (image, transform);
    return true;
}

std::int64_t ArtImage::releaseDecoded() const
{
    std::int64_t freed = 0;

    for (auto& s : slots)
    {
        if (s.image.isValid())
            freed += (std::int64_t) s.image.getWidth() * s.image.getHeight() * 4;

        s.image = {};
    }

    return freed;
}

std::int64_t ArtImage::decodedBytes() const
{
    std::int64_t bytes = 0;

    for (auto& s : slots)
        if (s.image.isValid())
            bytes += (std::int64_t) juce::Image::BitmapData (s.image, juce::Image::BitmapData::readOnly).size;

    return bytes;
}

} // namespace zq
