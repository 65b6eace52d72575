#pragma once

#include "dsp/FilterDesign.h"

#include <cmath>

namespace qtx
{

/** A trapezoidal state-variable filter with all three outputs of its last tick.
    States that turn non-finite are zeroed, so a filter driven unstable recovers by itself. */
struct StateVariableFilter
{
    SvfCoefficients coefficients { 0.1, 1.4, 0.0, 0.0, 0.0 };
    double ic1eq = 0.0, ic2eq = 0.0;
    float low = 0.0f, band = 0.0f, high = 0.0f;

    void tick (float input) noexcept
    {
        const double x = input;
        const double u = x - ic2eq;
        const double bandOut = coefficients.a1 * ic1eq + coefficients.a2 * u;
        const double lowOut = ic2eq + coefficients.a2 * ic1eq + coefficients.a3 * u;
        ic1eq = 2.0 * bandOut - ic1eq;
        ic2eq = 2.0 * lowOut - ic2eq;

        if (! std::isfinite (ic1eq) || ! std::isfinite (ic2eq))
            ic1eq = ic2eq = 0.0;

        low = (float) lowOut;
        band = (float) bandOut;
        high = (float) (x - coefficients.k * bandOut - lowOut);
    }

    /** Zeroes the states and outputs; the design stays. */
    void clear() noexcept
    {
        ic1eq = ic2eq = 0.0;
        low = band = high = 0.0f;
    }
};

/** y = (y - x) a + x. */
struct OnePoleLowPass
{
    double coefficient = 0.0;
    double state = 0.0;

    float process (float x) noexcept
    {
        state = (state - x) * coefficient + x;
        return (float) state;
    }

    void clear() noexcept { state = 0.0; }
};

/** y = a (y + x - previous x). */
struct OnePoleHighPass
{
    double coefficient = 0.0;
    double previousInput = 0.0;
    double previousOutput = 0.0;

    float process (float x) noexcept
    {
        previousOutput = coefficient * (previousOutput + x - previousInput);
        previousInput = x;
        return (float) previousOutput;
    }

    void clear() noexcept { previousInput = previousOutput = 0.0; }
};

} // namespace qtx
