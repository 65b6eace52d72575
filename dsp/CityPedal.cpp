/*
 * Adds a filter-and-noise effect to a mono buffer in place. prepare turns the sample rate into
 * smoothing, filter and oscillator coefficients and then resets. setParameters only sets the
 * targets of parameter ramps, and process advances those ramps one step per sample. For each
 * sample, process follows the input's level and adds hum or rain noise plus a filtered echo of its
 * own earlier output. It recomputes the cutoff every 16 samples, runs the ladder (NIGHT) and
 * state-variable (RAIN) paths crossfaded by the rain ramp, removes DC and mixes with the dry
 * signal. After each block it publishes three display values through relaxed atomics.
 */
#include "dsp/CityPedal.h"

#include "dsp/ClampFinite.h"
#include "dsp/KUnitMath.h"

#include <algorithm>
#include <cmath>
#include <juce_core/juce_core.h>

namespace qtx
{
namespace
{
constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;
constexpr float humThreshold = 0.0005f;

// Per-sample decay factor for a time constant given in seconds. For example, 0.002 s at 48 kHz
// gives exp(-1/96) ≈ 0.9896, so a follower moves about 1 % of the way to its target each sample.
float timeCoefficient (double seconds, double sampleRate)
{
    return (float) std::exp (-1.0 / (seconds * sampleRate));
}

// Returns, through a local, the coefficient that FilterDesign::onePoleCoefficient writes into its
// first argument.
double onePole (double fs, double f)
{
    double a = 0.0;
    FilterDesign::onePoleCoefficient (a, fs, f);
    return a;
}

} // namespace

void CityPedal::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    fastAttack = timeCoefficient (0.002, sampleRate);
    fastRelease = timeCoefficient (0.17, sampleRate);
    slowAttack = timeCoefficient (0.45, sampleRate);
    slowRelease = timeCoefficient (4.2, sampleRate);

    FilterDesign::highShelf (shelf.c, sampleRate, 3000.0, 0.7071, 5.0);
    // Phase steps in radians per sample: a 50 Hz mains tone, and a 7830 Hz whine used in the rain
    // noise.
    humOscillator.setStep (twoPi * 50.0 / sampleRate);
    whineOscillator.setStep (twoPi * 7830.0 / sampleRate);
    crackleDecay = timeCoefficient (0.0018, sampleRate);
    hissHighPass = onePole (sampleRate, 2600.0);
    hissLowPass = onePole (sampleRate, 11000.0);
    // Rings at 100 Hz, the fundamental of the full-wave rectified 50 Hz buzz.
    FilterDesign::svf (humResonator.coefficients, sampleRate, 100.0, 9.0);

    // Leaves room for the longest echo read, 0.29 s at rain 0, plus a margin; at 48 kHz this is
    // 19216 samples.
    memoryLine.prepare (16 + (int) (0.4 * sampleRate));
    echoHighPass = onePole (sampleRate, 160.0);
    echoLowPass = onePole (sampleRate, 4500.0);
    dcHighPass = onePole (sampleRate, 14.0);

    for (auto* ramp : { &cutoffRamp, &resonanceRamp, &sweepRamp, &humRamp, &memoryRamp, &mixRamp, &gainRamp, &rainRamp })
        ramp->setRampTime (0.03, sampleRate);
    onRamp.setRampTime (0.02, sampleRate);

    // Clears the filter, echo and envelope states built up at the old rate.
    reset();
}

void CityPedal::reset()
{
    // The noise seed, sweep phase, sweep lamp and resonance hold are not cleared here, so the
    // noise and the sweep carry on across resets.
    fastEnvelope = slowEnvelope = 0.0f;
    e1 = e2 = 0.0f;
    ladderStates = {};
    feedback = 0.0;
    humOscillator.setPhase (0.0);
    whineOscillator.setPhase (0.0);
    crackle = 0.0f;
    hissPreviousInput = hissHighOutput = hissLowOutput = 0.0;
    rain.clear();
    humResonator.clear();
    shelf.clear();
    memoryLine.clear();
    echoPreviousInput = echoHighOutput = echoLowOutput = 0.0;
    lastOutput = 0.0f;
    dcPreviousInput = dcOutput = 0.0;
    // Zero makes the first processed sample recompute the cutoff, because the decrement in process
    // drops the count below 1.
    filterCountdown = 0;

    for (auto* ramp : { &onRamp, &cutoffRamp, &resonanceRamp, &sweepRamp, &humRamp, &memoryRamp, &mixRamp, &gainRamp,
                        &rainRamp })
        ramp->snap();
}

void CityPedal::setParameters (const CitySettings& settings)
{
    // A NaN from the host becomes 0 instead of reaching a ramp.
    const auto unit = [] (float v) { return clampFinite (v, 0.0f, 1.0f); };
    onRamp.setTarget (settings.on ? 1.0f : 0.0f);
    cutoffRamp.setTarget (unit (settings.cutoff));
    resonanceRamp.setTarget (unit (settings.resonance));
    sweepRamp.setTarget (unit (settings.sweep));
    humRamp.setTarget (unit (settings.hum));
    memoryRamp.setTarget (unit (settings.memory));
    mixRamp.setTarget (unit (settings.mix));
    // Converts decibels to linear gain after clamping to -24..+12 dB; for example, -6 dB gives
    // about 0.501.
    gainRamp.setTarget (std::pow (10.0f, clampFinite (settings.outputDb, -24.0f, 12.0f) * 0.05f));
    rainRamp.setTarget (settings.rain ? 1.0f : 0.0f);
}

CityPedal::Controls CityPedal::tickControls()
{
    return { onRamp.tick(), cutoffRamp.tick(), resonanceRamp.tick(), sweepRamp.tick(), humRamp.tick(),
             memoryRamp.tick(), mixRamp.tick(), gainRamp.tick(), rainRamp.tick() };
}

void CityPedal::process (float* samples, int numSamples)
{
    // While the on ramp is inactive, the block passes through untouched and no state advances.
    if (! onRamp.isActive())
        return;

    float peakAmbience = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        // Every ramp steps once per sample, so a parameter change glides over the ramp time set in
        // prepare.
        const auto c = tickControls();

        followEnvelopes (x);
        // Below the threshold, the ambience generators, including the hum oscillator, the 100 Hz
        // resonator and the noise, do not advance at all.
        const float hum = c.hum > humThreshold ? ambience (x, c.hum, c.rain) : 0.0f;
        peakAmbience = std::max (peakAmbience, std::abs (hum));

        const float echo = memoryEcho (c.rain);
        // The echo reads the pedal's earlier output from memoryLine, so it forms a feedback loop
        // through the filters. Its send shrinks as resonance rises: rain 0 and resonance 0.5 give
        // 0.45 / 1.8 = 0.25 times memory.
        const float v = echo * c.memory * (0.45f - 0.15f * c.rain) / (1.0f + 1.6f * c.resonance) + hum + x;

        // The cutoff and filter coefficients are recomputed every 16 samples rather than every
        // sample; updateCutoff scales its phase step by 16 to match.
        if (--filterCountdown < 1)
        {
            filterCountdown = 16;
            updateCutoff (c);
        }

        // Each branch sleeps while the mode ramp rests on the other side.
        const float nightOut = c.rain < 0.999f ? night (v, c.resonance) : 0.0f;
        const float rainOut = c.rain > 0.001f ? rainFilter (v) : 0.0f;
        const double y = (1.0f - c.rain) * nightOut + c.rain * rainOut;

        // A one-pole high-pass at 14 Hz removes DC before the result is both mixed to the output
        // and written to the echo line.
        dcOutput = dcHighPass * (dcOutput + y - dcPreviousInput);
        dcPreviousInput = y;
        lastOutput = (float) dcOutput;
        memoryLine.write (lastOutput);

        // Mixes wet and dry by mix, applies the output gain, then crossfades against the untouched
        // input by the on ramp, so switching fades between processed and dry.
        float out = (lastOutput * c.mix + (1.0f - c.mix) * x) * c.gain * c.on + (1.0f - c.on) * x;
        // A non-finite sample is silenced and all state is cleared, so one NaN cannot keep
        // circulating through the ladder feedback or the echo.
        if (! std::isfinite (out))
        {
            out = 0.0f;
            reset();
        }

        samples[i] = out;
    }

    humOscillator.renormalise();
    whineOscillator.renormalise();

    constexpr auto relaxed = std::memory_order_relaxed;
    // Shows the cutoff as octaves above 60 Hz over the 8.2-octave span; for example, about 1029 Hz
    // (60·2^4.1) shows as 0.5.
    cutoffDisplay.store (std::clamp ((float) std::log2 (lastCutoff / 60.0) / 8.2f, 0.0f, 1.0f), relaxed);
    sweepLamp.store (std::clamp (std::max (0.4f * e1, sweepValue), 0.0f, 1.0f), relaxed);
    // An ambience peak of 0.04 already fills this meter.
    humLevel.store (std::clamp (25.0f * peakAmbience, 0.0f, 1.0f), relaxed);

    // Switching off ends in silence, so the next switch-on starts with an empty echo and settled filters.
    if (! onRamp.isActive())
        reset();
}

void CityPedal::followEnvelopes (float x)
{
    const float ax = std::abs (x);
    // A peak follower: it uses the 2 ms attack while the input rises above it and the 170 ms
    // release otherwise.
    fastEnvelope = ax + (fastEnvelope - ax) * (ax > fastEnvelope ? fastAttack : fastRelease);
    e1 = std::min (3.5f * fastEnvelope, 1.5f);
    // The slow envelope follows e1 (the fast envelope scaled and capped at 1.5) with a 0.45 s
    // attack and a 4.2 s release; e2 caps 1.6 times it at 1.
    slowEnvelope = e1 + (slowEnvelope - e1) * (e1 > slowEnvelope ? slowAttack : slowRelease);
    e2 = std::min (1.6f * slowEnvelope, 1.0f);
}

float CityPedal::nextUniform()
{
    // Xorshift with shifts 13, 17 and 5; the top 24 bits, scaled by 2^-24, give a value in [0, 1).
    noiseState ^= noiseState << 13;
    noiseState ^= noiseState >> 17;
    noiseState ^= noiseState << 5;
    return (float) (noiseState >> 8) * (1.0f / 16777216.0f);
}

float CityPedal::ambience (float x, float hum, float rainAmount)
{
    humOscillator.advance();
    const auto s = (float) humOscillator.sine();
    const float buzz = (std::abs (s) - 0.6366f) * 1.6f; // rectified 50 Hz without its mean
    // Grows with the square of hum and rises with playing from a floor of 0.22; at hum 1 it spans
    // 0.0154 with no playing to 0.07 with loud playing.
    const float amount = hum * hum * 0.07f * (0.78f * std::min (0.6f * e2 + e1, 1.0f) + 0.22f);

    // The guitar itself rings the 100 Hz resonator, so the hum swells with the playing.
    humResonator.tick (0.6f * x + 0.05f * buzz);

    // Starts a crackle with a chance of (40/fs)(e1 + 0.4) per sample, which is about 16 per second
    // in silence and 76 per second at e1 = 1.5.
    if ((40.0f / (float) sampleRate) * (e1 + 0.4f) > nextUniform())
    {
        const float p = nextUniform();
        const float q = nextUniform();
        // Gives the crackle a random sign and a magnitude of 0.5..1; it then decays with a 1.8 ms
        // time constant.
        crackle = (2.0f * q - 1.0f) * (0.5f * p + 0.5f);
    }
    crackle *= crackleDecay;

    whineOscillator.advance();

    const double w = 2.0 * nextUniform() - 1.0;
    // White noise in [-1, 1), band-limited by a 2600 Hz high-pass and an 11 kHz low-pass.
    hissHighOutput = hissHighPass * (hissHighOutput + w - hissPreviousInput);
    hissPreviousInput = w;
    hissLowOutput = hissHighOutput + (hissLowOutput - hissHighOutput) * hissLowPass;
    const auto hiss = (float) hissLowOutput;

    const float rainNoise = (0.06f * (float) whineOscillator.sine() + 0.9f * hiss + 1.4f * crackle) * rainAmount * 1.3f;
    // Rain noise and mains hum are crossfaded by the rain ramp, just as the two filter paths are.
    const float mains = (0.45f * buzz + 0.55f * s + 2.2f * humResonator.band) * (1.0f - rainAmount);
    return (rainNoise + mains) * amount;
}

float CityPedal::memoryEcho (float rainAmount)
{
    // Uses a 290 ms delay in NIGHT and 170 ms in RAIN; at 48 kHz these are 13920 and 8160 samples.
    const double echo = memoryLine.readLinear ((0.29 - 0.12 * rainAmount) * sampleRate);
    // Band-limits the echo to roughly 160 Hz–4.5 kHz before it is saturated.
    echoHighOutput = echoHighPass * (echoHighOutput + echo - echoPreviousInput);
    echoPreviousInput = echo;
    echoLowOutput = echoHighOutput + (echoLowOutput - echoHighOutput) * echoLowPass;
    return softSaturate (1.5f * (float) echoLowOutput) / 1.5f;
}

void CityPedal::updateCutoff (const Controls& c)
{
    float lfo = 0.0f;

    if (c.sweep > 0.01f)
    {
        // Phase step in cycles: the rate is 0.07·2^(6·sweep) Hz, multiplied by the 16 samples per
        // call. Sweep 0.5 gives 0.56 Hz and sweep 1 gives 4.48 Hz.
        sweepPhase += 0.07 * std::exp2 (6.0 * c.sweep) * 16.0 / sampleRate;
        while (sweepPhase >= 1.0)
            sweepPhase -= 1.0;

        // Skewed: rises for 60 % of the cycle, falls for 40 %.
        const double q = sweepPhase < 0.6 ? sweepPhase / 1.2 : (sweepPhase - 0.6) / 0.8 + 0.5;
        // q runs 0..0.5 over the first 60 % of the phase and 0.5..1 over the rest, so the raised
        // cosine climbs from 0 to 1 and falls back.
        sweepValue = (float) (0.5 - 0.5 * std::cos (twoPi * q));
        lfo = sweepValue;
    }
    else
    {
        // With the sweep off, only the lamp value is left, and it decays by 0.9 per update (every
        // 16 samples); the cutoff no longer uses it.
        sweepValue *= 0.9f;
    }

    // Cutoff as octaves above 60 Hz. Cutoff 0.45 with sweep, memory and envelope at 0 gives 3.69
    // octaves, about 774 Hz; the slow envelope opens it by up to 2 octaves times memory.
    const double octaves = (3.5 * std::sqrt (c.sweep) + 1.5) * lfo + 8.2 * c.cutoff - 0.8 * c.sweep
                         + 2.0 * e2 * c.memory;
    const double fc = std::clamp (60.0 * std::exp2 (octaves), 30.0, 0.45 * sampleRate);
    lastCutoff = fc;

    // Prewarped bilinear gain, capped at 0.42 fs to stay clear of tan's pole at fs/2; g/(1+g) is
    // the gain each trapezoidal ladder stage uses.
    const double g = std::tan (juce::MathConstants<double>::pi * std::min (fc, 0.42 * sampleRate) / sampleRate);
    ladderG = g / (1.0 + g);

    // The RAIN filter's q is 0.6 at resonance 0 and 9.1 at resonance 1, and its centre sits at
    // 1.15 times the ladder cutoff.
    const double q = std::max (8.5 * std::pow ((double) c.resonance, 1.4) + 0.6, 0.05);
    FilterDesign::svf (rain.coefficients, sampleRate, 1.15 * fc, q);
}

float CityPedal::night (float v, float resonance)
{
    const float level = std::abs (lastOutput);
    // The level hold jumps up at once and falls toward the level by 0.0005 per sample, a time
    // constant of about 42 ms at 48 kHz.
    resonanceHold = level > resonanceHold ? level : resonanceHold + (level - resonanceHold) * 0.0005f;

    // Loud playing tames the resonance, so the filter sings on quiet notes without screaming on loud ones.
    const double k = 3.0 * std::pow ((double) resonance, 1.25) / (1.0 + 1.5 * resonanceHold);
    // The feedback is the ladder output from the previous sample. At full resonance, k is 3 in
    // silence and 1.2 when the hold is 1.
    double in = softSaturate ((float) (0.9 * v - k * feedback));

    for (auto& s : ladderStates)
    {
        // Each stage is a trapezoidal one-pole low-pass; s keeps the stage's integrator state for
        // the next sample.
        const double t = (in - s) * ladderG;
        const double out = t + s;
        s = out + t;
        in = out;
    }

    feedback = in;
    // Raises the output with k to offset the passband drop that the resonance feedback causes.
    return (float) ((1.0 + 0.3 * k) * feedback * 1.05);
}

float CityPedal::rainFilter (float v)
{
    // Saturates the input at 1.2 times its level and scales it back, then blends the high, band
    // and low outputs and passes them through the 3 kHz shelf set in prepare.
    rain.tick (softSaturate (1.2f * v) / 1.2f);
    const float blend = 0.45f * rain.high + 0.75f * rain.band + 0.25f * rain.low;
    return shelf.process (blend) * 1.25f;
}

} // namespace qtx
