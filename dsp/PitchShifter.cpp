/*
 * Sizes the sweep window in samples, at least 64, and a delay ring that covers it.
 */
#include "dsp/PitchShifter.h"

namespace qtx
{

void PitchShifter::prepare (double sampleRate, double windowMs)
{
    window = std::max (windowMs * 0.001 * sampleRate, 64.0);
    line.prepare (24 + (int) (1.1 * window));
    phase = 0.0;
}

} // namespace qtx
