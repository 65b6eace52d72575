#include "dsp/RealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

// Against a direct DFT, and back, for sizes from the smallest to the largest in use, full and zero-padded.
TEST (RealFft, MatchesTheDftAndInverts)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (int order : { 1, 2, 7, 11 })
    {
        qtx::RealFft fft (order);
        const int size = fft.getSize();

        for (int length : { size, size / 2 })
        {
            std::vector<float> x ((size_t) size, 0.0f);
            for (int i = 0; i < length; ++i)
                x[(size_t) i] = noise (random);

            std::vector<float> re ((size_t) fft.getNumBins()), im ((size_t) fft.getNumBins());
            fft.forward (x.data(), length, re.data(), im.data());

            for (int k = 0; k < fft.getNumBins(); ++k)
            {
                std::complex<double> expected;
                for (int n = 0; n < size; ++n)
                    expected += (double) x[(size_t) n] * std::polar (1.0, -2.0 * pi * k * n / size);

                EXPECT_NEAR (re[(size_t) k], expected.real(), 1e-4 * size) << "order " << order << " bin " << k;
                EXPECT_NEAR (im[(size_t) k], expected.imag(), 1e-4 * size) << "order " << order << " bin " << k;
            }

            // Imaginary parts a real signal cannot have at DC and Nyquist are left out.
            im.front() = 5.0f;
            im.back() = -3.0f;
            std::vector<float> back ((size_t) size);
            fft.inverse (re.data(), im.data(), back.data());
            for (int n = 0; n < size; ++n)
                EXPECT_NEAR (back[(size_t) n], x[(size_t) n], 1e-5) << "order " << order << " sample " << n;
        }
    }
}

} // namespace
