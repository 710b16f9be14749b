#pragma once

// Counts heap allocations made on the calling thread while a scope is alive.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    long count() const;

    // False in sanitizer builds, where allocations are not counted.
    static bool available();
};
