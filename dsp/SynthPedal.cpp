// The SYNTH pedal's sound side: voices, arpeggiator, BRAAM layer and the dry/wet mix.
// The pitch tracker that feeds the voices is in SynthTracker.cpp.

#include "dsp/SynthPedal.h"

#include "dsp/KUnitMath.h"

#include <algorithm>
#include <cmath>
#include <juce_core/juce_core.h>

namespace qtx
{
namespace
{
// Arp amounts at or below this play the held voices directly; above it the arpeggio replaces them,
// and the synced rate range is measured from here.
constexpr float arpThreshold = 0.02f;

// The order matches the wave setting, clamped to 0..5; renderOscillator's default case plays
// supersaw.
enum Wave
{
    saw,
    square,
    pulse,
    triangle,
    sine,
    supersaw
};

// Synced arp rates in steps per beat, chosen by rateIndex 0..7 in advanceArpClock.
constexpr double stepsPerBeat[] = { 0.5, 1.0, 2.0, 3.0, 4.0, 6.0, 8.0, 12.0 };

struct ArpPattern
{
    int length;
    int offsets[8];
};

// Semitone offsets added to the arp note, indexed by pattern 0..12; pattern 13 draws from
// randomOffsets instead. length is how many of the eight offsets the pattern cycles through.
constexpr ArpPattern arpPatterns[] = {
    { 2, { 0, 12 } },
    { 2, { 0, -12 } },
    { 4, { 0, 7, 12, 7 } },
    { 8, { 0, 7, 12, 15, 19, 15, 12, 7 } },
    { 6, { 0, 3, 7, 12, 7, 3 } },
    { 4, { 0, 3, 7, 10 } },
    { 4, { 0, 4, 7, 11 } },
    { 4, { 0, 5, 7, 12 } },
    { 4, { 0, 7, 0, -5 } },
    { 4, { 0, 12, 24, 12 } },
    { 6, { 0, 0, 12, 0, 0, 7 } },
    { 4, { 0, 1, 0, 12 } },
    { 8, { 0, 12, 7, 15, 10, 19, 12, 24 } },
};
constexpr int randomPattern = 13;
constexpr int randomOffsets[] = { 0, 3, 7, 10, 12, 15 };

constexpr double superSawDetune[] = { 1.0, 1.0059, 0.9942, 1.0117, 0.9885 };
// Each BRAAM saw runs at braamFrequency times its ratio and is summed at the matching weight;
// ratio 0.5 is an octave down.
constexpr double braamRatios[] = { 1.0, 1.0071, 0.9932, 0.5, 1.4983 };
constexpr double braamWeights[] = { 0.5, 0.5, 0.45, 0.42, 0.16 };
constexpr int braamSubSaw = 3; // the 0.5-ratio saw, whose phase also drives the sine sub

// The per-sample one-pole factor for a time constant: 0.09 s at 48 kHz gives exp(-1 / 4320), about
// 0.99977, and target + (x - target) * factor covers about 63 % of a step in that time.
float timeCoefficient (double seconds, double sampleRate)
{
    return (float) std::exp (-1.0 / (seconds * sampleRate));
}

// A single subtraction keeps p within 0..1 as long as dt stays below 1.
void advancePhase (double& p, double dt)
{
    p += dt;
    if (p >= 1.0)
        p -= 1.0;
}

// The naive saw 2p - 1 minus the polyBLEP residual around its wrap, taken before the phase
// advances.
float polyBlepSaw (double& p, double dt)
{
    const double value = 2.0 * p - 1.0 - SynthPedal::polyBlep (p, dt);
    advancePhase (p, dt);
    return (float) value;
}

// This square sits at +1 below duty and -1 above it. The BLEP at p smooths the rise at phase 0,
// and the one at fall, which is the phase measured from duty, smooths the drop; duty 0.2 gives a
// 20 % pulse.
float polyBlepSquare (double& p, double dt, double duty)
{
    const double fall = p < duty ? p - duty + 1.0 : p - duty;
    const double value = SynthPedal::polyBlep (p, dt) + (p < duty ? 1.0 : -1.0) - SynthPedal::polyBlep (fall, dt);
    advancePhase (p, dt);
    return (float) value;
}
} // namespace

void SynthPedal::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    prepareTracker();

    voiceAttack = timeCoefficient (0.0015, sampleRate);
    releaseHuman = timeCoefficient (0.09, sampleRate);
    releaseQuentarix = timeCoefficient (0.03, sampleRate);
    glideHuman = timeCoefficient (0.008, sampleRate);
    glideQuentarix = timeCoefficient (0.0015, sampleRate);
    inputAttack = timeCoefficient (0.0015, sampleRate);
    inputRelease = timeCoefficient (0.06, sampleRate);
    braamGlide = timeCoefficient (0.06, sampleRate);
    braamAttack = timeCoefficient (0.16, sampleRate);
    braamRelease = timeCoefficient (1.9, sampleRate);

    // Each held voice gets a different drift seed so their pitches wander apart; arpVoice is not
    // reseeded here.
    for (size_t k = 0; k < voices.size(); ++k)
        voices[k].drift.state = 20823u + 977u * (uint32_t) k;

    for (auto* voice : { &voices[0], &voices[1], &voices[2], &voices[3], &voices[4], &voices[5], &arpVoice })
    {
        voice->drift.prepare (sampleRate);
        voice->drift.setRate (0.7);
    }

    // The coefficient of the 15 Hz DC-blocking high-pass in synthChain.
    FilterDesign::onePoleCoefficient (lowCut, sampleRate, 15.0);
    onRamp.setRampTime (0.02, sampleRate);
    for (auto* ramp : { &arpRamp, &braamRamp, &mixRamp })
        ramp->setRampTime (0.03, sampleRate);
    FilterDesign::peaking (braamPeak.c, sampleRate, 90.0, 0.8, 1.5);
    reset();
}

void SynthPedal::resetVoice (Voice& voice)
{
    voice.active = false;
    voice.releasing = false;
    voice.envelope = voice.level = voice.triangle = 0.0f;
    voice.phases = {};
    voice.drift.restart();
}

void SynthPedal::reset()
{
    resetTracker();

    for (auto& voice : voices)
        resetVoice (voice);
    resetVoice (arpVoice);

    arpAmplitude = 0.0f;
    inputEnvelope = 0.0f;
    synthFilter.clear();
    lowCutPreviousInput = lowCutOutput = 0.0;
    stepPhase = 0.0;
    stepCounter = 0;
    stepOffset = 0;
    stepFlash = 0.0f;
    gate = 1.0f;
    braamPhases = {};
    braamFilter.clear();
    braamPeak.clear();
    braamRoot = 0.0;
    braamEnvelope = 0.0f;
    // Zero makes the filters redesign on the first processed sample.
    filterCountdown = 0;

    for (auto* ramp : { &onRamp, &arpRamp, &braamRamp, &mixRamp })
        ramp->snap();
}

void SynthPedal::setParameters (const SynthSettings& settings)
{
    onRamp.setTarget (settings.on ? 1.0f : 0.0f);
    wave = std::clamp (settings.wave, 0, 5);
    octave = std::clamp (settings.octave, -2, 2);
    mode = settings.mode;
    pattern = std::clamp (settings.pattern, 0, 13);
    sync = settings.sync;
    arpRamp.setTarget (settings.arp);
    braamRamp.setTarget (settings.braam);
    mixRamp.setTarget (settings.mix);
}

void SynthPedal::process (float* samples, int numSamples)
{
    // Off: the tracker and voices stay frozen until the pedal comes back.
    if (! onRamp.isActive())
        return;

    // Mode 1 uses the shorter release and glide, no pitch drift and the harder filter and drive
    // settings.
    const bool quentarix = mode == 1;
    const double octaveFactor = std::exp2 (octave);
    const float release = quentarix ? releaseQuentarix : releaseHuman;
    const float glide = quentarix ? glideQuentarix : glideHuman;
    float peakWet = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        const float on = onRamp.tick();
        const float arp = arpRamp.tick();
        const float braam = braamRamp.tick();
        const float mix = mixRamp.tick();

        analyse (x);

        const float ax = std::abs (x);
        // An envelope follower with a 1.5 ms attack and a 60 ms release; BRAAM's level follows it.
        inputEnvelope = ax + (inputEnvelope - ax) * (ax > inputEnvelope ? inputAttack : inputRelease);

        const bool arpeggiate = arp > arpThreshold;
        double lowestFrequency = 0.0;
        float envelopeSum = 0.0f;
        // While arpeggiating, the voices still run their envelopes, only not their oscillators, so
        // lowestFrequency and envelopeSum stay current for BRAAM, the filter and the arp
        // amplitude.
        float synth = playVoices (octaveFactor, release, glide, ! arpeggiate, lowestFrequency, envelopeSum);

        if (arpeggiate)
        {
            advanceArpClock (arp);
            synth = playArpeggio (octaveFactor, glide);
        }

        stepFlash *= 0.9995f;

        // The filters are redesigned once every 16 samples from that sample's envelope sum and
        // braam amount.
        if (--filterCountdown < 1)
        {
            filterCountdown = 16;
            redesignFilters (envelopeSum, braam);
        }

        const float wet = synthChain (synth) + braamLayer (braam, lowestFrequency);
        peakWet = std::max (peakWet, std::abs (wet));

        // At on 0 this is exactly x. At on 1 and mix 0.5 it is 0.55 × wet + 0.5 × dry.
        float out = (wet * mix * 1.1f + (1.0f - mix) * x) * on + (1.0f - on) * x;
        // A non-finite sample is replaced by silence and the whole pedal is reset, so the NaN
        // cannot stay in any state.
        if (! std::isfinite (out))
        {
            out = 0.0f;
            reset();
        }

        samples[i] = out;
    }

    // Relaxed stores: readers get only the latest block's meter (three times the peak, capped at
    // 1) and flash values.
    synthLevel.store (std::clamp (3.0f * peakWet, 0.0f, 1.0f), std::memory_order_relaxed);
    stepFlashCopy.store (stepFlash, std::memory_order_relaxed);
}

float SynthPedal::driftFactor (Voice& voice)
{
    // Mode 1 plays without drift; otherwise the pitch moves by 0.4 % per unit of the drift glide's
    // output.
    return mode == 1 ? 1.0f : 1.0f + 0.004f * voice.drift.next();
}

float SynthPedal::playVoices (double octaveFactor, float release, float glide, bool play, double& lowestFrequency,
                              float& envelopeSum)
{
    float sum = 0.0f;

    for (auto& voice : voices)
    {
        if (! voice.active)
            continue;

        // The envelope rises toward level with the 1.5 ms attack and falls with the chosen
        // release.
        voice.envelope = voice.level + (voice.envelope - voice.level) * (voice.level > voice.envelope ? voiceAttack : release);
        voice.glidedFrequency = voice.frequency + (voice.glidedFrequency - voice.frequency) * glide;

        // Only voices marked tracked that are not releasing set the lowest frequency, so fading
        // notes no longer steer BRAAM.
        if (voice.tracked && ! voice.releasing && (lowestFrequency <= 0.0 || voice.frequency < lowestFrequency))
            lowestFrequency = voice.frequency;

        envelopeSum += voice.envelope;

        if (play)
        {
            const double increment = voice.glidedFrequency * octaveFactor * driftFactor (voice) / sampleRate;
            sum += renderOscillator (voice, increment) * voice.envelope;
        }

        // A releasing voice is freed once its envelope falls below 0.0001, about -80 dB.
        if (voice.releasing && voice.envelope < 0.0001f)
        {
            voice.active = false;
            voice.envelope = 0.0f;
        }
    }

    return sum;
}

void SynthPedal::advanceArpClock (float arp)
{
    bool newStep = false;

    if (sync)
    {
        // Arp 0.5 gives (0.48 / 0.98) × 8 ≈ 3.9, which is index 3, so three steps per beat.
        const int rateIndex = std::clamp ((int) ((arp - arpThreshold) / 0.98f * 8.0f), 0, 7);
        beatPhase += bpm / (sampleRate * 60.0);
        const double position = beatPhase * stepsPerBeat[rateIndex];
        const double whole = std::floor (position);
        stepPhase = position - whole;

        // The step number comes from the beat position, so a rate change jumps straight to the
        // step at that position.
        if ((int64_t) whole != lastStep)
        {
            lastStep = (int64_t) whole;
            // Masked to 30 bits so the step count stays a non-negative int.
            stepCounter = (int) (lastStep & 0x3fffffff);
            newStep = true;
        }
    }
    else
    {
        // The free-running rate goes from 2 steps per second at arp 0 to 18 at arp 1; arp 0.5
        // gives 6.
        stepPhase += (2.0 + 16.0 * arp * arp) / sampleRate;

        if (stepPhase >= 1.0)
        {
            stepPhase -= 1.0;
            stepCounter = (stepCounter + 1) & 0x3fffffff;
            newStep = true;
        }
    }

    if (newStep)
        startArpStep();
}

void SynthPedal::startArpStep()
{
    stepFlash = 1.0f;

    std::array<float, numVoices> held {};
    const int count = activeVoiceFrequencies (held.data());
    if (count == 0)
        return;

    // Insertion sort: at most six notes (std::sort trips a false -Warray-bounds here).
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && held[(size_t) j] < held[(size_t) j - 1]; --j)
            std::swap (held[(size_t) j], held[(size_t) j - 1]);
    const int s = stepCounter;
    // The sorted notes are stepped in order: with three notes, steps 0..5 play notes 0, 1, 2, 0,
    // 1, 2.
    arpNote = held[(size_t) (s % count)];

    // With several notes the pattern moves on once per pass over them.
    const int cycle = std::max (0, count == 1 ? s : s / count);

    if (pattern == randomPattern)
    {
        // A linear congruential step; its upper bits, taken mod 6, pick the offset.
        random = random * 1664525u + 1013904223u;
        stepOffset = randomOffsets[(random >> 16) % 6];
    }
    else
    {
        const auto& p = arpPatterns[pattern];
        // With three notes and { 0, 7, 12, 7 }, steps 0..2 take offset 0 and steps 3..5 take 7.
        stepOffset = p.offsets[cycle % p.length];
    }
}

float SynthPedal::playArpeggio (double octaveFactor, float glide)
{
    // The gate stays at 1 for most of the step and falls to 0.35 over the last eighth: at
    // stepPhase 0.95 it is 0.4 × 0.65 + 0.35 = 0.61.
    gate = std::min (1.0f, 8.0f * (float) (1.0 - stepPhase)) * 0.65f + 0.35f;

    arpAmplitude = 0.0f;
    // The arp note follows the loudest held voice's envelope, so it fades as the playing fades.
    for (const auto& voice : voices)
        if (voice.active)
            arpAmplitude = std::max (arpAmplitude, voice.envelope);

    const double target = std::exp2 (stepOffset / 12.0) * arpNote * octaveFactor;
    arpVoice.glidedFrequency = target + (arpVoice.glidedFrequency - target) * glide;
    const double increment = arpVoice.glidedFrequency * driftFactor (arpVoice) / sampleRate;
    return renderOscillator (arpVoice, increment) * arpAmplitude * gate;
}

void SynthPedal::redesignFilters (float envelopeSum, float braam)
{
    // The cutoff rises with the summed envelopes, capped at 1: from 70 × 2^4.6 ≈ 1697 Hz when
    // silent to 70 × 2^6.8 ≈ 7800 Hz at full level, and never above 0.45 fs.
    const double synthCutoff = 70.0 * std::exp2 (4.6 + 2.2 * std::min (envelopeSum, 1.0f));
    FilterDesign::svf (synthFilter.coefficients, sampleRate, std::min (0.45 * sampleRate, synthCutoff), mode == 1 ? 3.2 : 0.9);

    // At full envelope and braam, 55 × 2^5 = 1760 Hz; with both at 0, 55 × 2^0.21 ≈ 64 Hz.
    const double braamCutoff = 55.0 * std::exp2 ((4.4 * braamEnvelope + 0.6) * (0.65 * braam + 0.35));
    FilterDesign::svf (braamFilter.coefficients, sampleRate, std::min (0.45 * sampleRate, braamCutoff), 1.6);
}

float SynthPedal::synthChain (float v)
{
    synthFilter.tick (v * 0.55f);

    const double in = synthFilter.low;
    // A one-pole high-pass, y = a (y + x - xPrevious), that removes DC from the filtered synth.
    lowCutOutput = lowCut * (lowCutOutput + in - lowCutPreviousInput);
    lowCutPreviousInput = in;
    const float y = (float) lowCutOutput * 0.9f;

    return mode == 1 ? softSaturate (1.6f * y) * 0.75f : softSaturate (1.1f * y) * 0.95f;
}

double SynthPedal::braamPitch (double root)
{
    // The root is rounded to the nearest equal-tempered note, dropped an octave, then folded into
    // 41..110 Hz: a 330 Hz root gives about 164.8 Hz, then 82.4 Hz.
    double f = 440.0 * std::exp2 (std::round (12.0 * std::log2 (root / 440.0)) / 12.0) * 0.5;

    while (f > 110.0)
        f *= 0.5;
    while (f < 41.0)
        f *= 2.0;

    return f;
}

float SynthPedal::braamLayer (float braam, double lowestFrequency)
{
    // braamRoot keeps the last lowest note, so BRAAM keeps that pitch after the notes release.
    if (lowestFrequency > 0.0)
        braamRoot = lowestFrequency;

    if (braam <= 0.002f || braamRoot <= 0.0)
    {
        // While off, the envelope only decays, so switching back on starts from its current level.
        braamEnvelope *= braamRelease;
        return 0.0f;
    }

    // The level follows the input envelope, tripled and capped at 1, with a 160 ms attack and a
    // 1.9 s release.
    const float target = std::min (3.0f * inputEnvelope, 1.0f);
    braamEnvelope = target + (braamEnvelope - target) * (target > braamEnvelope ? braamAttack : braamRelease);

    const double f = braamPitch (braamRoot);
    braamFrequency = f + (braamFrequency - f) * braamGlide;

    float cluster = 0.0f;
    for (size_t j = 0; j < braamPhases.size(); ++j)
        cluster += (float) braamWeights[j] * polyBlepSaw (braamPhases[j], braamFrequency * braamRatios[j] / sampleRate);

    braamFilter.tick (cluster * braamEnvelope);
    const float shaped = braamPeak.process (braamFilter.low);
    const float driven = softSaturate ((1.6f * braam + 1.4f) * shaped) * 0.55f;
    // The sub reads the phase of the 0.5-ratio saw, so the sine sits an octave below
    // braamFrequency, locked to that saw.
    const float sub = (float) std::sin (2.0 * juce::MathConstants<double>::pi * braamPhases[braamSubSaw]) * 0.35f * braamEnvelope;
    return (sub + driven) * braam * 0.75f;
}

float SynthPedal::renderOscillator (Voice& voice, double increment)
{
    // dt is clamped to 1e-6..0.45 so the BLEP regions stay inside one period and advancePhase's
    // single wrap holds.
    const double dt = std::clamp (increment, 1.0e-6, 0.45);
    double& p = voice.phases[0];

    switch (wave)
    {
        case saw:
            return polyBlepSaw (p, dt);

        case square:
            return polyBlepSquare (p, dt, 0.5) * 0.8f;

        case pulse:
            return polyBlepSquare (p, dt, 0.2) * 0.9f;

        case triangle:
        {
            // A leaky integral of the band-limited square; the leak keeps DC from building up.
            const float sq = polyBlepSquare (p, dt, 0.5);
            // A gain of 4 dt turns the ±1 square into a ±1 triangle, since half a period of 1 / (2
            // dt) samples ramps it by 2; the 0.5 dt leak drains DC.
            voice.triangle = sq * 4.0f * (float) dt + (1.0f - 0.5f * (float) dt) * voice.triangle;
            return voice.triangle * 1.45f;
        }

        case sine:
        {
            const double value = (std::sin (2.0 * juce::MathConstants<double>::pi * p) + 0.18 * std::sin (4.0 * juce::MathConstants<double>::pi * p)) * 1.35;
            advancePhase (p, dt);
            return (float) value;
        }

        default:
        {
            float sum = 0.0f;
            for (size_t j = 0; j < voice.phases.size(); ++j)
                sum += polyBlepSaw (voice.phases[j], dt * superSawDetune[j]);
            return sum * 0.36f;
        }
    }
}

float SynthPedal::polyBlep (double t, double dt)
{
    // The residual spans one sample on each side of the wrap: just after it, x runs 0..1 and the
    // value goes from -1 to 0; just before it, from 0 to 1.
    if (t < dt)
    {
        const double x = t / dt;
        return (float) (2.0 * x - x * x - 1.0);
    }

    if (t > 1.0 - dt)
    {
        const double x = (t - 1.0) / dt;
        return (float) (x * x + 2.0 * x + 1.0);
    }

    return 0.0f;
}

} // namespace qtx
