#pragma once

#include <complex>
#include <vector>

namespace qtx
{

/** Radix-2 complex FFT in place, double precision. The length must be a power of two;
    lengths below 2 are left unchanged. The forward transform is unscaled, the inverse
    divides by the length, so forward then inverse gives back the input. */
void fftInPlace (std::vector<std::complex<double>>& data, bool inverse);

} // namespace qtx
