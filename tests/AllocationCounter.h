#pragma once

namespace qtx::test
{

/** Counts heap allocations (operator new and the malloc family) and mutex locks made by the
    calling thread while an instance is alive. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    /** False in sanitizer builds, whose runtimes own the allocator: nothing is counted there. */
    static bool isAvailable();

    int allocations() const;
    int locks() const;
};

} // namespace qtx::test
