#pragma once

#include "dsp/DelayLine.h"
#include "dsp/KUnitFilters.h"
#include "dsp/PitchShifter.h"
#include "dsp/RandomGlide.h"

#include <array>

namespace qtx
{

/** The K-unit's stereo reverb: four allpass diffusers per input channel feed an
    eight-line modulated feedback delay network mixed by a Hadamard matrix, with
    damping, soft saturation in the loop, an octave-up shimmer fed back from the
    output, and a freeze that holds the tail and mutes the input.

    The owner resets it whenever it starts it again after leaving it unprocessed,
    so a stale (or frozen) tail never returns. */
class SpacetimeReverb
{
public:
    static constexpr int numLines = 8;

    /** Sizes and designs everything and clears all audio state; allocates. */
    void prepare (double newSampleRate);

    /** Clears all audio state (lines, diffusers, filters, shimmer, modulators);
        the settings and designs stay. */
    void reset() noexcept;

    /** Each nominally 0..1; called every 32 samples while the reverb runs. */
    void setParameters (float size, float freeze, float shimmerAmount, float damping) noexcept;

    /** One stereo sample: adds wet times the reverb output to *outL and *outR. */
    void process (float inL, float inR, float* outL, float* outR, float wet, float modulation) noexcept;

    /** The orthonormal 8-point Walsh-Hadamard transform, natural order. */
    static void mixHadamard (const float in[numLines], float out[numLines]) noexcept;

    /** One diffuser step: a Schroeder allpass with gain 0.62 around `line`, whose loop is
        delay + 1 samples (the read comes before the write). */
    static float allpass (DelayLine& line, int delay, float x) noexcept;

private:
    float diffuse (float x, int firstDiffuser) noexcept;

    double sampleRate = 48000.0;
    double sizeFactor = 1.0;    // the line-length scale the settings ask for
    double glidedSize = 1.0;    // the scale the lines read at, gliding toward sizeFactor
    double sizeGlide = 0.001;   // per-sample one-pole step of that glide
    std::array<double, numLines> lengths {};
    std::array<DelayLine, numLines> lines;
    std::array<DelayLine, numLines> diffusers;
    std::array<int, numLines> diffuserDelays {};
    // The lines' damping low-passes, y = (y - x) a + x, kept as one array so they run as vectors.
    std::array<double, numLines> dampingStates {};
    double dampingCoefficient = 0.0;
    std::array<RandomGlide, numLines> modulators;
    std::array<float, numLines> gains {};
    std::array<PitchShifter, 2> shimmerShifters;
    std::array<OnePoleHighPass, 2> shimmerHighPass;
    std::array<OnePoleHighPass, 2> inputHighPass;
    std::array<OnePoleLowPass, 4> shimmerLowPass;
    std::array<OnePoleLowPass, 2> outputLowPass;
    float inputGain = 1.0f;
    float shimmer = 0.0f;
    std::array<float, 2> previousWet {};
};

} // namespace qtx
