#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace qtx
{

/** Hands the newest of a stream of records from one writer thread to one reader thread, whole:
    the reader never sees a record half written, and neither side waits, locks or allocates.

    Three slots: the writer fills its own and swaps it with the spare one; the reader swaps its
    own with the spare one when the spare holds a newer record. */
template <typename Record>
class TripleBuffer
{
public:
    /** Writer thread. */
    void write (const Record& record) noexcept
    {
        slots[(std::size_t) writing] = record;
        writing = spare.exchange (writing | fresh, std::memory_order_acq_rel) & slotMask;
    }

    /** Reader thread: the newest record written, or the one read last when none came since.
        Const because reading does not change the record, only which slot holds it. */
    const Record& read() const noexcept
    {
        if ((spare.load (std::memory_order_relaxed) & fresh) != 0)
            reading = spare.exchange (reading, std::memory_order_acq_rel) & slotMask;

        return slots[(std::size_t) reading];
    }

private:
    static constexpr int slotMask = 3, fresh = 4;

    std::array<Record, 3> slots {};
    int writing = 0;
    mutable int reading = 1;
    mutable std::atomic<int> spare { 2 };
};

} // namespace qtx
