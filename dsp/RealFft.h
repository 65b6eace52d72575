#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace qtx
{

/** The spectrum of a real signal through a complex FFT of half its size (even samples as
    real parts, odd ones as imaginary parts), about twice as fast as transforming the real
    signal as a complex one. Spectra are kept split, bins 0..size/2: real parts and imaginary
    parts in separate arrays, so the loops over them run over plain floats.

    The constructor allocates; the transforms do not. Not for use from two threads at once. */
class RealFft
{
public:
    explicit RealFft (int order);

    int getSize() const noexcept { return size; }
    int getNumBins() const noexcept { return size / 2 + 1; }

    /** Forward transform, unscaled, of numSamples samples (at most size) zero-padded to size. */
    void forward (const float* samples, int numSamples, float* re, float* im) noexcept;
    /** Inverse transform scaled by 1 / size, so that forward then inverse gives the signal back.
        The imaginary parts of bins 0 and size / 2 are taken as zero. */
    void inverse (const float* re, const float* im, float* samples) noexcept;

private:
    int size;
    juce::dsp::FFT halfFft;
    std::vector<juce::dsp::Complex<float>> twiddles, packed, unpacked;
};

} // namespace qtx
