#pragma once

#include <cmath>

namespace qtx::ui::detail
{
/** How a switch's lamp follows it: the fraction of the way it moves per refresh tick, and the
    distance at which it snaps onto its target (so the easing ends instead of creeping). */
struct LampEasing
{
    float k;
    float snapLimit;
};

/** One refresh tick of a lamp toward 1 (on) or 0 (off). Returns whether the lamp moved. */
inline bool stepLamp (float& lamp, bool on, LampEasing easing)
{
    const float target = on ? 1.0f : 0.0f;
    const float before = lamp;
    lamp += (target - lamp) * easing.k;

    if (std::abs (target - lamp) < easing.snapLimit)
        lamp = target;

    return lamp != before;
}
} // namespace qtx::ui::detail
