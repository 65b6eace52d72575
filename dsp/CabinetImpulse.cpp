/*
 * Evaluates the dB shapes the cabinet curves are built from. Each one works on the octave distance
 * log2(f / fc).
 */
#include "dsp/CabinetImpulse.h"

#include <algorithm>
#include <cmath>

namespace qtx
{

namespace
{
double octavesFrom (double f, double fc)
{
    return std::log2 (f / fc);
}
} // namespace

double logGaussianBump (double f, double fc, double gainDb, double widthOctaves)
{
    // Example: at f = 2 fc with a width of 1 octave, o = 1, so the bump gives gainDb times
    // exp(-0.5), about 0.61 gainDb.
    const double o = octavesFrom (f, fc) / widthOctaves;
    return gainDb * std::exp (-0.5 * o * o);
}

double logisticStep (double f, double fc, double gainDb, double widthOctaves)
{
    return gainDb / (1.0 + std::exp (-octavesFrom (f, fc) / widthOctaves));
}

double softPlus (double x, double w)
{
    const double u = x / w;
    // Writes ln(1 + e^u) as max(u, 0) + ln(1 + e^-|u|), so exp only ever sees a non-positive
    // argument.
    return w * (std::max (u, 0.0) + std::log1p (std::exp (-std::abs (u))));
}

double softRollOffBelow (double f, double fc, double depth)
{
    return -depth * softPlus (-octavesFrom (f, fc), 0.25);
}

double softRollOffAbove (double f, double fc, double depth)
{
    return -depth * softPlus (octavesFrom (f, fc), 0.25);
}

} // namespace qtx
