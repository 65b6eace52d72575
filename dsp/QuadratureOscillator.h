#pragma once

#include <complex>

namespace qtx
{

/** A sine wave from a unit phasor turned by a fixed step: one complex product per sample
    instead of a sine. Renormalise once per block so rounding never drifts the level. */
class QuadratureOscillator
{
public:
    void setStep (double radiansPerSample) { rotation = std::polar (1.0, radiansPerSample); }
    void setPhase (double radians) { phasor = std::polar (1.0, radians); }

    double sine() const noexcept { return phasor.imag(); }
    void advance() noexcept { phasor *= rotation; }

    void skip (int steps) noexcept
    {
        phasor *= std::polar (1.0, std::arg (rotation) * steps);
        renormalise();
    }

    void renormalise() noexcept { phasor /= std::abs (phasor); }

private:
    std::complex<double> phasor { 1.0, 0.0 }, rotation { 1.0, 0.0 };
};

} // namespace qtx
