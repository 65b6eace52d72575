#pragma once

#include "dsp/FilterDesign.h"
#include "dsp/LinearSmoother.h"
#include "dsp/QuadratureOscillator.h"

#include <cstdint>
#include <vector>

namespace qtx
{

/** Stereo doubler: two short, slowly modulated delay voices, the first on the left and the second
    on the right, mixed against each channel's own dry signal. */
class Doubler
{
public:
    /** Wrapping read access to a voice's delay memory; negative indices wrap to the end. */
    struct RingView
    {
        const std::vector<float>* ring;
        int32_t size;

        float at (int index) const noexcept { return (*ring)[(size_t) ((size + index % size) % size)]; }
    };

    struct Voice
    {
        std::vector<float> ring;
        int32_t writePos = 0;
        double baseDelayMs = 10.0;
        double depthMs = 1.0;
        QuadratureOscillator lfo1, lfo2;
        Biquad shelf;

        /** Catmull-Rom read delaySamples behind the newest sample. */
        float readCubic (double delaySamples) const noexcept;
        /** Writes x, then returns the modulated, filtered delayed signal. */
        float process (float x, double sampleRate) noexcept;
        void write (const float* input, int numSamples) noexcept;
    };

    void prepare (double newSampleRate);
    void reset();
    void setParameters (bool on, float amount);
    /** Keeps the delay lines and LFOs running without output; right may be null for a mono bus. */
    void write (const float* left, const float* right, int numSamples);
    /** In place: voice 0 reads and replaces the left channel, voice 1 the right. */
    void process (float* left, float* right, int numSamples);

    double sampleRate = 48000.0;
    Voice voices[2];
    LinearSmoother mixRamp;
};

} // namespace qtx
