#pragma once

#include <algorithm>

namespace qtx
{

/** The seven amplifier knobs, each 0..1. */
struct AmpSettings
{
    float gain = 0.7f;
    float low = 0.55f;
    float lowMid = 0.4f;
    float highMid = 0.65f;
    float high = 0.55f;
    float presence = 0.6f;
    float master = 0.5f;
};

/** One amplifier engine with three channels (pass-through until built). */
class AmpEngine
{
public:
    void prepare (double newSampleRate, int newBlockSize) { sampleRate = newSampleRate; blockSize = std::max (1, newBlockSize); prepared = true; }
    void setChannel (int newChannel) { channel = std::clamp (newChannel, 0, 2); }
    int getChannel() const noexcept { return channel; }
    void setParameters (const AmpSettings& newSettings) { settings = newSettings; }
    void reset() {}
    void process (const float* in, float* out, int n)
    {
        if (! prepared)
            return;

        std::copy (in, in + std::min (n, blockSize), out);
    }

private:
    double sampleRate = 48000.0;
    int blockSize = 512;
    int channel = 2;
    bool prepared = false;
    AmpSettings settings;
};

} // namespace qtx
