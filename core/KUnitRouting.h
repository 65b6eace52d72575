#pragma once

#include "core/ParameterLayout.h"

#include <array>

namespace qtx
{
/** True sends a module to the K-7730 unit in front of the amplifier; the rest run after the EQ.
    The processor routes by it and the K-unit page reads each module's activity from the unit it names. */
inline constexpr std::array<bool, numKUnitModules> kUnitPreAmpFlags {
    true,  true,  false, true,  false, true,  false, false, false, false,
    false, true,  false, false, false, false, false, false, false, false,
};
} // namespace qtx
