/*
 * Computes a real FFT of size 1 << order through a complex FFT of half that size. forward packs
 * even samples as real parts and odd ones as imaginary parts, transforms, then separates the two
 * spectra with twiddles into size / 2 + 1 bins. inverse rebuilds the packed half spectrum and
 * unpacks the samples. packed and unpacked are scratch shared by both directions, so calls on one
 * instance must not overlap.
 */
#include "dsp/RealFft.h"

#include <algorithm>

namespace qtx
{

using Complex = juce::dsp::Complex<float>;

RealFft::RealFft (int order)
    : size (1 << order), halfFft (order - 1), packed ((size_t) (size / 2)), unpacked ((size_t) (size / 2))
{
    // size / 2 + 1 twiddles e^(-2πik/size), one for each output bin including size / 2.
    for (int k = 0; k <= size / 2; ++k)
        twiddles.push_back (std::polar (1.0f, (float) (-2.0 * juce::MathConstants<double>::pi * k / size)));
}

void RealFft::forward (const float* samples, int numSamples, float* re, float* im) noexcept
{
    const int half = size / 2;
    // Samples past numSamples read as zero, so a block shorter than size is zero-padded.
    numSamples = std::clamp (numSamples, 0, size);

    for (int n = 0; n < half; ++n)
    {
        const float even = 2 * n < numSamples ? samples[2 * n] : 0.0f;
        const float odd = 2 * n + 1 < numSamples ? samples[2 * n + 1] : 0.0f;
        packed[(size_t) n] = Complex (even, odd);
    }

    halfFft.perform (packed.data(), unpacked.data(), false);

    // Untangles the even and odd samples' spectra from the packed one and joins them.
    for (int k = 0; k <= half; ++k)
    {
        // Bin half wraps to packed bin 0: with size 8, k = 4 uses unpacked[0] for both z and its
        // mirror.
        const auto z = unpacked[(size_t) (k % half)];
        const auto mirror = std::conj (unpacked[(size_t) ((half - k) % half)]);
        const auto even = (z + mirror) * 0.5f;
        const auto odd = (z - mirror) * Complex (0.0f, -0.5f);
        const auto x = even + twiddles[(size_t) k] * odd;
        re[k] = x.real();
        im[k] = x.imag();
    }
}

void RealFft::inverse (const float* re, const float* im, float* samples) noexcept
{
    const int half = size / 2;

    // A real signal has no imaginary part at 0 and at size / 2: any there is left out.
    auto bin = [&] (int k) { return Complex (re[k], k == 0 || k == half ? 0.0f : im[k]); };

    for (int k = 0; k < half; ++k)
    {
        const auto x = bin (k);
        const auto mirror = std::conj (bin (half - k));
        const auto even = (x + mirror) * 0.5f;
        const auto odd = (x - mirror) * std::conj (twiddles[(size_t) k]) * 0.5f;
        // This is even + i * odd, the half-size spectrum of the even samples as real parts and the
        // odd samples as imaginary parts.
        packed[(size_t) k] = even + Complex (-odd.imag(), odd.real());
    }

    halfFft.perform (packed.data(), unpacked.data(), true);

    for (int n = 0; n < half; ++n)
    {
        samples[2 * n] = unpacked[(size_t) n].real();
        samples[2 * n + 1] = unpacked[(size_t) n].imag();
    }
}

} // namespace qtx
