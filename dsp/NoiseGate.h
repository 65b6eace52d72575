#pragma once

#include <cstdint>

namespace qtx
{

/** Peak-envelope noise gate: opens at the threshold, closes 6 dB lower once the hold time has run out. */
class NoiseGate
{
public:
    void prepare (double newSampleRate);
    void reset();
    void setThreshold (float thresholdDb);
    void process (float* samples, int numSamples);

    double sampleRate = 48000.0;
    bool enabled = true;
    bool open = false;
    float openThreshold = 0.001f;
    float closeThreshold = 0.0006f;
    float envelope = 0.0f;
    float gain = 1.0f;
    float envelopeAttack = 0.0f, envelopeRelease = 0.0f, gainOpen = 0.0f, gainClose = 0.0f;
    int32_t holdSamples = 0;
    int32_t holdCounter = 0;

private:
    void updateOpenState();
};

} // namespace qtx
