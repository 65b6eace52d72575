#pragma once

#include <algorithm>
#include <cmath>

namespace qtx
{

/** A linear ramp toward a target, advanced once per tick by its owner.
    When no ramp is pending, current equals target exactly. */
struct LinearSmoother
{
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int remaining = 0;
    int length = 1;

    /** Ramps take `seconds` at `tickRate` ticks per second (at least one tick). */
    void setRampTime (double seconds, double tickRate) noexcept
    {
        length = std::max (1, (int) (seconds * tickRate));
    }

    /** Starts a ramp of `length` ticks; a target that is re-sent unchanged never restarts it. */
    void setTarget (float newTarget) noexcept
    {
        if (std::abs (newTarget - target) < 1.0e-9f)
            return;

        target = newTarget;
        remaining = length;
        step = (target - current) / (float) length;
    }

    float tick() noexcept
    {
        if (remaining > 0)
        {
            current += step;

            if (--remaining == 0)
                current = target;
        }

        return current;
    }

    /** Advances n ticks at once, for owners that run at a control rate. */
    float tick (int n) noexcept
    {
        if (remaining < 1)
            return current;

        if (remaining <= n)
        {
            current = target;
            remaining = 0;
        }
        else
        {
            current += step * (float) n;
            remaining -= n;
        }

        return current;
    }

    void snap() noexcept
    {
        current = target;
        step = 0.0f;
        remaining = 0;
    }

    /** Jumps to a value with no ramp pending. */
    void setImmediate (float value) noexcept
    {
        target = value;
        snap();
    }

    /** A ramp is audible while it is, or is heading, above zero. */
    bool isActive() const noexcept { return current > 0.0f || target > 0.0f; }
};

} // namespace qtx
