#pragma once

#include "dsp/LinearSmoother.h"

#include <atomic>

namespace qtx
{

/** One-knob soft-knee compressor: threshold, ratio and make-up all follow the amount k (0..1). */
class Compressor
{
public:
    void prepare (double newSampleRate);
    void reset();
    void setParameters (bool on, float amount);
    void process (float* samples, int numSamples);

    static float thresholdForAmount (float k) noexcept { return -10.0f - 30.0f * k; }
    static float ratioForAmount (float k) noexcept { return 1.5f + 6.5f * k * k; }
    /** Output level in dB for an input level in dB, with an 8 dB soft knee. */
    static float gainComputer (float levelDb, float k) noexcept;
    static float makeupGain (float k) noexcept;

    double sampleRate = 48000.0;
    float envelope = 0.0f;
    float gainDb = 0.0f;
    float detectorAttack = 0.0f, detectorRelease = 0.0f, gainAttack = 0.0f, gainRelease = 0.0f;
    LinearSmoother enableRamp;
    LinearSmoother amountRamp;
    /** Largest reduction of the last processed buffer in dB; read by the editor. */
    std::atomic<float> gainReductionDb { 0.0f };
};

} // namespace qtx
