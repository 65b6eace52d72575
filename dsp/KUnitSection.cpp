/*
 * Runs one block of the whole unit. prepare sizes every buffer and lets each section design its
 * fixed state, setParameters turns settings into ramp targets, and process goes through waking and
 * retiring modules, the shared modulation, the four sections in fixed order, the dry/wet blend
 * with soft limit, and the meters. The idle flag in each slot links these steps: an idle module is
 * cleared by resetModule only when it wakes, and resetModule routes by index range to each
 * section's own reset. scratch holds the dry copies, and the meters are assembled in meters and
 * written whole to publishedMeters.
 */
#include "dsp/KUnitSection.h"

#include "dsp/ClampFinite.h"

#include <algorithm>
#include <cmath>

namespace qtx
{
namespace
{
/** The range of a module's main control: a choice index for OCTAVE, milliseconds for TIME, percent otherwise. */
std::pair<float, float> amountRange (int module)
{
    switch (module)
    {
        // OCTAVE's 0..2 range matches the three choices octaveSource rounds to.
        case KUnitSection::octaveModule:   return { 0.0f, 2.0f };
        case KUnitSection::timeModule:     return { 20.0f, 2000.0f };
        case KUnitSection::feedbackModule: return { 0.0f, 120.0f };
        default:                           return { 0.0f, 100.0f };
    }
}

/** Above 1 the sample bends softly toward 1 + s(4.5), about 2.016. */
float softLimit (float x)
{
    // Samples within plus or minus 1 pass unchanged; above that only the excess t is shaped, with
    // slope 1 at the knee. Example: 1.5 gives t = 0.5 and about 1.466, and anything from 5.5 up
    // lands at about 2.016.
    const float magnitude = std::abs (x);
    if (magnitude <= 1.0f)
        return x;

    const float t = std::min (magnitude - 1.0f, 4.5f);
    const float bent = 1.0f + t * (27.0f + t * t) / (27.0f + 9.0f * t * t);
    return x < 0.0f ? -bent : bent;
}
} // namespace

void KUnitSection::prepare (double newSampleRate, int newMaxBlock)
{
    sampleRate = newSampleRate;
    // Clamped so a zero or negative block size still leaves one-sample buffers.
    maxBlock = std::max (1, newMaxBlock);

    for (auto& slot : slots)
    {
        slot.on.setRampTime (0.025, sampleRate);
        slot.mix.setRampTime (0.04, sampleRate);
        slot.amount.setRampTime (0.05, sampleRate);
    }
    // TIME's amount, a delay in milliseconds, ramps in 10 ms instead of 50 ms.
    slots[timeModule].amount.setRampTime (0.01, sampleRate);

    for (auto& values : modulation)
        values.assign ((size_t) maxBlock, 0.0f);
    singularityDepth.assign ((size_t) maxBlock, 0.0f);
    chaosFade.assign ((size_t) maxBlock, 0.0f);
    singularityFade.assign ((size_t) maxBlock, 0.0f);

    for (auto& modulator : modulators)
        modulator.prepare (sampleRate);

    prepareHarmonics();
    prepareTime();
    prepareSpace();
    prepareChaos();

    // Resizes only when the shape differs, so repeating prepare with the same block size does not
    // reallocate.
    if (scratch.getNumChannels() != 3 || scratch.getNumSamples() != maxBlock)
        scratch.setSize (3, maxBlock);

    // A per-sample decay with a 250 ms time constant; publishMeters raises it to the block length.
    activityDecay = (float) std::exp (-1.0 / (0.25 * sampleRate));
    reset();
}

void KUnitSection::reset()
{
    for (auto& slot : slots)
    {
        slot.on.snap();
        slot.mix.snap();
        slot.amount.snap();
        slot.idle = true;
    }

    // Only modules that stay on are cleared now: an idle module is cleared when it wakes, so a
    // reset on the audio thread never pays for the buffers of modules that are off. Every slot
    // counts as idle while this runs, so state that two modules share is cleared as well.
    for (int module = 0; module < numModules; ++module)
        if (isActive (module))
            resetModule (module);

    // After the clears, idle marks which slots are still silent, so wakeAndRetireModules clears
    // each of them when it turns on.
    for (auto& slot : slots)
        slot.idle = ! slot.isActive();

    // An idle GRAIN was skipped above, but its voices still stop: the page draws every active one.
    for (auto& voice : grains)
        voice.active = false;
    // Empties the grain records and publishes them at once, so the page shows no stale grains
    // before the next call.
    updateGrainRecords();
    publishedMeters.write (meters);

    for (auto& modulator : modulators)
        modulator.restart();

    lastSingularityDepth = 0.0f;
    activityPeak.fill (0.0f);
}

void KUnitSection::setParameters (const KUnitSettings& settings)
{
    for (int module = 0; module < numModules; ++module)
    {
        const auto& record = settings.modules[(size_t) module];
        auto& slot = slots[(size_t) module];
        const auto [lowest, highest] = amountRange (module);

        // Only targets are set here; the values move per sample as the sections tick the ramps.
        slot.on.setTarget (record.on ? 1.0f : 0.0f);
        slot.mix.setTarget (clampFinite (record.mix, 0.0f, 1.0f));
        // Example: a FEEDBACK amount of 150 becomes 120, and a TIME amount of 5 becomes 20 ms.
        slot.amount.setTarget (clampFinite (record.amount, lowest, highest));
    }
}

void KUnitSection::resetModule (int module)
{
    if (module < 0 || module >= numModules)
        return;

    // Routes by enum order: SYNTH to FORMANT are harmonics, GRAIN to MUTATE time, FILTER to
    // SHIMMER space, DRIFT to SINGULARITY chaos.
    if (module < grainModule)
        resetHarmonicsModule (module);
    else if (module < filterModule)
        resetTimeModule (module);
    else if (module < driftModule)
        resetSpaceModule (module);
    else
        resetChaosModule (module);
}

bool KUnitSection::process (float* left, float* right, int numSamples)
{
    // With every module off the block passes through unchanged and every slot is marked idle, so
    // each is cleared when it wakes.
    if (! anyActive (0, numModules))
    {
        for (auto& slot : slots)
            slot.idle = true;
        limiterInputPeak = 0.0f;
        return true;
    }

    // Samples beyond maxBlock stay as they came in, since every per-sample buffer holds only
    // maxBlock values.
    const int n = std::min (maxBlock, numSamples);
    if (n < 1)
        return true;

    // Runs before the sections so that a waking module is cleared before its first sample.
    wakeAndRetireModules();

    const bool mono = right == nullptr;
    if (mono)
    {
        // A mono call borrows scratch channel 2 as its right side, and the two sides are averaged
        // back into left at the end.
        right = scratch.getWritePointer (2);
        std::copy (left, left + n, right);
    }

    // The dry copies are taken before the sections overwrite the buffers in place; mixDryAndLimit
    // blends against them.
    scratch.copyFrom (0, 0, left, n);
    scratch.copyFrom (1, 0, right, n);

    // Fills the per-sample modulation and fades that the sections read, so it must run first.
    generateModulation (n);
    meters.inputPeak = scratch.getMagnitude (0, 0, n);

    processHarmonicsSection (left, right, n);
    processTimeSection (left, right, n);
    processSpaceSection (left, right, n);
    processChaosSection (left, right, n);

    const bool finite = mixDryAndLimit (left, right, n);

    if (mono)
        for (int k = 0; k < n; ++k)
            left[k] = 0.5f * (left[k] + right[k]);

    publishMeters (n);
    return finite;
}

bool KUnitSection::anyActive (int firstModule, int endModule) const noexcept
{
    for (int module = firstModule; module < endModule; ++module)
        if (isActive (module))
            return true;

    return false;
}

void KUnitSection::wakeAndRetireModules()
{
    for (int module = 0; module < numModules; ++module)
    {
        auto& slot = slots[(size_t) module];

        if (! slot.isActive())
        {
            // A faded-out module's on ramp is set to 0 at once and the other ramps snap to their
            // targets, so no slide is left half done for its next wake.
            slot.on.setImmediate (0.0f);
            slot.mix.snap();
            slot.amount.snap();
            slot.idle = true;
        }
        else if (slot.idle)
        {
            // The on ramp keeps running, so a woken module fades in over 25 ms.
            slot.mix.snap();
            slot.amount.snap();
            resetModule (module);
            slot.idle = false;
        }
    }
}

void KUnitSection::generateModulation (int numSamples)
{
    auto& singularity = slots[singularityModule];
    auto& chaos = slots[chaosModule];
    singularityRunning = singularity.isActive();
    chaosRunning = chaos.isActive();

    for (int k = 0; k < numSamples; ++k)
    {
        float d = 0.0f, singularityOn = 0.0f;
        if (singularity.isActive())
        {
            // Example: amount 50 fully on gives d = 0.5.
            const float amount = singularity.amount.tick();
            singularityOn = singularity.on.tick();
            d = amount * singularityOn * 0.01f;
        }
        singularityDepth[(size_t) k] = d;
        singularityFade[(size_t) k] = singularityOn;
        lastSingularityDepth = d;

        float chaosDepth = 0.0f, chaosOn = 0.0f;
        if (chaos.isActive())
        {
            const auto ramps = tickRamps (chaosModule);
            chaosOn = ramps.on;
            // CHAOS's MIX dial is its speed: 0.05 Hz at 0, about 9.05 Hz at 1.
            const double rate = 0.05 * std::pow (2.0, 7.5 * ramps.mix);
            // The rate is set on every sample so it follows the ramping mix; SINGULARITY's depth
            // raises it by up to 1.6 times.
            for (auto& modulator : modulators)
                modulator.setRate ((0.6 * d + 1.0) * rate);
            chaosDepth = ramps.amount * 0.01f * ramps.on;
        }
        chaosFade[(size_t) k] = chaosOn;

        // Capped at 1: d = 0.5 and a chaos depth of 0.9 would give 1.2.
        const float depth = std::min (0.6f * d + chaosDepth, 1.0f);

        for (size_t g = 0; g < modulators.size(); ++g)
            modulation[g][(size_t) k] = depth > 0.0f ? modulators[g].next() * depth : 0.0f;

        if (chaos.isActive())
            raiseActivity (chaosModule, (std::abs (modulation[0][(size_t) k]) * 0.5f + 0.5f) * depth);
        if (singularity.isActive())
            raiseActivity (singularityModule, d);
    }
}

bool KUnitSection::mixDryAndLimit (float* left, float* right, int numSamples)
{
    // While SINGULARITY is on, its MIX dial is the wet amount of the whole unit. Its on value
    // ramps per sample (0 once it has faded out), so switching it never steps the balance at a
    // block boundary.
    auto& singularity = slots[singularityModule];
    const float* dryLeft = scratch.getReadPointer (0);
    const float* dryRight = scratch.getReadPointer (1);
    bool finite = true;
    float peak = 0.0f;

    for (int k = 0; k < numSamples; ++k)
    {
        float w = 1.0f;
        const float on = singularityFade[(size_t) k];
        // Example: on 0.5 and mix 0.2 give w = 0.6. The mix ramp is ticked only on samples where
        // SINGULARITY's fade is above 0.
        if (on > 0.0f)
            w = on * singularity.mix.tick() + (1.0f - on);

        const float wetLeft = dryLeft[k] + (left[k] - dryLeft[k]) * w;
        const float wetRight = dryRight[k] + (right[k] - dryRight[k]) * w;
        peak = std::max ({ peak, std::abs (wetLeft), std::abs (wetRight) });
        const float l = softLimit (wetLeft);
        const float r = softLimit (wetRight);

        if (std::isfinite (l) && std::isfinite (r))
        {
            left[k] = l;
            right[k] = r;
        }
        else
        {
            // A non-finite result silences both sides for that sample and makes process return
            // false.
            left[k] = right[k] = 0.0f;
            finite = false;
        }
    }

    limiterInputPeak = peak;
    return finite;
}

void KUnitSection::publishMeters (int numSamples)
{
    // One power per block gives the same decay as applying activityDecay once per sample.
    const float decay = std::pow (activityDecay, (float) numSamples);

    for (size_t module = 0; module < (size_t) numModules; ++module)
    {
        // Shown clamped to 0..1, while the stored peak keeps its full value as it decays.
        meters.moduleActivity[module] = std::clamp (activityPeak[module], 0.0f, 1.0f);
        activityPeak[module] *= decay;
    }

    for (size_t g = 0; g < modulators.size(); ++g)
        meters.modulatorValue[g] = modulation[g][(size_t) numSamples - 1];

    updateGrainRecords();

    const int grainLength = grainBuffer.getNumSamples();
    meters.grainFill = isActive (grainModule) ? (float) grainRecorded / (float) std::max (grainLength, 1) : 0.0f;
    // singularityPitch is in semitones, so -12 shows as 1.
    meters.singularityDrop = (float) (-singularityPitch / 12.0);
    publishedMeters.write (meters);
}

void KUnitSection::updateGrainRecords()
{
    const double length = std::max (grainBuffer.getNumSamples(), 1);
    // A GRAIN that has faded out leaves its voices as they were until it wakes: they show as nothing.
    const bool grainIdle = slots[grainModule].idle;

    for (size_t v = 0; v < grains.size(); ++v)
    {
        const auto& voice = grains[v];
        auto& record = meters.grainRecords[v];

        if (grainIdle || ! voice.active)
        {
            record = {};
            continue;
        }

        double behind = grainWrite - voice.position;
        // Wraps the distance into 0..length even when the unwrapped position lies ahead of the
        // write head: write 100, position 150 and length 1000 give -50, then 950, drawn at 0.95.
        behind -= std::floor (behind / length) * length;

        const float progress = (float) voice.age / (float) std::max (voice.length, 1);
        // The squared sine of pi times progress is zero at both ends of a grain and 1 at its
        // middle.
        const float window = (float) std::sin (juce::MathConstants<double>::pi * std::clamp (progress, 0.0f, 1.0f));
        record.position = (float) (behind / length);
        record.progress = progress;
        record.level = window * window * voice.gain;
        // The ratio is held at 0.01 or more, so the pitch shown never drops below about -6.64
        // octaves.
        record.pitch = voice.ratio < 0.0 ? -1.0f : (float) std::log2 (std::max (voice.ratio, 0.01));
    }
}

} // namespace qtx
