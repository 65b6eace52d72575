#pragma once

#include <cstdint>

namespace qtx
{

/** What the processor hands the SYNTH pedal each block. */
struct SynthSettings
{
    bool on = false;
    int wave = 0;
    int octave = -1;
    float arp = 0.0f;
    float braam = 0.0f;
    float mix = 0.7f;
    int pattern = 0;
    bool sync = false;
    int mode = 0;
};

/** Guitar synthesizer pedal (pass-through until built). */
class SynthPedal
{
public:
    void prepare (double newSampleRate) { sampleRate = newSampleRate; reset(); }
    void reset() {}
    void setParameters (const SynthSettings& newSettings) { settings = newSettings; }
    void process (float*, int) {}

    double sampleRate = 48000.0;
    /** Transport, set by the processor before each slice. */
    double bpm = 120.0;
    double beatPhase = 0.0;
    int64_t lastStep = -1;

private:
    SynthSettings settings;
};

} // namespace qtx
