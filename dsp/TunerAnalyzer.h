#pragma once

#include <juce_core/juce_core.h>

namespace qtx
{

/** A tuner result for the read-out. */
struct TunerReading
{
    bool valid = false;
    float frequency = 0.0f;
    int note = 0;
    float cents = 0.0f;
    juce::String name;
};

/** The tuner's pitch detection (pass-through until built). */
class TunerAnalyzer
{
public:
    void prepare (double) {}
    void pushSamples (const float*, int) {}
    TunerReading update() { return reading; }

private:
    TunerReading reading;
};

} // namespace qtx
