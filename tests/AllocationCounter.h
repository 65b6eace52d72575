#pragma once

namespace qtx::test
{

/** Counts heap allocations made by the calling thread while an instance is alive. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    int count() const;
};

} // namespace qtx::test
