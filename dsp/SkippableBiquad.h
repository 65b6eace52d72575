#pragma once

#include "dsp/FilterDesign.h"

namespace qtx
{

/** A Biquad that skips its arithmetic while it could only pass its input through: coefficients
    that are exactly the identity and both states zero. Its output is always Biquad's; a filter
    set back to the identity still plays out the two samples its states hold. */
struct SkippableBiquad
{
    Biquad filter;
    bool identity = true;

    void setCoefficients (const BiquadCoefficients& c) noexcept
    {
        filter.c = c;
        identity = c.b0 == 1.0 && c.b1 == 0.0 && c.b2 == 0.0 && c.a1 == 0.0 && c.a2 == 0.0;
    }

    float process (float x) noexcept
    {
        if (identity && filter.z1 == 0.0 && filter.z2 == 0.0)
            return x;

        return filter.process (x);
    }

    void clear() noexcept { filter.clear(); }
};

} // namespace qtx
