// The chaos modules of the K-7730 unit: DRIFT, CHAOS, CITY and SINGULARITY. CHAOS's modulators,
// SINGULARITY's depth and its overall wet level are part of the frame (KUnitSection.cpp).
#include "dsp/KUnitSection.h"

namespace qtx
{

// Not built yet: the audio passes through.
void KUnitSection::processChaosSection (float*, float*, int) {}

} // namespace qtx
