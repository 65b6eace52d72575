#pragma once

#include <algorithm>
#include <cstdint>

namespace qtx
{

/** One step of the xorshift32 generator (shifts 13, 17, 5); a non-zero state never becomes zero. */
inline uint32_t xorshift32 (uint32_t state) noexcept
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

/** The top 24 bits of a generator state as a uniform number in [0, 1). */
inline float unitFromState (uint32_t state) noexcept
{
    return (float) (state >> 8) * (1.0f / 16777216.0f);
}

/** The shared soft saturation: clamped to +-4.5, then x (27 + x^2) / (27 + 9 x^2), which peaks at +-1.016. */
inline float softSaturate (float x) noexcept
{
    x = std::clamp (x, -4.5f, 4.5f);
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

/** Four-point Catmull-Rom interpolation between y0 (t = 0) and y1 (t = 1). */
inline float catmullRom (float yMinus1, float y0, float y1, float y2, float t) noexcept
{
    return (((yMinus1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2) + ((y2 - yMinus1) * 0.5f + (y0 - y1) * 1.5f) * t) * t
            + (y1 - yMinus1) * 0.5f) * t
           + y0;
}

} // namespace qtx
