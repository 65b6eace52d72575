#pragma once

#include "dsp/PartitionedConvolution.h"

#include <atomic>
#include <memory>
#include <thread>

namespace qtx
{

/** Hands one impulse, built into its convolution, at a time from the message thread to the
    audio thread.

    The message thread posts; a newer post replaces an impulse the audio thread has not
    taken yet, so the newest impulse always arrives and a stale one is freed by the poster.
    The audio thread takes without waiting, and the convolution it takes is moved on, never
    freed or allocated there. */
class ImpulseMailbox
{
public:
    using Impulse = std::unique_ptr<PartitionedConvolution>;

    /** Message thread. Waits only while the audio thread is moving an impulse out. */
    void post (Impulse&& impulse)
    {
        for (;;)
        {
            int expected = state.load (std::memory_order_acquire);
            if ((expected == empty || expected == full)
                && state.compare_exchange_weak (expected, writing, std::memory_order_acq_rel))
                break;

            std::this_thread::yield();
        }

        slot = std::move (impulse);
        state.store (full, std::memory_order_release);
    }

    /** Audio thread, wait-free: calls receive (Impulse&) when an impulse is waiting, which
        must move the convolution out. Returns false when there was nothing to take. */
    template <typename Receive>
    bool take (Receive&& receive) noexcept
    {
        int expected = full;
        if (! state.compare_exchange_strong (expected, reading, std::memory_order_acq_rel))
            return false;

        receive (slot);
        state.store (empty, std::memory_order_release);
        return true;
    }

    /** True while a posted impulse waits for the audio thread. */
    bool hasPending() const noexcept
    {
        const int s = state.load (std::memory_order_acquire);
        return s == full || s == writing;
    }

private:
    enum State { empty, writing, full, reading };

    std::atomic<int> state { empty };
    Impulse slot;
};

} // namespace qtx
