#pragma once

#include <algorithm>

namespace qtx
{

/** The shared soft saturation: odd, unity slope at 0, about 1.0 at the ±4.5 clamp. */
inline float softSaturate (float x) noexcept
{
    const float u = std::clamp (x, -4.5f, 4.5f);
    const float u2 = u * u;
    return u * (27.0f + u2) / (27.0f + 9.0f * u2);
}

} // namespace qtx
