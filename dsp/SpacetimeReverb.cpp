#include "dsp/SpacetimeReverb.h"

#include "dsp/CpuTargets.h"
#include "dsp/FilterDesign.h"
#include "dsp/KUnitMath.h"

#include <algorithm>
#include <cmath>

namespace qtx
{

namespace
{
constexpr double baseLengths[SpacetimeReverb::numLines] { 1031, 1327, 1523, 1871, 2053, 2311, 2647, 2953 };
// Left input through 0-3, right through 4-7; lengths at 48 kHz.
constexpr double baseDiffuserDelays[SpacetimeReverb::numLines] { 142, 107, 379, 277, 151, 113, 383, 293 };
constexpr float diffuserGain = 0.62f;

/** The orthonormal 8-point Walsh-Hadamard transform, natural order. Forced inline so the
    reverb's AVX2 step runs it as its own vector code instead of calling the portable build. */
[[gnu::always_inline]] inline void hadamard (const float in[SpacetimeReverb::numLines], float out[SpacetimeReverb::numLines]) noexcept
{
    std::copy (in, in + SpacetimeReverb::numLines, out);

    for (int stride = 1; stride < SpacetimeReverb::numLines; stride *= 2)
    {
        for (int block = 0; block < SpacetimeReverb::numLines; block += 2 * stride)
        {
            for (int k = block; k < block + stride; ++k)
            {
                const float a = out[k];
                const float b = out[k + stride];
                out[k] = a + b;
                out[k + stride] = a - b;
            }
        }
    }

    for (int i = 0; i < SpacetimeReverb::numLines; ++i)
        out[i] *= 0.35355338f;
}
} // namespace

void SpacetimeReverb::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    const double r = sampleRate / 48000.0;

    for (size_t i = 0; i < numLines; ++i)
    {
        lengths[i] = r * baseLengths[i];
        // Room for the largest size factor (2) with margin, plus 10 ms of modulation.
        lines[i].prepare ((int) (0.01 * sampleRate + 2.2 * lengths[i]) + 24);

        auto& m = modulators[i];
        m.state = (uint32_t) (37 * i + 101);
        m.prepare (sampleRate);
        m.setRate (0.3 + 0.11 * (double) i);

        diffuserDelays[i] = std::max (4, (int) (r * baseDiffuserDelays[i]));
        diffusers[i].prepare (diffuserDelays[i] + 16);
    }

    for (auto& shifter : shimmerShifters)
        shifter.prepare (sampleRate, 60.0);

    sizeGlide = 1.0 - std::exp (-1.0 / (0.02 * sampleRate));

    for (auto& f : shimmerHighPass)
        FilterDesign::onePoleCoefficient (f.coefficient, sampleRate, 400.0);
    for (auto& f : shimmerLowPass)
        FilterDesign::onePoleCoefficient (f.coefficient, sampleRate, 2600.0);
    for (auto& f : inputHighPass)
        FilterDesign::onePoleCoefficient (f.coefficient, sampleRate, 120.0);
    for (auto& f : outputLowPass)
        FilterDesign::onePoleCoefficient (f.coefficient, sampleRate, 7500.0);

    reset();
}

void SpacetimeReverb::reset() noexcept
{
    for (size_t i = 0; i < numLines; ++i)
    {
        lines[i].clear();
        diffusers[i].clear();
        modulators[i].restart();
    }

    for (auto& shifter : shimmerShifters)
        shifter.clear();
    for (auto& f : shimmerHighPass)
        f.clear();
    for (auto& f : inputHighPass)
        f.clear();
    for (auto& f : shimmerLowPass)
        f.clear();
    for (auto& f : outputLowPass)
        f.clear();

    dampingStates = {};
    previousWet = {};
    glidedSize = sizeFactor; // nothing sounds that a glide would protect
}

void SpacetimeReverb::setParameters (float size, float freeze, float shimmerAmount, float dampingAmount) noexcept
{
    const double a = std::clamp ((double) size, 0.0, 1.0);
    sizeFactor = 0.35 + 1.65 * a;
    const double t60 = 13.5 * a * a + 0.5;

    // The designer keeps the cutoff within 1 Hz .. 0.49 fs.
    const double cutoff = (1.0 - 0.5 * freeze) * (1.0 - dampingAmount) * 9000.0 + 1500.0;
    FilterDesign::onePoleCoefficient (dampingCoefficient, sampleRate, cutoff);

    const float f = std::clamp (freeze, 0.0f, 1.0f);

    for (size_t i = 0; i < numLines; ++i)
    {
        // The gain that decays 60 dB in t60; a full freeze lifts it to just under 1.
        const auto g = (float) std::pow (10.0, -3.0 * lengths[i] * sizeFactor / (t60 * sampleRate));
        gains[i] = (1.0f - g) * f * 0.9995f + g;
    }

    inputGain = 1.0f - f;
    shimmer = std::clamp (shimmerAmount, 0.0f, 0.9f);
}

float SpacetimeReverb::diffuse (float x, int firstDiffuser) noexcept
{
    for (size_t j = (size_t) firstDiffuser; j < (size_t) firstDiffuser + 4; ++j)
        x = allpass (diffusers[j], diffuserDelays[j], x);

    return x;
}

float SpacetimeReverb::allpass (DelayLine& line, int delay, float x) noexcept
{
    // The output takes the fed-back sum, not the bare input: only then is the magnitude flat,
    // so four in series smear the input without raising its level.
    const float delayed = line.read (delay);
    const float fed = x + diffuserGain * delayed;
    line.write (fed);
    return delayed - diffuserGain * fed;
}

QTX_AVX2_CLONES void SpacetimeReverb::process (float inL, float inR, float* outL, float* outR, float wet, float modulation) noexcept
{
    float sh[2] { 0.0f, 0.0f };

    if (shimmer > 0.0005f)
    {
        for (size_t ch = 0; ch < 2; ++ch)
        {
            float y = shimmerShifters[ch].processSample (previousWet[ch], 2.0);
            y = shimmerLowPass[2 * ch].process (y);
            y = shimmerLowPass[2 * ch + 1].process (y);
            sh[ch] = shimmerHighPass[ch].process (y) * shimmer;
        }
    }

    const float diffusedL = diffuse (inputHighPass[0].process (inL) * inputGain + sh[0], 0);
    const float diffusedR = diffuse (inputHighPass[1].process (inR) * inputGain + sh[1], 4);

    // The settings arrive every 32 samples: a size change read at once would jump the taps by
    // up to tens of samples under a sounding tail (a click); gliding it over about 20 ms bends
    // the tail's pitch instead.
    glidedSize += (sizeFactor - glidedSize) * sizeGlide;

    const double modulationSamples = (22.0 * modulation + 6.0) * sampleRate / 48000.0;
    float taps[numLines];

    for (size_t i = 0; i < numLines; ++i)
    {
        const double delay = std::max (lengths[i] * glidedSize + modulationSamples * modulators[i].next(), 4.0);
        taps[i] = lines[i].readLinear (delay);
    }

    float mixed[numLines];
    hadamard (taps, mixed);

    // All eight lines in one loop over plain arrays, which the compiler turns into vector code.
    const float diffused[2] { diffusedL, diffusedR };
    float fed[numLines];

    for (size_t i = 0; i < numLines; ++i)
    {
        const double x = gains[i] * mixed[i];
        dampingStates[i] = (dampingStates[i] - x) * dampingCoefficient + x;
        fed[i] = softSaturate ((float) dampingStates[i] + 0.5f * diffused[i & 1]);
    }

    for (size_t i = 0; i < numLines; ++i)
        lines[i].write (fed[i]);

    const float wetL = 0.5f * (taps[0] - taps[2] + taps[4] - taps[6]);
    const float wetR = 0.5f * (taps[1] - taps[3] + taps[5] - taps[7]);
    previousWet = { wetL, wetR };
    *outL += outputLowPass[0].process (wetL) * wet;
    *outR += outputLowPass[1].process (wetR) * wet;
}

void SpacetimeReverb::mixHadamard (const float in[numLines], float out[numLines]) noexcept
{
    hadamard (in, out);
}

} // namespace qtx
