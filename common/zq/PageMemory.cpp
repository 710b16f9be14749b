#include "PageMemory.h"

#include <atomic>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

namespace zq
{

namespace
{
std::atomic<size_t> liveBytes { 0 };

size_t wholePages (size_t bytes) noexcept
{
    const auto page = PageBlock::pageSize();
    return (bytes + page - 1) / page * page;
}

void* mapPages (size_t bytes)
{
    auto* p = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    liveBytes += bytes;
    return p;
}

void unmapPages (void* p, size_t bytes) noexcept
{
    if (p == nullptr)
        return;
    munmap (p, bytes);
    liveBytes -= bytes;
}
} // namespace

PageBlock::PageBlock (size_t bytes)
{
    if (bytes == 0)
        return;
    mapped = wholePages (bytes);
    base = mapPages (mapped);
}

PageBlock::~PageBlock()
{
    release();
}

PageBlock::PageBlock (PageBlock&& other) noexcept
    : base (std::exchange (other.base, nullptr)),
      mapped (std::exchange (other.mapped, 0))
{
}

PageBlock& PageBlock::operator= (PageBlock&& other) noexcept
{
    if (this != &other)
    {
        release();
        base = std::exchange (other.base, nullptr);
        mapped = std::exchange (other.mapped, 0);
    }
    return *this;
}

void PageBlock::resize (size_t bytes)
{
    const auto wanted = wholePages (bytes);
    if (wanted == mapped)
        return;
    if (wanted == 0 || base == nullptr)
    {
        *this = PageBlock (bytes);
        return;
    }
    // The kernel moves the pages themselves where it has to: nothing is copied.
    auto* p = mremap (base, mapped, wanted, MREMAP_MAYMOVE);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    liveBytes += wanted;
    liveBytes -= mapped;
    base = p;
    mapped = wanted;
}

void PageBlock::release() noexcept
{
    unmapPages (base, mapped);
    base = nullptr;
    mapped = 0;
}

size_t PageBlock::pageSize() noexcept
{
    static const auto size = (size_t) sysconf (_SC_PAGESIZE);
    return size;
}

size_t PageBlock::bytesMapped() noexcept
{
    return liveBytes.load();
}

namespace
{
class PagedPixelData final : public juce::ImagePixelData
{
public:
    PagedPixelData (juce::Image::PixelFormat format, int w, int h)
        : juce::ImagePixelData (format, w, h),
          pixelStride (format == juce::Image::RGB ? 3 : (format == juce::Image::ARGB ? 4 : 1)),
          lineStride ((pixelStride * juce::jmax (1, w) + 3) & ~3),
          pages ((size_t) lineStride * (size_t) juce::jmax (1, h))
    {
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y,
                               juce::Image::BitmapData::ReadWriteMode mode) override
    {
        const auto offset = (size_t) x * (size_t) pixelStride + (size_t) y * (size_t) lineStride;
        bitmap.data = static_cast<juce::uint8*> (pages.data()) + offset;
        bitmap.size = (size_t) height * (size_t) lineStride - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = pixelStride;

        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    Ptr clone() override
    {
        auto* copy = new PagedPixelData (pixelFormat, width, height);
        std::memcpy (copy->pages.data(), pages.data(), (size_t) lineStride * (size_t) height);
        return *copy;
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<PagedImageType>(); }

private:
    const int pixelStride, lineStride;
    PageBlock pages;
};
} // namespace

juce::ImagePixelData::Ptr PagedImageType::create (juce::Image::PixelFormat format, int width, int height, bool) const
{
    // New pages are clear already.
    return *new PagedPixelData (format, width, height);
}

int PagedImageType::getTypeID() const
{
    // Apart from JUCE's own types (1 native, 2 software, 3 OpenGL) and any likely other.
    return 0x7a71;
}

bool isPaged (const juce::Image& image)
{
    return image.isValid() && dynamic_cast<PagedPixelData*> (image.getPixelData()) != nullptr;
}

} // namespace zq
