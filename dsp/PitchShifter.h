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

        const float sinA = (float) std::sin (juce::MathConstants<double>::pi * phase);
        const float sinB = (float) std::sin (juce::MathConstants<double>::pi * phaseB);
        const float tapA = line.readLinear (window * phase + 1.0);
        const float tapB = line.readLinear (window * phaseB + 1.0);
        return tapA * sinA * sinA + tapB * sinB * sinB;
    }
};

} // namespace qtx
