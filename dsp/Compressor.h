#pragma once

#include <atomic>

namespace qtx
{

/** One-knob compressor (pass-through until built). */
class Compressor
{
public:
    void prepare (double newSampleRate) { sampleRate = newSampleRate; reset(); }
    void reset() { gainReductionDb.exchange (0.0f); }
    void setParameters (bool, float) {}
    void process (float*, int) {}

    double sampleRate = 48000.0;
    /** Largest reduction of the last processed buffer in dB; read by the editor. */
    std::atomic<float> gainReductionDb { 0.0f };
};

} // namespace qtx
