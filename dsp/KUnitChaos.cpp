// The chaos modules of the K-7730 unit: DRIFT, CHAOS, CITY and SINGULARITY. CHAOS's modulators,
// SINGULARITY's depth and its overall wet level are part of the frame (KUnitSection.cpp).
#include "dsp/KUnitSection.h"

#include "dsp/CpuTargets.h"

#include <algorithm>
#include <cmath>

namespace qtx
{
namespace
{
/** Three resonant bands the crackles ring through: {Hz, Q}. */
constexpr double cityBandDesigns[3][2] { { 1130.0, 28.0 }, { 1770.0, 32.0 }, { 2930.0, 36.0 } };

/** A low E, the B above it, and a second E 0.13 Hz apart. */
constexpr double droneFrequencies[3] { 41.2, 61.74, 41.33 };

/** The nearest DRIFT may read: the four-point read reaches one sample past the position, which
    must stay on audio already written. A delay at or below zero would wrap round the ring. */
constexpr double shortestDriftDelay = 2.0;

float readCatmullRom (const DelayLine& line, double delay)
{
    const double position = (double) (line.writePos - 1) - delay;
    const double base = std::floor (position);
    const int i = (int) base;
    auto sample = [&line] (int index) { return line.buffer[(size_t) (index & line.mask)]; };
    return catmullRom (sample (i - 1), sample (i), sample (i + 1), sample (i + 2), (float) (position - base));
}
} // namespace

void KUnitSection::prepareChaos()
{
    for (auto& line : driftLines)
        line.prepare ((int) (0.03 * sampleRate) + 8);
    for (auto& modulator : driftModulators)
        modulator.prepare (sampleRate);

    for (size_t b = 0; b < cityBands.size(); ++b)
        FilterDesign::svf (cityBands[b].coefficients, sampleRate, cityBandDesigns[b][0], cityBandDesigns[b][1]);
    FilterDesign::svf (cityDroneFilter.coefficients, sampleRate, 230.0, 1.1);

    FilterDesign::onePoleCoefficient (cityHissHighPass.coefficient, sampleRate, 1600.0);
    FilterDesign::onePoleCoefficient (cityHissLowPass.coefficient, sampleRate, 9000.0);
    FilterDesign::onePoleCoefficient (cityRumbleLow.coefficient, sampleRate, 300.0);
    FilterDesign::onePoleCoefficient (cityRumbleHigh.coefficient, sampleRate, 2500.0);
    for (auto& tone : singularityTone)
        FilterDesign::onePoleCoefficient (tone.coefficient, sampleRate, 3800.0);

    crackleDecay = (float) std::exp (-1.0 / (0.004 * sampleRate));
    cityAttack = (float) std::exp (-1.0 / (0.005 * sampleRate));
    cityRelease = (float) std::exp (-1.0 / (0.6 * sampleRate));

    for (auto& shifter : singularityShifters)
        shifter.prepare (sampleRate, 80.0);
}

void KUnitSection::resetChaosModule (int module)
{
    switch (module)
    {
        case driftModule:
            for (size_t ch = 0; ch < 2; ++ch)
            {
                driftLines[ch].clear();
                driftModulators[ch].restart();
            }
            break;

        case cityModule:
            for (auto& band : cityBands)
                band.clear();
            cityDroneFilter.clear();
            cityHissHighPass.clear();
            cityHissLowPass.clear();
            cityRumbleLow.clear();
            cityRumbleHigh.clear();
            crackle = 0.0f;
            cityEnvelope = 0.0f;
            break;

        case singularityModule:
            for (size_t ch = 0; ch < 2; ++ch)
            {
                singularityShifters[ch].clear();
                singularityTone[ch].clear();
            }
            singularityPitch = 0.0;
            if (reverbIdleApartFrom (module))
                reverb.reset();
            break;

        default:
            break;
    }
}

[[gnu::flatten]] QTX_AVX2_CLONES void KUnitSection::processChaosSection (float* left, float* right, int numSamples)
{
    if ((! anyActive (driftModule, numModules) && ! chaosRunning && ! singularityRunning) || numSamples < 1)
        return;

    for (int k = 0; k < numSamples; ++k)
    {
        float l = left[k];
        float r = right[k];
        const float depth = singularityDepth[(size_t) k];
        const float m0 = modulation[0][(size_t) k];

        if (isActive (driftModule))
            processDrift (l, r, modulation[1][(size_t) k], depth);

        if (chaosRunning)
        {
            // A random tremolo; CHAOS's amount sets the modulators' depth, its MIX their speed.
            const float on = chaosFade[(size_t) k];
            l *= 1.0f + 0.3f * on * m0;
            r *= 1.0f + 0.3f * on * modulation[1][(size_t) k];
        }

        if (isActive (cityModule))
            processCity (l, r, m0);

        if (singularityRunning && depth > 0.0f)
            processSingularity (l, r, depth, singularityFade[(size_t) k]);

        left[k] = l;
        right[k] = r;
    }
}

void KUnitSection::processDrift (float& left, float& right, float modulationValue, float depth)
{
    const auto ramps = tickRamps (driftModule);
    const float a = ramps.amount * 0.01f;

    for (auto& modulator : driftModulators)
        modulator.setRate (1.1 * a + 0.12 + 0.8 * depth);

    // Written through the fade: the lines restart empty on wake.
    driftLines[0].write (left * ramps.on);
    driftLines[1].write (right * ramps.on);

    // The chaos modulator moves the two sides in opposite directions around an 8 ms delay.
    const double swing = (4.2 * a + 0.3 + 3.0 * depth) * 0.001 * sampleRate;
    const double centre = 0.008 * sampleRate;
    const float glideLeft = driftModulators[0].next();
    const float wetLeft = readCatmullRom (driftLines[0], std::max ((glideLeft + 0.4 * modulationValue) * swing + centre, shortestDriftDelay));
    const float glideRight = driftModulators[1].next();
    const float wetRight = readCatmullRom (driftLines[1], std::max ((glideRight - 0.4 * modulationValue) * swing + centre, shortestDriftDelay));

    const float mo = ramps.mix * ramps.on;
    left += (wetLeft - left) * mo;
    right += (wetRight - right) * mo;
    raiseActivity (driftModule, std::abs (glideLeft) * a * ramps.on + 0.1f * mo);
}

void KUnitSection::processCity (float& left, float& right, float modulationValue)
{
    const auto ramps = tickRamps (cityModule);
    const float a = ramps.amount * 0.01f;

    const float x = std::abs (0.5f * (left + right));
    const float coefficient = x > cityEnvelope ? cityAttack : cityRelease;
    cityEnvelope = (cityEnvelope - x) * coefficient + x;
    const float e = std::min (3.0f * cityEnvelope, 1.0f);

    // MIX sets how far the bed follows the playing: 0 constant, 1 only while playing.
    const float level = (e * ramps.mix + (1.0f - ramps.mix)) * a * a * 0.11f * ramps.on;
    if (level <= 1.0e-6f)
        return;

    const float noiseA = 2.0f * drawUniform() - 1.0f;
    const float noiseB = 2.0f * drawUniform() - 1.0f;
    const float u3 = drawUniform();

    const float hiss = cityHissLowPass.process (cityHissHighPass.process (noiseA));
    const float rumble = cityRumbleHigh.process (noiseB) - cityRumbleLow.process (noiseB);

    // About 13 to 35 crackles per second, more while playing.
    if ((22.0f / (float) sampleRate) * (e + 0.6f) > u3)
        crackle = 2.0f * drawUniform() - 1.0f;
    crackle *= crackleDecay;

    float bands = 0.0f;
    for (auto& band : cityBands)
    {
        band.tick (0.6f * crackle + 0.04f * (left + right));
        bands += band.band;
    }

    float saws = 0.0f;
    for (size_t i = 0; i < cityDronePhases.size(); ++i)
    {
        auto& phase = cityDronePhases[i];
        phase += droneFrequencies[i] * (1.0 + 0.004 * modulationValue) / sampleRate;
        if (phase >= 1.0)
            phase -= 1.0;
        saws += (float) (2.0 * phase - 1.0);
    }
    cityDroneFilter.tick (saws * 0.35f);
    const float drone = cityDroneFilter.low;

    const float addLeft = (0.35f * hiss + 0.9f * drone + 0.9f * bands) * level;
    const float addRight = (0.9f * rumble + 0.9f * drone + 0.7f * bands) * level;
    left += addLeft;
    right += addRight;
    raiseActivity (cityModule, 12.0f * (std::abs (addLeft) + std::abs (addRight)));
}

void KUnitSection::processSingularity (float& left, float& right, float depth, float on)
{
    // The pitch collapse starts above 45 % depth and is complete at 100 %.
    const double collapse = std::max ((depth - 0.45) / 0.55, 0.0);

    if (collapse > 0.0)
    {
        // Sinks toward -12 x collapse semitones over 5 s; about every 8 s it snaps back and sinks again.
        singularityPitch += (-12.0 * collapse - singularityPitch) / (5.0 * sampleRate);
        if (1.0 / (8.0 * sampleRate) > drawUniform())
            singularityPitch = 0.0;
    }
    else
    {
        singularityPitch *= 0.9999;
    }

    // The shifters run whenever SINGULARITY does and are fed through its fade: their rings
    // restart empty on wake, and the start of the audio in them must not sound as a step half a
    // window later, when the collapse may already be mixed in.
    const double ratio = std::exp2 (singularityPitch / 12.0);
    const float shiftedLeft = singularityShifters[0].processSample (left * on, ratio);
    const float shiftedRight = singularityShifters[1].processSample (right * on, ratio);

    if (collapse > 0.0)
    {
        const auto blend = (float) (0.55 * collapse);
        left += (shiftedLeft - left) * blend;
        right += (shiftedRight - right) * blend;
    }

    // Drive: what the saturation adds to the signal, darkened, mixed in with the depth.
    const float drive = 1.8f * depth + 1.0f;
    const float makeUp = 1.0f / std::sqrt (drive);
    const float residueLeft = softSaturate (drive * left) * makeUp - left;
    const float residueRight = softSaturate (drive * right) * makeUp - right;
    left += singularityTone[0].process (residueLeft) * 0.45f * depth;
    right += singularityTone[1].process (residueRight) * 0.45f * depth;
}

} // namespace qtx
