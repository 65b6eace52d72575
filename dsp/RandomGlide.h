#pragma once

#include "dsp/KUnitMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <juce_core/juce_core.h>

namespace qtx
{

/** A smoothed random walk: raised-cosine glides between targets drawn uniformly from [-1, 1),
    followed by a one-pole smoothing of the output. */
struct RandomGlide
{
    uint32_t state = 1;
    double sampleRate = 48000.0;
    float from = 0.0f, to = 0.0f;
    float phase = 1.0f;
    float increment = 0.001f;
    float smoothed = 0.0f;
    float smoothing = 0.999f;

    explicit RandomGlide (uint32_t seed = 1) noexcept : state (seed) {}

    /** Takes the sample rate with a 30 Hz output smoothing; the seed and rate stay. */
    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        phase = 1.0f;
        smoothing = (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 30.0 / newSampleRate);
    }

    /** Back to rest at 0; the next call draws a fresh target. The generator is not reseeded. */
    void restart() noexcept
    {
        smoothed = 0.0f;
        from = to = 0.0f;
        phase = 1.0f;
    }

    /** Glides per second, kept within 0.005 .. 200 Hz. */
    void setRate (double hz) noexcept
    {
        increment = (float) (std::clamp (hz, 0.005, 200.0) / sampleRate);
    }

    float next() noexcept
    {
        phase += increment;

        if (phase >= 1.0f)
        {
            phase -= std::floor (phase);
            from = to;
            state = xorshift32 (state);
            to = 2.0f * unitFromState (state) - 1.0f;
        }

        const float v = from + (to - from) * (0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * phase));
        smoothed = (smoothed - v) * smoothing + v;
        return smoothed;
    }
};

} // namespace qtx
