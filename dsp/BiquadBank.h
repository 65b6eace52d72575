#pragma once

#include "dsp/FilterDesign.h"

#include <array>

namespace qtx
{

/** Many biquads fed the same input, each lane running it through two copies of its filter in
    series; every lane's arithmetic is that of two Biquad::process calls in a row (the first
    stage's output rounded to float), so the bank plays exactly what separate filters would.
    The lanes are kept as arrays of plain doubles so one step runs as vector code. */
class BiquadBank
{
public:
    static constexpr int maxLanes = 104;

    /** Both stages of lane `lane` (0..maxLanes-1) take `c`; unset lanes stay silent. */
    void setLane (int lane, const BiquadCoefficients& c) noexcept;

    /** Zeroes every state; the coefficients stay. */
    void clear() noexcept;

    /** One input sample through every lane; lane n's output goes to out[n] (maxLanes values). */
    void process (float x, float* out) noexcept;

private:
    alignas (32) std::array<double, maxLanes> b0 {}, b1 {}, b2 {}, a1 {}, a2 {};
    alignas (32) std::array<double, maxLanes> z1First {}, z2First {}, z1Second {}, z2Second {};
};

} // namespace qtx
