#pragma once

#include "dsp/LinearSmoother.h"

#include <algorithm>

namespace qtx
{

/** Stereo doubler (pass-through until built). */
class Doubler
{
public:
    void prepare (double newSampleRate) { sampleRate = newSampleRate; mixRamp.length = std::max (1, (int) (0.03 * sampleRate)); reset(); }
    void reset() { mixRamp.snap(); }
    void setParameters (bool on, float amount) { mixRamp.setTarget (on ? std::clamp (amount, 0.0f, 1.0f) : 0.0f); }
    void write (const float*, int) {}
    void process (const float* input, float* left, float* right, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = input[i];
            left[i] = x;
            right[i] = x;
        }
    }

    double sampleRate = 48000.0;
    LinearSmoother mixRamp;
};

} // namespace qtx
