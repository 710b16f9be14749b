// The audio thread's part of the plug-in allocates nothing: malloc is interposed for the whole process,
// the module included, and counted while a process or flush call runs on the test's audio thread.

#include "ClapTestHost.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
}

namespace
{
thread_local bool counting = false;
std::atomic<int> allocations { 0 };

void note()
{
    if (counting)
        ++allocations;
}

struct Counting
{
    Counting() { counting = true; }
    ~Counting() { counting = false; }
};
} // namespace

extern "C"
{
    void* malloc (size_t n)
    {
        note();
        return __libc_malloc (n);
    }

    void* calloc (size_t n, size_t size)
    {
        note();
        return __libc_calloc (n, size);
    }

    void* realloc (void* p, size_t n)
    {
        note();
        return __libc_realloc (p, n);
    }

    void* memalign (size_t alignment, size_t n)
    {
        note();
        return __libc_memalign (alignment, n);
    }

    void* aligned_alloc (size_t alignment, size_t n)
    {
        note();
        return __libc_memalign (alignment, n);
    }

    int posix_memalign (void** out, size_t alignment, size_t n)
    {
        note();
        *out = __libc_memalign (alignment, n);
        return *out != nullptr ? 0 : ENOMEM;
    }
}

using namespace clapt;

using ClapRealtime = OnePlugin;

TEST_F (ClapRealtime, ProcessAndFlushAllocateNothing)
{
    ASSERT_TRUE (plugin->activate (plugin.get(), 48000.0, 1, 2048));

    {
        Counting probe; // the counter itself must see an allocation
        void* p = std::malloc (16);
        std::free (p);
    }
    ASSERT_EQ (allocations.load(), 1);
    allocations = 0;

    // Everything the calls use is made before counting starts.
    const uint32_t sizes[] = { 2048, 1, 17, 500, 2027, 64 };
    std::vector<std::unique_ptr<AudioBlock>> blocks;
    std::vector<std::unique_ptr<InputEvents>> events;
    for (int i = 0; i < 60; ++i)
    {
        const uint32_t n = sizes[i % 6];
        blocks.push_back (std::make_unique<AudioBlock> (2, n, i % 2 == 0));
        DrumSignal signal (48000.0);
        for (uint32_t s = 0; s < n; ++s)
            blocks.back()->input (0)[s] = blocks.back()->input (1)[s] = signal.next (0);
        events.push_back (std::make_unique<InputEvents>());
        if (n > 1)
            for (uint32_t t = 0; t < n; t += n / 3 + 1)
                events.back()->addParamValue (t, knobParamId(), (double) (((uint32_t) i * 7 + t) % 101));
    }
    std::vector<clap_process_t> calls;
    for (size_t i = 0; i < blocks.size(); ++i)
        calls.push_back (blocks[i]->makeProcess (events[i]->get(), discardingOutput()));

    TestHost::asAudioThread (
        [&]
        {
            ASSERT_TRUE (plugin->start_processing (plugin.get()));
            for (size_t i = 0; i < calls.size(); ++i)
            {
                Counting probe;
                plugin->process (plugin.get(), &calls[i]);
                if (i % 10 == 0)
                    plugin.params().flush (plugin.get(), events[i]->get(), discardingOutput());
            }
            plugin->stop_processing (plugin.get());
        });

    EXPECT_EQ (allocations.load(), 0);
    plugin->deactivate (plugin.get());
}
