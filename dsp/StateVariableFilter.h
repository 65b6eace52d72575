#pragma once

#include "dsp/FilterDesign.h"

#include <cmath>

namespace qtx
{

/** Trapezoidal state-variable filter (Simper's form) with all three outputs of the last sample.
    A state that is no longer finite clears this filter alone, so one blow-up cannot stick. */
struct StateVariableFilter
{
    SvfCoefficients c;
    double ic1 = 0.0, ic2 = 0.0;
    float low = 0.0f, band = 0.0f, high = 0.0f;

    void process (float in) noexcept
    {
        const double v0 = in;
        const double v3 = v0 - ic2;
        const double v1 = c.a1 * ic1 + c.a2 * v3;
        const double v2 = ic2 + c.a2 * ic1 + c.a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;

        if (! std::isfinite (ic1) || ! std::isfinite (ic2))
        {
            clear();
            return;
        }

        low = (float) v2;
        band = (float) v1;
        high = (float) (v0 - c.k * v1 - v2);
    }

    void clear() noexcept
    {
        ic1 = ic2 = 0.0;
        low = band = high = 0.0f;
    }
};

} // namespace qtx
