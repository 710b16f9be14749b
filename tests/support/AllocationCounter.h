#pragma once

// Sanitizers bring their own allocator, so their builds count nothing and leave out the tests that count.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define VUSK_ALLOCATIONS_COUNTED 0
#else
#define VUSK_ALLOCATIONS_COUNTED 1
#endif

// Counts heap allocations made on the calling thread while a scope is alive.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    long count() const;
};
