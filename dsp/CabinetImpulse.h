#pragma once

namespace qtx
{

// The shapes the cabinet models are drawn with, all in dB over log frequency.
// f and fc in Hz, widths in octaves.

/** A bell of gainDb, widthOctaves wide (one standard deviation), centred on fc. */
double logGaussianBump (double f, double fc, double gainDb, double widthOctaves);

/** 0 dB well below fc, gainDb well above it, half of it at fc. */
double logisticStep (double f, double fc, double gainDb, double widthOctaves);

/** Flat above fc, falling by depth dB per octave below it. */
double softRollOffBelow (double f, double fc, double depth);

/** Flat below fc, falling by depth dB per octave above it. */
double softRollOffAbove (double f, double fc, double depth);

/** w * ln(1 + exp(x / w)), without overflow for large x / w. */
double softPlus (double x, double w);

} // namespace qtx
