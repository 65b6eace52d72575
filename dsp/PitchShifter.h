#pragma once

#include "dsp/DelayLine.h"
#include <juce_core/juce_core.h>

namespace qtx
{

/** Two delay taps sweeping through a window, crossfaded with sin² weights:
    the read head moves at `ratio` times the write speed. */
struct PitchShifter
{
    DelayLine line;
    double window = 64.0;
    double phase = 0.0;

    /** Allocates the ring for a window of windowMs (at least 64 samples). */
    void prepare (double sampleRate, double windowMs);

    /** Zeroes the ring and restarts the taps. */
    void clear() noexcept
    {
        line.clear();
        phase = 0.0;
    }

    float processSample (float x, double ratio) noexcept
    {

        line.write (x);
        phase += (1.0 - ratio) / window;
        phase -= std::floor (phase);

        double phaseB = phase + 0.5;
        if (phaseB >= 1.0)
            phaseB -= 1.0;

        // The taps are half a sweep apart, so B's weight sin² (pi phaseB) is cos² (pi phase).
        const float sinA = std::sin (juce::MathConstants<float>::pi * (float) phase);
        const float weightA = sinA * sinA;
        const float tapA = line.readLinear (window * phase + 1.0);
        const float tapB = line.readLinear (window * phaseB + 1.0);
        return tapA * weightA + tapB * (1.0f - weightA);
    }
};

} // namespace qtx
