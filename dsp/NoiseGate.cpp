#include "dsp/NoiseGate.h"

#include <cmath>

namespace qtx
{

void NoiseGate::setThreshold (float thresholdDb)
{
    openThreshold = std::pow (10.0f, thresholdDb / 20.0f);
    closeThreshold = std::pow (10.0f, (thresholdDb - 6.0f) / 20.0f);
}

void NoiseGate::process (float*, int)
{
    open = true;
}

} // namespace qtx
