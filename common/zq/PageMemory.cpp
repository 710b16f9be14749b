#include "PageMemory.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <vector>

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

// Freed recycled blocks waiting for the next one asked for. A moving scene frees and asks for about a
// frame's worth of buffers at every paint; a few frames' worth at a pixel scale of 2 covers that.
class KeptBlocks
{
public:
    // A kept block of exactly bytes, zeroed, or nullptr when none is kept.
    void* take (size_t bytes)
    {
        Kept got {};
        {
            const std::lock_guard<std::mutex> lock (mutex);
            if (blocks.empty())
                return nullptr;
            // The smallest that holds it, else the largest, grown: either way most pages are resident.
            const auto better = [bytes] (const Kept& a, const Kept& b)
            {
                const bool aHolds = a.bytes >= bytes, bHolds = b.bytes >= bytes;
                if (aHolds != bHolds)
                    return aHolds;
                return aHolds ? a.bytes < b.bytes : a.bytes > b.bytes;
            };
            const auto best = std::min_element (blocks.begin(), blocks.end(), better);
            got = *best;
            blocks.erase (best);
            kept -= got.bytes;
        }
        auto* p = got.base;
        if (got.bytes != bytes)
        {
            p = mremap (got.base, got.bytes, bytes, MREMAP_MAYMOVE);
            if (p == MAP_FAILED)
            {
                unmapPages (got.base, got.bytes);
                return nullptr;
            }
            liveBytes += bytes;
            liveBytes -= got.bytes;
        }
        // Pages added by growing are new, and clear.
        std::memset (p, 0, std::min (got.bytes, bytes));
        return p;
    }

    void keep (void* p, size_t bytes) noexcept
    {
        if (bytes > budget / 2)
        {
            unmapPages (p, bytes);
            return;
        }
        const std::lock_guard<std::mutex> lock (mutex);
        try
        {
            blocks.push_back ({ p, bytes, 0, Clock::now() });
        }
        catch (...)
        {
            unmapPages (p, bytes);
            return;
        }
        kept += bytes;
        while (kept > budget || blocks.size() > maxBlocks)
            dropFirstLocked();
    }

    void trim (bool all) noexcept
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto now = Clock::now();
        for (auto& b : blocks)
            ++b.trims;
        // The oldest are first.
        while (! blocks.empty() && (all || blocks.front().trims > maxTrims || now - blocks.front().since > longest))
            dropFirstLocked();
    }

    size_t bytesKept() noexcept
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return kept;
    }

private:
    using Clock = std::chrono::steady_clock;
    struct Kept
    {
        void* base;
        size_t bytes;
        int trims;
        Clock::time_point since;
    };

    void dropFirstLocked() noexcept
    {
        unmapPages (blocks.front().base, blocks.front().bytes);
        kept -= blocks.front().bytes;
        blocks.erase (blocks.begin());
    }

    static constexpr size_t budget = (size_t) 48 << 20;
    static constexpr size_t maxBlocks = 64;
    static constexpr int maxTrims = 8;
    static constexpr auto longest = std::chrono::seconds (1);

    std::mutex mutex;
    std::vector<Kept> blocks;
    size_t kept = 0;
};

KeptBlocks& keptBlocks()
{
    static KeptBlocks blocks;
    return blocks;
}
} // namespace

PageBlock::PageBlock (size_t bytes, bool recycledPages) : recycled (recycledPages)
{
    if (bytes == 0)
        return;
    mapped = wholePages (bytes);
    base = recycled ? keptBlocks().take (mapped) : nullptr;
    if (base == nullptr)
        base = mapPages (mapped);
}

PageBlock::~PageBlock()
{
    release();
}

PageBlock::PageBlock (PageBlock&& other) noexcept
    : base (std::exchange (other.base, nullptr)),
      mapped (std::exchange (other.mapped, 0)),
      recycled (other.recycled)
{
}

PageBlock& PageBlock::operator= (PageBlock&& other) noexcept
{
    if (this != &other)
    {
        release();
        base = std::exchange (other.base, nullptr);
        mapped = std::exchange (other.mapped, 0);
        recycled = other.recycled;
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
        *this = PageBlock (bytes, recycled);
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
    if (recycled && base != nullptr)
        keptBlocks().keep (base, mapped);
    else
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

size_t PageBlock::bytesKept() noexcept
{
    return keptBlocks().bytesKept();
}

void PageBlock::trimKept() noexcept
{
    keptBlocks().trim (false);
}

void PageBlock::giveBackKept() noexcept
{
    keptBlocks().trim (true);
}

namespace
{
class PagedPixelData final : public juce::ImagePixelData
{
public:
    PagedPixelData (juce::Image::PixelFormat format, int w, int h, bool recycledPages)
        : juce::ImagePixelData (format, w, h),
          pixelStride (format == juce::Image::RGB ? 3 : (format == juce::Image::ARGB ? 4 : 1)),
          lineStride ((pixelStride * juce::jmax (1, w) + 3) & ~3),
          recycled (recycledPages),
          pages ((size_t) lineStride * (size_t) juce::jmax (1, h), recycledPages)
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
        auto* copy = new PagedPixelData (pixelFormat, width, height, recycled);
        std::memcpy (copy->pages.data(), pages.data(), (size_t) lineStride * (size_t) height);
        return *copy;
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<PagedImageType> (recycled); }

private:
    const int pixelStride, lineStride;
    const bool recycled;
    PageBlock pages;
};
} // namespace

juce::ImagePixelData::Ptr PagedImageType::create (juce::Image::PixelFormat format, int width, int height, bool) const
{
    // New pages are clear already.
    return *new PagedPixelData (format, width, height, recycled);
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
