// The space modules of the K-7730 unit: FILTER, RESONANCE, SMEAR, SIZE and SHIMMER.
#include "dsp/KUnitSection.h"

#include "dsp/CpuTargets.h"

#include <algorithm>
#include <cmath>

namespace qtx
{
namespace
{

/** E3, B3, E4, B4: an open E-B-E-B chord. */
constexpr float stringFrequencies[4] { 164.81f, 246.94f, 329.63f, 493.88f };

/** The delay in samples a one-pole low-pass y = (y - x) a + x adds at angular frequency w. */
double onePolePhaseDelay (double coefficient, double w)
{
    return std::atan2 (coefficient * std::sin (w), 1.0 - coefficient * std::cos (w)) / w;
}

/** SINGULARITY freezes the smear and the reverb above 85 % depth, fully at 100 %. */
float freezeFromDepth (float depth) { return depth > 0.85f ? (depth - 0.85f) / 0.15f : 0.0f; }
} // namespace

void KUnitSection::prepareSpace()
{
    for (size_t j = 0; j < resonanceLines.size(); ++j)
    {
        const double frequency = stringFrequencies[j];
        resonancePeriods[j] = sampleRate / frequency;
        resonanceLines[j].prepare (16 + (int) (1.1 * resonancePeriods[j]));
        FilterDesign::onePoleCoefficient (resonanceDamping[j].coefficient, sampleRate, 5200.0);

        // A sample written now is read back one sample after its read delay, and the damping
        // delays it further: both come off the read delay so each string sounds at its pitch.
        resonanceLag[j] = 1.0 + onePolePhaseDelay (resonanceDamping[j].coefficient, 2.0 * juce::MathConstants<double>::pi * frequency / sampleRate);
    }

    for (auto& frame : smearFrames)
        frame.prepare (sampleRate);

    reverb.prepare (sampleRate);
}

void KUnitSection::resetSpaceModule (int module)
{
    switch (module)
    {
        case filterModule:
            for (auto& filter : filterFilters)
                filter.clear();
            filterCountdown = 0;
            break;

        case resonanceModule:
            for (size_t j = 0; j < resonanceLines.size(); ++j)
            {
                resonanceLines[j].clear();
                resonanceDamping[j].clear();
            }
            break;

        case smearModule:
            // The right frame transforms half a hop after the left, so the two transforms of a
            // hop never land in the same block; delay and gain are the same for both.
            smearFrames[0].reset();
            smearFrames[1].reset (SpectralFrame::hopSize / 2);
            break;

        case sizeModule:
        case shimmerModule:
            if (reverbIdleApartFrom (module))
                reverb.reset();
            break;

        default:
            break;
    }
}

bool KUnitSection::reverbIdleApartFrom (int module) const noexcept
{
    // The reverb only runs while one of its three users is on: once all of them have gone quiet,
    // whatever tail it holds (even a frozen one) is stale and must not come back. A user that
    // retires in the same pass as another wakes counts as quiet: its wet level is already 0.
    for (const int user : { (int) sizeModule, (int) shimmerModule, (int) singularityModule })
        if (user != module && ! slots[(size_t) user].idle && isActive (user))
            return false;

    return true;
}

[[gnu::flatten]] QTX_AVX2_CLONES void KUnitSection::processSpaceSection (float* left, float* right, int numSamples)
{
    const bool reverbActive = isActive (sizeModule) || isActive (shimmerModule) || singularityRunning;
    if ((! anyActive (filterModule, sizeModule) && ! reverbActive) || numSamples < 1)
        return;

    for (int k = 0; k < numSamples; ++k)
    {
        float l = left[k];
        float r = right[k];
        const float depth = singularityDepth[(size_t) k];

        // FILTER takes its resonance from the RESONANCE dial.
        const Ramps resonance = isActive (resonanceModule) ? tickRamps (resonanceModule) : Ramps { 0.0f, 0.0f, 0.0f };

        if (isActive (filterModule))
            processFilter (l, r, modulation[0][(size_t) k], depth, resonance);
        if (isActive (resonanceModule))
            processResonance (l, r, modulation[2][(size_t) k], depth, resonance);
        if (isActive (smearModule))
            processSmear (k, l, r, depth);
        if (reverbActive)
            processReverb (k, l, r, modulation[3][(size_t) k], depth);

        left[k] = l;
        right[k] = r;
    }
}

void KUnitSection::processFilter (float& left, float& right, float modulationValue, float depth, Ramps resonance)
{
    const auto ramps = tickRamps (filterModule);
    const float a = ramps.amount * 0.01f;
    const float mo = ramps.mix * ramps.on;

    if (--filterCountdown <= 0)
    {
        filterCountdown = 16;
        double cutoff = 32.0 * std::pow (2.0, 9.4 * a + 1.6 * modulationValue - 2.0 * depth);
        cutoff = cutoff < 30.0 ? 30.0 : std::min (cutoff, 0.45 * sampleRate);
        const double q = std::max (16.0 * std::pow ((double) resonance.amount * 0.01, 1.6) * resonance.on + 0.72, 0.05);

        for (auto& filter : filterFilters)
            FilterDesign::svf (filter.coefficients, sampleRate, cutoff, q);
    }

    const float dry = left;
    filterFilters[0].tick (left);
    filterFilters[1].tick (right);
    left += (filterFilters[0].low - left) * mo;
    right += (filterFilters[1].low - right) * mo;

    // A darker filter shows more activity.
    raiseActivity (filterModule, (1.0f - a) * mo * std::min (6.0f * std::abs (dry), 1.0f));
}

void KUnitSection::processResonance (float& left, float& right, float modulationValue, float depth, Ramps resonance)
{
    const float a = resonance.amount * 0.01f;
    const float regen = 0.125f * a + 0.86f + 0.01f * depth;
    // The strings restart empty on wake: excite them through the fade so they start without a step.
    const float excitation = 0.22f * 0.5f * (left + right) * resonance.on;
    const double scale = 1.0 + 0.006 * modulationValue;

    float rings[4];
    for (size_t j = 0; j < resonanceLines.size(); ++j)
    {
        auto& line = resonanceLines[j];
        rings[j] = line.readLinear (scale * resonancePeriods[j] - resonanceLag[j]);
        const float damped = resonanceDamping[j].process (rings[j]);
        line.write (softSaturate (damped * regen) + excitation);
    }

    // The two E strings sound left, the two B strings right.
    const float g = resonance.mix * resonance.on * 0.7f;
    left += (rings[0] + rings[2]) * g;
    right += (rings[1] + rings[3]) * g;
    raiseActivity (resonanceModule, 2.0f * (std::abs (rings[0]) + std::abs (rings[1])) * g);
}

void KUnitSection::processSmear (int sampleIndex, float& left, float& right, float depth)
{
    const auto ramps = tickRamps (smearModule);
    const float mo = ramps.mix * ramps.on;

    if (sampleIndex % 64 == 0)
    {
        const float s = std::min (0.5f * depth + ramps.amount * 0.01f, 1.0f);
        const float freeze = std::min (freezeFromDepth (depth), 1.0f);

        for (auto& frame : smearFrames)
        {
            // A magnitude time constant from 20 ms to 4 s.
            const double seconds = 0.02 * std::pow (200.0, (double) s);
            const auto coefficient = (float) std::exp (-SpectralFrame::hopSize / (seconds * frame.getSampleRate()));
            frame.smoothing = (1.0f - coefficient) * freeze * 0.999f + coefficient;
            frame.phaseRandom = 0.85f * s + 0.15f;
        }
    }

    // Fed through the fade: the frames restart from silence on wake.
    const float wetLeft = smearFrames[0].processSample (left * ramps.on);
    const float wetRight = smearFrames[1].processSample (right * ramps.on);

    left = 1.2f * mo * wetLeft + (1.0f - mo) * left;
    right = 1.2f * mo * wetRight + (1.0f - mo) * right;
    raiseActivity (smearModule, (std::abs (wetLeft) + std::abs (wetRight)) * mo * 1.5f);
}

void KUnitSection::processReverb (int sampleIndex, float& left, float& right, float modulationValue, float depth)
{
    Ramps size { 0.0f, 0.0f, 60.0f }; // without SIZE the reverb keeps a medium room
    if (isActive (sizeModule))
        size = tickRamps (sizeModule);

    Ramps shimmer { 0.0f, 0.0f, 0.0f };
    if (isActive (shimmerModule))
        shimmer = tickRamps (shimmerModule);

    const float sizeAmount = size.amount * 0.01f;
    const float shimmerAmount = shimmer.amount * 0.01f * shimmer.on;

    if (sampleIndex % 32 == 0)
        reverb.setParameters (std::min (0.4f * depth + sizeAmount, 1.0f),
                              freezeFromDepth (depth),
                              0.7f * shimmerAmount + 0.12f * depth,
                              std::min (0.35f * shimmerAmount + 0.35f + 0.45f * depth, 0.9f));

    const float before = left;
    const float wet = 0.7f * shimmer.mix * shimmer.on + size.mix * size.on + 0.55f * depth;
    reverb.process (left, right, &left, &right, wet, std::abs (modulationValue) + 0.3f);

    const float added = std::abs (left - before);
    if (isActive (sizeModule))
        raiseActivity (sizeModule, 1.5f * added);
    if (isActive (shimmerModule))
        raiseActivity (shimmerModule, 2.5f * added * shimmerAmount);
}

} // namespace qtx
