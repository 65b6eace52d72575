#pragma once

namespace qtx
{

/** Clamps a value that comes from outside (a host, a state, a settings record) into [low, high].
    Unlike std::clamp, NaN does not pass: it becomes low, so a bad value can never reach a delay
    length, an int conversion or a ramp that would keep it for good. */
template <typename T>
constexpr T clampFinite (T value, T low, T high) noexcept
{
    if (! (value >= low))
        return low;

    return value > high ? high : value;
}

} // namespace qtx
