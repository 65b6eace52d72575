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

    int allocations() const;
    int locks() const;
};

} // namespace qtx::test
