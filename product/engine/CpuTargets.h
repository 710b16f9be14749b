#pragma once

// The one test of the architecture a build is for. Code written for x86-64's vector extensions (its
// intrinsics, functions also compiled for newer CPUs, the pick between them when the program runs) is
// compiled only where VUSK_X86_64 is 1; every other architecture compiles the plain code alone, which
// gives the same results.
#if defined(__x86_64__)
#define VUSK_X86_64 1
#else
#define VUSK_X86_64 0
#endif

// A loop the compiler also builds for AVX2, the better of the two picked as the program loads.
#if VUSK_X86_64
#define VUSK_AVX2_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
#define VUSK_AVX2_CLONES
#endif

#if VUSK_X86_64
#include <cstdlib>
#include <cstring>

namespace vusk
{
// Hand-written kernels for an extension run where the CPU has it, unless VUSK_PLAIN_KERNELS is set (to
// anything but 0) when the program starts: then the plain code runs on any CPU, which is how the tests
// hold every kernel to it. Clones the compiler makes are picked as the program loads and don't follow it.
inline bool plainKernelsForced() noexcept
{
    static const bool forced = []
    {
        const char* value = std::getenv ("VUSK_PLAIN_KERNELS");
        return value != nullptr && *value != '\0' && std::strcmp (value, "0") != 0;
    }();
    return forced;
}

// Whether the hand-written kernels for SSE4.1, and for AVX2, run: the CPU has the extension and the plain
// code is not forced.
inline bool hasSse41() noexcept
{
    static const bool has = ! plainKernelsForced() && (__builtin_cpu_init(), __builtin_cpu_supports ("sse4.1") != 0);
    return has;
}

inline bool hasAvx2() noexcept
{
    static const bool has = ! plainKernelsForced() && (__builtin_cpu_init(), __builtin_cpu_supports ("avx2") != 0);
    return has;
}
} // namespace vusk
#endif
