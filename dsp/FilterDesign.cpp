/*
 * Designs filter coefficients in double precision: one-pole factors, audio-EQ-cookbook biquads,
 * the trapezoidal state-variable form and envelope factors. Each design clamps its frequency
 * first, so zero, negative or above-Nyquist requests are pulled into range before any
 * trigonometry. Biquads go through normalise, which divides by a0 so that Biquad::process can
 * assume a0 = 1. Peaking and shelf designs at effectively 0 dB return default coefficients
 * instead.
 */
#include "dsp/FilterDesign.h"

#include <algorithm>
#include <cmath>
#include <juce_core/juce_core.h>

namespace qtx::FilterDesign
{
namespace
{

    double clampBiquadFrequency (double fs, double f) noexcept
    {
        // At 48 kHz a 30 kHz request becomes 23520 Hz; the 0.49 fs ceiling keeps w below pi.
        return std::clamp (f, 5.0, 0.49 * fs);
    }

    double clampOnePoleFrequency (double fs, double fc, double lowest) noexcept
    {
        if (fc > 0.49 * fs)
            return 0.49 * fs;

        return fc < lowest ? lowest : fc;
    }

    void normalise (BiquadCoefficients& c, double b0, double b1, double b2, double a0, double a1, double a2) noexcept
    {
        c.b0 = b0 / a0;
        c.b1 = b1 / a0;
        c.b2 = b2 / a0;
        c.a1 = a1 / a0;
        c.a2 = a2 / a0;
    }

    bool isNeutralGain (double gainDb) noexcept { return std::abs (gainDb) < 0.0001; }

    void shelf (BiquadCoefficients& c, double fs, double f, double q, double gainDb, bool high) noexcept
    {
        if (isNeutralGain (gainDb))
        {
            // The defaults are b0 = 1 with every other coefficient 0, which passes the input
            // through unchanged.
            c = {};
            return;
        }

        // A is the square root of the linear gain: +6 dB gives A ≈ 1.41.
        const double A = std::pow (10.0, gainDb / 40.0);
        const double w = 2.0 * juce::MathConstants<double>::pi * clampBiquadFrequency (fs, f) / fs;
        const double cw = std::cos (w);
        const double alpha = std::sin (w) / (2.0 * q);
        const double twoRootAAlpha = 2.0 * std::sqrt (A) * alpha;
        const double sign = high ? -1.0 : 1.0; // the cookbook's high shelf mirrors the cosine terms

        const double b0 = A * ((A + 1.0) - sign * (A - 1.0) * cw + twoRootAAlpha);
        const double b1 = sign * 2.0 * A * ((A - 1.0) - sign * (A + 1.0) * cw);
        const double b2 = A * ((A + 1.0) - sign * (A - 1.0) * cw - twoRootAAlpha);
        const double a0 = (A + 1.0) + sign * (A - 1.0) * cw + twoRootAAlpha;
        const double a1 = -sign * 2.0 * ((A - 1.0) + sign * (A + 1.0) * cw);
        const double a2 = (A + 1.0) + sign * (A - 1.0) * cw - twoRootAAlpha;
        normalise (c, b0, b1, b2, a0, a1, a2);
    }
} // namespace

void onePoleCoefficient (double& a, double fs, double fc) noexcept
{
    // At 48 kHz and 1 kHz: a = exp(-2π·1000/48000) ≈ 0.877.
    a = std::exp (-2.0 * juce::MathConstants<double>::pi * clampOnePoleFrequency (fs, fc, 1.0) / fs);
}

void onePoleCoefficientSubHertz (double& a, double fs, double fc) noexcept
{
    a = std::exp (-2.0 * juce::MathConstants<double>::pi * clampOnePoleFrequency (fs, fc, 0.5) / fs);
}

void lowPass (BiquadCoefficients& c, double fs, double f, double q) noexcept
{
    const double w = 2.0 * juce::MathConstants<double>::pi * clampBiquadFrequency (fs, f) / fs;
    const double cw = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * q);
    // The numerator sums to 2(1 - cos w), as does the denominator, so the gain at DC is exactly
    // one.
    normalise (c, (1.0 - cw) * 0.5, 1.0 - cw, (1.0 - cw) * 0.5, 1.0 + alpha, -2.0 * cw, 1.0 - alpha);
}

void highPass (BiquadCoefficients& c, double fs, double f, double q) noexcept
{
    const double w = 2.0 * juce::MathConstants<double>::pi * clampBiquadFrequency (fs, f) / fs;
    const double cw = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * q);
    // Here the numerator sums to zero, rejecting DC, while at Nyquist both sides equal 2(1 + cos
    // w), giving unity gain.
    normalise (c, (1.0 + cw) * 0.5, -(1.0 + cw), (1.0 + cw) * 0.5, 1.0 + alpha, -2.0 * cw, 1.0 - alpha);
}

void peaking (BiquadCoefficients& c, double fs, double f, double q, double gainDb) noexcept
{
    if (isNeutralGain (gainDb))
    {
        c = {};
        return;
    }

    const double A = std::pow (10.0, gainDb / 40.0);
    const double w = 2.0 * juce::MathConstants<double>::pi * clampBiquadFrequency (fs, f) / fs;
    const double cw = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * q);
    normalise (c, 1.0 + alpha * A, -2.0 * cw, 1.0 - alpha * A, 1.0 + alpha / A, -2.0 * cw, 1.0 - alpha / A);
}

void lowShelf (BiquadCoefficients& c, double fs, double f, double q, double gainDb) noexcept
{
    shelf (c, fs, f, q, gainDb, false);
}

void highShelf (BiquadCoefficients& c, double fs, double f, double q, double gainDb) noexcept
{
    shelf (c, fs, f, q, gainDb, true);
}

void svf (SvfCoefficients& c, double fs, double f, double q) noexcept
{
    // tan(pi fc / fs) grows without bound as fc nears fs/2, hence the 0.47 fs ceiling.
    const double fc = f < 10.0 ? 10.0 : std::min (f, 0.47 * fs);
    c.g = std::tan (juce::MathConstants<double>::pi * fc / fs);
    // Flooring q at 0.05 caps k at 20 and avoids a division by zero.
    c.k = 1.0 / std::max (q, 0.05);
    // At 48 kHz, 1 kHz and q = 1: g ≈ 0.0655, k = 1, a1 ≈ 0.935.
    c.a1 = 1.0 / (1.0 + c.g * (c.g + c.k));
    c.a2 = c.g * c.a1;
    c.a3 = c.g * c.a2;
}

void envelope (EnvelopeCoefficients& c, double fs, double attackMs, double releaseMs) noexcept
{
    // At 48 kHz, 0.8 ms is 38.4 samples, so attack = exp(-1/38.4) ≈ 0.974; times below 0.01 ms are
    // floored.
    c.attack = (float) std::exp (-1.0 / (std::max (attackMs, 0.01) * 0.001 * fs));
    c.release = (float) std::exp (-1.0 / (std::max (releaseMs, 0.01) * 0.001 * fs));
}

} // namespace qtx::FilterDesign
