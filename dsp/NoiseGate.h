#pragma once

namespace qtx
{

/** Noise gate with hysteresis and hold (pass-through until built). */
class NoiseGate
{
public:
    void prepare (double newSampleRate) { sampleRate = newSampleRate; }
    void reset() {}
    void setThreshold (float thresholdDb);
    void process (float* samples, int numSamples);

    double sampleRate = 48000.0;
    bool enabled = true;
    bool open = false;
    float openThreshold = 0.001f;
    float closeThreshold = 0.0006f;
};

} // namespace qtx
