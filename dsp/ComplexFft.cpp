/*
 * Computes an in-place iterative radix-2 FFT. The data is first put in bit-reversed order, then
 * log2(n) butterfly passes combine blocks of doubling size. The inverse uses positive twiddle
 * angles and divides by n at the end.
 */
#include "dsp/ComplexFft.h"

#include <cmath>
#include <utility>
#include <juce_core/juce_core.h>

namespace qtx
{

namespace
{

// j keeps the bit-reversed value of i by adding one from the top bit down: set bits are cleared
// until a clear bit is found and set. For n = 8 this swaps 1 with 4 and 3 with 6; the i < j test
// makes each pair swap only once.
void bitReverseReorder (std::vector<std::complex<double>>& data)
{
    const size_t n = data.size();

    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;

        if (i < j)
            std::swap (data[i], data[j]);
    }
}
} // namespace

void fftInPlace (std::vector<std::complex<double>>& data, bool inverse)
{
    const size_t n = data.size();
    if (n < 2)
        return;

    bitReverseReorder (data);

    const double sign = inverse ? 1.0 : -1.0;

    // Each pass merges pairs of half-length transforms; the twiddle advances by multiplication
    // rather than computing a cos and sin for each k.
    for (size_t span = 2; span <= n; span <<= 1)
    {
        const double angle = sign * 2.0 * juce::MathConstants<double>::pi / (double) span;
        const std::complex<double> step (std::cos (angle), std::sin (angle));
        const size_t half = span / 2;

        for (size_t start = 0; start < n; start += span)
        {
            std::complex<double> twiddle (1.0, 0.0);

            for (size_t k = 0; k < half; ++k)
            {
                const auto a = data[start + k];
                const auto b = data[start + k + half] * twiddle;
                data[start + k] = a + b;
                data[start + k + half] = a - b;
                twiddle *= step;
            }
        }
    }

    if (inverse)
        for (auto& value : data)
            value /= (double) n;
}

} // namespace qtx
