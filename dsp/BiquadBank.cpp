/*
 * Runs each lane of the bank as two transposed direct-form-II sections in series, on one shared
 * input sample.
 */
#include "dsp/BiquadBank.h"

#include "dsp/CpuTargets.h"

#include <cstddef>

namespace qtx
{

void BiquadBank::setLane (int lane, const BiquadCoefficients& c) noexcept
{
    // A lane outside 0..maxLanes-1 is ignored and the bank is left unchanged.
    if (lane < 0 || lane >= maxLanes)
        return;

    const auto n = (std::size_t) lane;
    b0[n] = c.b0;
    b1[n] = c.b1;
    b2[n] = c.b2;
    a1[n] = c.a1;
    a2[n] = c.a2;
}

void BiquadBank::clear() noexcept
{
    z1First.fill (0.0);
    z2First.fill (0.0);
    z1Second.fill (0.0);
    z2Second.fill (0.0);
}

QTX_AVX2_CLONES void BiquadBank::process (float x, float* out) noexcept
{
    const double in = x;

    // Every lane runs on each call, with no early exit. Lanes that were never set keep zero
    // coefficients and output zero.
    for (std::size_t n = 0; n < (std::size_t) maxLanes; ++n)
    {
        const double y1 = b0[n] * in + z1First[n];
        z1First[n] = b1[n] * in - a1[n] * y1 + z2First[n];
        z2First[n] = b2[n] * in - a2[n] * y1;

        const double x2 = (float) y1;
        const double y2 = b0[n] * x2 + z1Second[n];
        z1Second[n] = b1[n] * x2 - a1[n] * y2 + z2Second[n];
        z2Second[n] = b2[n] * x2 - a2[n] * y2;
        out[n] = (float) y2;
    }
}

} // namespace qtx
