#pragma once

namespace qtx
{

/** What the processor hands the CITY pedal each block. */
struct CitySettings
{
    bool on = false;
    float cutoff = 0.45f, resonance = 0.45f, sweep = 0.35f, hum = 0.25f, memory = 0.3f, mix = 1.0f;
    float outputDb = 0.0f;
    bool rain = false;
};

/** Resonant filter pedal with machine ambience (pass-through until built). */
class CityPedal
{
public:
    void prepare (double newSampleRate) { sampleRate = newSampleRate; reset(); }
    void reset() {}
    void setParameters (const CitySettings& newSettings) { settings = newSettings; }
    void process (float*, int) {}

    double sampleRate = 48000.0;

private:
    CitySettings settings;
};

} // namespace qtx
