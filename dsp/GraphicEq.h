#pragma once

#include "dsp/FilterDesign.h"
#include "dsp/LinearSmoother.h"
#include "dsp/SkippableBiquad.h"

#include <complex>
#include <cstdint>
#include <vector>

namespace qtx
{

/** Ten peaking bands an octave apart plus a low and a high shelf, on one or two channels.
    Gains glide, coefficients follow at a control rate, and on/off crossfades with the dry signal. */
class GraphicEq
{
public:
    static constexpr int numBands = 10;
    /** The ten bands, then the low shelf, then the high shelf. */
    static constexpr int numGains = 12;
    static constexpr int lowShelfIndex = 10;
    static constexpr int highShelfIndex = 11;
    static constexpr double bandFrequencies[numBands] = { 31.25, 62.5, 125.0, 250.0, 500.0,
                                                          1000.0, 2000.0, 4000.0, 8000.0, 16000.0 };

    void prepare (double newSampleRate, int maxBlockSize);
    void reset();
    void setParameters (bool on, const float* gains);
    /** In place; right may be null for a mono bus. */
    void process (float* left, float* right, int numSamples);
    void updateCoefficients();

    /** The response in dB at f of the sections designed from gains, without ramps or clamps. */
    static double magnitudeDb (const float* gains, double f, double sampleRate);
    static std::complex<double> sectionResponse (const BiquadCoefficients& c, double f, double sampleRate);

private:
    static constexpr int refreshInterval = 32;

    static void designSection (BiquadCoefficients& c, int gainIndex, double gainDb, double sampleRate);
    /** The left and right section of gain index i. */
    SkippableBiquad& section (int gainIndex, int channel) noexcept;
    float processSample (float x, int channel) noexcept;

    double sampleRate = 48000.0;
    // Left bands, right bands, then left and right low shelf, then left and right high shelf.
    // Most presets leave most gains at 0 dB: those sections then cost nothing.
    SkippableBiquad sections[2 * numGains];
    LinearSmoother gainRamps[numGains];
    float designedGains[numGains] {};
    LinearSmoother enableRamp;
    int32_t refreshCountdown = 0;
    std::vector<float> dryLeft, dryRight;
};

} // namespace qtx
