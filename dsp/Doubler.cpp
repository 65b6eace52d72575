/*
 * Thickens a stereo signal with two voices. Each voice reads its own ring of recent input at a
 * delay swept by two summed sine LFOs, then passes the result through a shelf. prepare sizes the
 * rings and sets each voice's delays, LFO steps, phases and shelf, then resets. process writes,
 * reads and mixes each sample with equal-power weights ramped by mixRamp. write only fills the
 * rings and advances the LFOs.
 */
#include "dsp/Doubler.h"

#include "dsp/ClampFinite.h"
#include "dsp/CpuTargets.h"

#include <algorithm>
#include <cmath>

namespace qtx
{
namespace
{
    constexpr double twoPi = 6.283185307179586476925;

    struct VoiceSettings
    {
        double baseDelayMs, depthMs, rate1, rate2;
    };

    // Unequal delays and LFO rates keep the two sides from ever moving together.
    constexpr VoiceSettings voiceSettings[2] = { { 11.0, 0.9, 0.31, 0.73 },
                                                 { 17.5, 1.15, 0.27, 0.61 } };
} // namespace

float Doubler::Voice::readCubic (double delaySamples) const noexcept
{
    const RingView view { &ring, (int32_t) ring.size() };
    // writePos already holds the newest sample, so r lies delaySamples behind it; a negative r is
    // wrapped by RingView::at.
    const double r = writePos - delaySamples;
    const double i0 = std::floor (r);
    const float t = (float) (r - i0);
    const int i = (int) i0;

    const float p0 = view.at (i - 1), p1 = view.at (i), p2 = view.at (i + 1), p3 = view.at (i + 2);
    // Catmull-Rom coefficients: t = 0 returns p1 and t = 1 returns p2.
    const float k3 = 1.5f * (p1 - p2) + 0.5f * (p3 - p0);
    const float k2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
    const float k1 = 0.5f * (p2 - p0);
    return ((k3 * t + k2) * t + k1) * t + p1;
}

float Doubler::Voice::process (float x, double sampleRate) noexcept
{
    ring[(size_t) writePos] = x;

    const double lfo = 0.6 * lfo1.sine() + 0.4 * lfo2.sine();
    lfo1.advance();
    lfo2.advance();

    // At 48 kHz voice 0's delay centres on 11 ms, 528 samples behind the newest.
    const float y = shelf.process (readCubic ((baseDelayMs + depthMs * lfo) * 0.001 * sampleRate));

    if (++writePos >= (int32_t) ring.size())
        writePos = 0;

    return y;
}

void Doubler::Voice::write (const float* input, int numSamples) noexcept
{
    const auto size = (int32_t) ring.size();

    for (int i = 0; i < numSamples; ++i)
    {
        ring[(size_t) writePos] = input[i];
        if (++writePos >= size)
            writePos = 0;
    }

    // The LFOs skip the same count, so their phase matches what process would have reached over
    // these samples.
    lfo1.skip (numSamples);
    lfo2.skip (numSamples);
}

void Doubler::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // 50 ms exceeds the longest sweep (17.5 + 1.15 ms) with room for the cubic read's neighbours;
    // at 48 kHz that is 2408 samples.
    const int ringSize = 8 + (int) (0.05 * sampleRate);

    for (int i = 0; i < 2; ++i)
    {
        auto& voice = voices[i];
        voice.ring.assign ((size_t) ringSize, 0.0f);
        voice.baseDelayMs = voiceSettings[i].baseDelayMs;
        voice.depthMs = voiceSettings[i].depthMs;
        voice.lfo1.setStep (twoPi * voiceSettings[i].rate1 / sampleRate);
        voice.lfo2.setStep (twoPi * voiceSettings[i].rate2 / sampleRate);
        // Voice 0 starts both LFOs at phase 0 and voice 1 at 1.7 and 0.6, so the two sweeps start
        // out of step.
        voice.lfo1.setPhase (1.7 * i);
        voice.lfo2.setPhase (0.6 * i);
    }

    // The left voice a touch darker, the right a touch thinner, so they differ in colour as well.
    FilterDesign::highShelf (voices[0].shelf.c, sampleRate, 4500.0, 0.7, -1.5);
    FilterDesign::lowShelf (voices[1].shelf.c, sampleRate, 180.0, 0.7, -1.0);

    mixRamp.setRampTime (0.03, sampleRate);
    reset();
}

void Doubler::reset()
{
    for (auto& voice : voices)
    {
        std::fill (voice.ring.begin(), voice.ring.end(), 0.0f);
        voice.writePos = 0;
        voice.shelf.clear();
    }

    mixRamp.snap();
}

void Doubler::setParameters (bool on, float amount)
{
    // Switching off ramps the mix to 0 instead of cutting it.
    mixRamp.setTarget (on ? clampFinite (amount, 0.0f, 1.0f) : 0.0f);
}

void Doubler::write (const float* left, const float* right, int numSamples)
{
    voices[0].write (left, numSamples);
    // A null right channel feeds the left input to both voices.
    voices[1].write (right != nullptr ? right : left, numSamples);
}

[[gnu::flatten]] QTX_AVX2_CLONES void Doubler::process (float* left, float* right, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float dryLeft = left[i];
        const float dryRight = right[i];
        const float y0 = voices[0].process (dryLeft, sampleRate);
        const float y1 = voices[1].process (dryRight, sampleRate);

        const float m = mixRamp.tick();
        const float dry = 1.0f - m;
        // Equal-power: the squared weights of voice and dry always sum to one.
        const float norm = 1.0f / std::sqrt (dry * dry + m * m);
        left[i] = (m * y0 + dry * dryLeft) * norm;
        right[i] = (m * y1 + dry * dryRight) * norm;
    }

    for (auto& voice : voices)
    {
        voice.lfo1.renormalise();
        voice.lfo2.renormalise();
    }
}

} // namespace qtx
