#pragma once

#include <atomic>

// Counts heap allocations made on the calling thread while a scope is alive.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    long count() const;
};
