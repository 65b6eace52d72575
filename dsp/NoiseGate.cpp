/*
 * Gates a buffer in place: a peak envelope follower drives an open/close decision with 6 dB of
 * hysteresis and a hold countdown, and the gain glides toward 0 or 1 through a one-pole step.
 * prepare must run before process so the coefficients and hold length match the sample rate.
 */
#include "dsp/NoiseGate.h"

#include "dsp/ClampFinite.h"
#include "dsp/FilterDesign.h"

#include <cmath>

namespace qtx
{

void NoiseGate::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    EnvelopeCoefficients detector, glide;
    FilterDesign::envelope (detector, sampleRate, 0.1, 20.0);
    FilterDesign::envelope (glide, sampleRate, 0.3, 35.0);
    envelopeAttack = detector.attack;
    envelopeRelease = detector.release;
    gainOpen = glide.attack;
    gainClose = glide.release;
    // 12 ms of hold, 576 samples at 48 kHz. An open gate shuts only after the envelope has stayed
    // below closeThreshold for holdSamples + 1 samples.
    holdSamples = (int32_t) (0.012 * sampleRate);
    reset();
}

void NoiseGate::reset()
{
    holdCounter = holdSamples;
    envelope = 0.0f;
    open = true;
    gain = 1.0f;
}

void NoiseGate::setThreshold (float thresholdDb)
{
    // NaN would keep the gate shut; it opens the gate instead.
    thresholdDb = clampFinite (thresholdDb, -90.0f, -20.0f);
    openThreshold = std::pow (10.0f, thresholdDb / 20.0f);
    // At -40 dB this gives 0.01 to open and about 0.0050 to close, so a level wavering between
    // them cannot chatter the gate.
    closeThreshold = std::pow (10.0f, (thresholdDb - 6.0f) / 20.0f);
}

void NoiseGate::updateOpenState()
{
    if (! open)
    {
        if (envelope >= openThreshold)
        {
            open = true;
            holdCounter = holdSamples;
        }
    }
    else if (envelope >= closeThreshold)
    {
        holdCounter = holdSamples;
    }
    else if (holdCounter < 1)
    {
        open = false;
    }
    else
    {
        --holdCounter;
    }
}

void NoiseGate::process (float* samples, int numSamples)
{
    // A disabled gate keeps running until its gain has glided back to unity, because the target is
    // 1 while disabled. After that, envelope and open state stay frozen.
    if (! enabled && gain >= 1.0f)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        const float a = std::abs (samples[i]);
        const float envelopeCoefficient = a > envelope ? envelopeAttack : envelopeRelease;
        envelope = (envelope - a) * envelopeCoefficient + a;

        updateOpenState();

        const float target = (enabled && ! open) ? 0.0f : 1.0f;
        const float gainCoefficient = target > gain ? gainOpen : gainClose;
        gain = (gain - target) * gainCoefficient + target;

        // Snapped so the gain never lingers in denormal range or a hair below unity.
        if (gain > 0.99999f)
            gain = 1.0f;
        else if (gain < 0.000001f)
            gain = 0.0f;

        samples[i] *= gain;
    }
}

} // namespace qtx
