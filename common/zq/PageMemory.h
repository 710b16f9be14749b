#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace zq
{

// Memory for large buffers (decoded art, layers held at device size, resampling levels), mapped from the
// system in whole pages and unmapped whole when freed. Through malloc such buffers stay with the process
// after they are freed: glibc raises its threshold for mapping a block each time a mapped one is freed, so
// a cache that lets go of megabytes and asks for the same sizes again gets them from its heap, where they
// stay. These never pass through malloc, and nothing process-wide is changed: a host's allocator is left
// as its host set it. New pages read as zero.
//
// A block made to be recycled (a cache's buffers, made and let go many times a second while the scene
// moves) is not unmapped at once when freed: it is kept for the next recycled block asked for, which takes
// it zeroed, and given back to the system after a few calls of trimKept (which a cache makes at each paint)
// or a second, whichever comes first. Pages mapped afresh are faulted in one by one, several times the
// cost of clearing pages still resident. What is kept stays under a few frames' worth of megabytes.
class PageBlock
{
public:
    PageBlock() noexcept = default;
    // At least bytes of zeroed memory; none for 0. Throws std::bad_alloc when the system has none.
    explicit PageBlock (size_t bytes, bool recycled = false);
    ~PageBlock();

    PageBlock (PageBlock&& other) noexcept;
    PageBlock& operator= (PageBlock&& other) noexcept;

    // Grows or shrinks to at least bytes, keeping the first min (old, new) bytes; the pages may move.
    void resize (size_t bytes);
    // Gives every page back.
    void release() noexcept;

    void* data() const noexcept { return base; }
    // The bytes mapped: a whole number of pages.
    size_t size() const noexcept { return mapped; }

    // The system's page size.
    static size_t pageSize() noexcept;
    // Bytes of every block alive in the process, and of those kept for recycling, for tests and benches.
    static size_t bytesMapped() noexcept;
    static size_t bytesKept() noexcept;

    // Ages what is kept for recycling, giving back what has waited long enough; giveBackKept gives back all.
    static void trimKept() noexcept;
    static void giveBackKept() noexcept;

private:
    void* base = nullptr;
    size_t mapped = 0;
    bool recycled = false;

    JUCE_DECLARE_NON_COPYABLE (PageBlock)
};

// A growable run of trivially copyable values in pages of its own: what a std::vector of them offers a
// buffer that is resized and written in place. Elements added by a resize read as zero only where their
// pages are new; capacity() counts every element the pages hold. Recycled: its pages are recycled blocks.
template <typename T, bool Recycled = false>
class PageArray
{
    static_assert (std::is_trivially_copyable_v<T>, "the pages are moved and zeroed as bytes");

public:
    PageArray() noexcept = default;
    PageArray (PageArray&& other) noexcept : block (std::move (other.block)), count (std::exchange (other.count, 0)) {}
    PageArray& operator= (PageArray&& other) noexcept
    {
        if (this != &other)
        {
            block = std::move (other.block);
            count = std::exchange (other.count, 0);
        }
        return *this;
    }

    // The first min (old, n) elements are kept; the pages grow by at least half again, so a buffer grown a
    // row at a time is not copied each time.
    void resize (size_t n)
    {
        if (n > capacity())
        {
            const auto bytes = juce::jmax (n, capacity() + capacity() / 2) * sizeof (T);
            if (block.data() == nullptr)
                block = PageBlock (bytes, Recycled);
            else
                block.resize (bytes);
        }
        count = n;
    }
    // No elements, the pages given back.
    void clear() noexcept
    {
        block.release();
        count = 0;
    }

    T* data() noexcept { return static_cast<T*> (block.data()); }
    const T* data() const noexcept { return static_cast<const T*> (block.data()); }
    T& operator[] (size_t i) noexcept { return data()[i]; }
    const T& operator[] (size_t i) const noexcept { return data()[i]; }
    T* begin() noexcept { return data(); }
    T* end() noexcept { return data() + count; }
    const T* begin() const noexcept { return data(); }
    const T* end() const noexcept { return data() + count; }

    size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    size_t capacity() const noexcept { return block.size() / sizeof (T); }
    // The bytes the pages hold.
    size_t bytes() const noexcept { return block.size(); }

private:
    PageBlock block;
    size_t count = 0;
};

// juce::Image pixels in pages of their own, laid out as JUCE's software images are (pixel stride 3 for
// RGB, 4 for ARGB, 1 for one channel; rows padded to whole 4 bytes) and drawn into and from by the same
// software renderer, so pixels come out exactly as with SoftwareImageType:
//     juce::Image image (juce::Image::ARGB, width, height, true, zq::PagedImageType());
//     auto held = zq::PagedImageType().convert (decoded);
// Images of recycled blocks: PagedImageType (true).
class PagedImageType : public juce::ImageType
{
public:
    explicit PagedImageType (bool recycledPages = false) noexcept : recycled (recycledPages) {}
    juce::ImagePixelData::Ptr create (juce::Image::PixelFormat, int width, int height, bool clear) const override;
    int getTypeID() const override;

private:
    bool recycled;
};

// Whether an image's pixels are in pages of their own.
bool isPaged (const juce::Image&);

} // namespace zq
