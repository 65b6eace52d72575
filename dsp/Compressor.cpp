/*
 * Compresses a mono buffer in place. A level follower tracks each sample's level, and a soft-knee
 * curve, whose threshold and ratio follow the amount k, gives the wanted gain. The applied gain
 * glides toward that value before make-up is added. prepare must run first to derive every
 * smoothing coefficient and ramp time from the sample rate. process ticks the amount and enable
 * ramps per sample and publishes the buffer's peak reduction.
 */
#include "dsp/Compressor.h"

#include "dsp/ClampFinite.h"
#include "dsp/FilterDesign.h"

#include <algorithm>
#include <cmath>

namespace qtx
{

float Compressor::gainComputer (float levelDb, float k) noexcept
{
    const float threshold = thresholdForAmount (k);
    const float ratio = ratioForAmount (k);
    const float overshoot = levelDb - threshold;

    if (overshoot <= -4.0f)
        return levelDb;

    // Above the knee the slope is 1/ratio: at k = 1 (threshold -40, ratio 8), -24 dB in gives -38
    // dB out.
    if (overshoot >= 4.0f)
        return threshold + overshoot / ratio;

    // Inside the 8 dB knee a quadratic joins the two slopes; at overshoot +4 it equals threshold +
    // 4/ratio, so the curve stays continuous.
    const float intoKnee = overshoot + 4.0f;
    return levelDb + (1.0f / ratio - 1.0f) * intoKnee * intoKnee / 16.0f;
}

// At k = 0 a -14 dB level sits 4 dB under the -10 dB threshold, exactly at the knee's lower edge,
// so the make-up there is 0.
float Compressor::makeupGain (float k) noexcept
{
    // 80 % of what a typical -14 dB guitar level loses, plus a little extra as the knob goes up.
    return (-14.0f - gainComputer (-14.0f, k)) * 0.8f + 2.0f * k;
}

void Compressor::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    EnvelopeCoefficients detector, gainGlide;
    FilterDesign::envelope (detector, sampleRate, 0.8, 60.0);
    FilterDesign::envelope (gainGlide, sampleRate, 4.0, 140.0);
    detectorAttack = detector.attack;
    detectorRelease = detector.release;
    gainAttack = gainGlide.attack;
    gainRelease = gainGlide.release;
    enableRamp.setRampTime (0.02, sampleRate);
    amountRamp.setRampTime (0.05, sampleRate);
    reset();
}

void Compressor::reset()
{
    enableRamp.snap();
    amountRamp.snap();
    envelope = 0.0f;
    gainDb = 0.0f;
    gainReductionDb.exchange (0.0f);
}

void Compressor::setParameters (bool on, float amount)
{
    amountRamp.setTarget (clampFinite (amount, 0.0f, 1.0f));
    enableRamp.setTarget (on ? 1.0f : 0.0f);
}

void Compressor::process (float* samples, int numSamples)
{
    if (! enableRamp.isActive())
    {
        // "Not exactly 0" on purpose: a NaN left in the state is cleared too.
        if (! (gainDb == 0.0f))
            reset();

        return;
    }

    float peakReduction = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const float k = amountRamp.tick();
        const float a = std::abs (samples[i]);
        envelope = (envelope - a) * (a > envelope ? detectorAttack : detectorRelease) + a;

        // The -120 dB floor keeps log10 away from zero.
        const float level = envelope > 0.0f ? std::max (20.0f * std::log10 (envelope), -120.0f) : -120.0f;
        const float target = gainComputer (level, k) - level;
        gainDb = (gainDb - target) * (gainDb > target ? gainAttack : gainRelease) + target;

        const float total = gainDb + makeupGain (k);
        const float g = total > -100.0f ? std::pow (10.0f, total / 20.0f) : 0.0f;

        const float m = enableRamp.tick();
        samples[i] += m * (g * samples[i] - samples[i]);
        peakReduction = std::max (peakReduction, -gainDb * m);
    }

    gainReductionDb.store (peakReduction);

    if (! enableRamp.isActive())
        reset();
}

} // namespace qtx
