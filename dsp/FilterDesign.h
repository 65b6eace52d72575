#pragma once

namespace qtx
{

/** Biquad coefficients normalised so that a0 = 1. */
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

/** A transposed direct form II biquad: double state, float audio. */
struct Biquad
{
    BiquadCoefficients c;
    double z1 = 0.0, z2 = 0.0;

    float process (float in) noexcept
    {
        const double x = in;
        const double y = c.b0 * x + z1;
        z1 = c.b1 * x - c.a1 * y + z2;
        z2 = c.b2 * x - c.a2 * y;
        return (float) y;
    }

    void clear() noexcept { z1 = z2 = 0.0; }
};

/** Coefficients of the trapezoidal state-variable filter (Simper's form). */
struct SvfCoefficients
{
    double g = 0.0, k = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
};

/** Per-sample smoothing factors of a level follower. */
struct EnvelopeCoefficients
{
    float attack = 0.0f, release = 0.0f;
};

/** Coefficient designers in double precision; every frequency is clamped before the design. */
namespace FilterDesign
{
    /** exp(-2 pi fc / fs) with fc clamped to 1 Hz .. 0.49 fs. */
    void onePoleCoefficient (double& a, double fs, double fc) noexcept;
    /** As onePoleCoefficient, with the lower clamp at 0.5 Hz. */
    void onePoleCoefficientSubHertz (double& a, double fs, double fc) noexcept;

    void lowPass (BiquadCoefficients& c, double fs, double f, double q) noexcept;
    void highPass (BiquadCoefficients& c, double fs, double f, double q) noexcept;
    void peaking (BiquadCoefficients& c, double fs, double f, double q, double gainDb) noexcept;
    void lowShelf (BiquadCoefficients& c, double fs, double f, double q, double gainDb) noexcept;
    void highShelf (BiquadCoefficients& c, double fs, double f, double q, double gainDb) noexcept;

    void svf (SvfCoefficients& c, double fs, double f, double q) noexcept;

    void envelope (EnvelopeCoefficients& c, double fs, double attackMs, double releaseMs) noexcept;
} // namespace FilterDesign

} // namespace qtx
