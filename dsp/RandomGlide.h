#pragma once

#include <cmath>
#include <cstdint>

namespace qtx
{

/** A smoothed random walk: raised-cosine glides between uniformly drawn targets in [-1, 1),
    then a one-pole smoothing. The owner seeds `state` and sets the rate through `increment`. */
struct RandomGlide
{
    uint32_t state = 1;
    double sampleRate = 48000.0;
    float from = 0.0f;
    float to = 0.0f;
    float phase = 1.0f;
    float increment = 0.001f;
    float smoothed = 0.0f;
    float smoothing = 0.999f;

    float next() noexcept
    {
        phase += increment;

        if (phase >= 1.0f)
        {
            phase -= std::floor (phase);
            from = to;
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            to = 2.0f * ((float) (state >> 8) * (1.0f / 16777216.0f)) - 1.0f;
        }

        constexpr float pi = 3.14159265358979f;
        const float v = from + (to - from) * (0.5f - 0.5f * std::cos (pi * phase));
        smoothed = (smoothed - v) * smoothing + v;
        return smoothed;
    }

    /** Back to rest: the next call draws a fresh target and glides to it from 0.
        The generator state and the rate are kept. */
    void reset() noexcept
    {
        from = to = 0.0f;
        phase = 1.0f;
        smoothed = 0.0f;
    }
};

} // namespace qtx
