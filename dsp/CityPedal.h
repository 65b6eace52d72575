#pragma once

#include "dsp/DelayLine.h"
#include "dsp/FilterDesign.h"
#include "dsp/LinearSmoother.h"
#include "dsp/QuadratureOscillator.h"
#include "dsp/KUnitFilters.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace qtx
{

/** What the processor hands the CITY pedal each block. */
struct CitySettings
{
    bool on = false;
    float cutoff = 0.45f, resonance = 0.45f, sweep = 0.35f, hum = 0.25f, memory = 0.3f, mix = 1.0f;
    float outputDb = 0.0f;
    bool rain = false; // false NIGHT, true RAIN
};

/** Resonant filter pedal with machine ambience: a NIGHT ladder low-pass with mains hum or a RAIN
    state-variable blend with rain noise, a swept cutoff and a memory echo. Mono, in place. */
class CityPedal
{
public:
    CityPedal() = default;

    void prepare (double newSampleRate);
    void reset();
    void setParameters (const CitySettings& settings);
    void process (float* samples, int numSamples);

    double sampleRate = 48000.0;

    /** Published after each block for the pre-FX page, 0..1. */
    std::atomic<float> cutoffDisplay { 0.0f };
    std::atomic<float> sweepLamp { 0.0f };
    std::atomic<float> humLevel { 0.0f };

private:
    struct Controls
    {
        float on, cutoff, resonance, sweep, hum, memory, mix, gain, rain;
    };

    Controls tickControls();
    void followEnvelopes (float x);
    float ambience (float x, float hum, float rain);
    float nextUniform();
    float memoryEcho (float rain);
    void updateCutoff (const Controls& c);
    float night (float v, float resonance);
    float rainFilter (float v);

    float fastAttack = 0.0f, fastRelease = 0.0f, fastEnvelope = 0.0f;
    float slowAttack = 0.0f, slowRelease = 0.0f, slowEnvelope = 0.0f;

    double ladderG = 0.0;
    std::array<double, 4> ladderStates {};
    double feedback = 0.0;

    StateVariableFilter rain;
    Biquad shelf;

    QuadratureOscillator humOscillator, whineOscillator;
    uint32_t noiseState = 792433; // fixed seed, kept across resets
    float crackle = 0.0f, crackleDecay = 0.0f;
    double hissHighPass = 0.0, hissPreviousInput = 0.0, hissHighOutput = 0.0;
    double hissLowPass = 0.0, hissLowOutput = 0.0;
    StateVariableFilter humResonator;

    DelayLine memoryLine;
    double echoHighPass = 0.0, echoPreviousInput = 0.0, echoHighOutput = 0.0;
    double echoLowPass = 0.0, echoLowOutput = 0.0;
    float lastOutput = 0.0f;
    float resonanceHold = 0.0f;
    double dcHighPass = 0.0, dcPreviousInput = 0.0, dcOutput = 0.0;

    LinearSmoother onRamp, cutoffRamp, resonanceRamp, sweepRamp, humRamp, memoryRamp, mixRamp, gainRamp, rainRamp;

    double sweepPhase = 0.0;
    float sweepValue = 0.0f;
    int filterCountdown = 0;
    double lastCutoff = 1000.0; // for the display when a block computes none
    float e1 = 0.0f, e2 = 0.0f;
};

} // namespace qtx
