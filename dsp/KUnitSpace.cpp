// The space modules of the K-7730 unit: FILTER, RESONANCE, SMEAR, SIZE and SHIMMER.
#include "dsp/KUnitSection.h"

namespace qtx
{

// Not built yet: the audio passes through.
void KUnitSection::processSpaceSection (float*, float*, int) {}

} // namespace qtx
