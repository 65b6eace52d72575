/*
 * Runs a low shelf, ten peaking bands and a high shelf in series on each channel. setParameters
 * clamps the gains and sets ramp targets. process advances those ramps in steps of refreshInterval
 * samples and redesigns only the sections whose gain moved. While the enable ramp is below full or
 * still moving, process crossfades against a dry copy of the input. prepare must come first: it
 * sets ramp times and allocates the dry buffers, whose size caps the samples one call processes.
 * magnitudeDb evaluates the same designs from raw gains.
 */
#include "dsp/GraphicEq.h"

#include "dsp/ClampFinite.h"

#include <algorithm>
#include <cmath>
#include <juce_core/juce_core.h>

namespace qtx
{
namespace
{
    // The marker is above any clamped gain, so after reset every section differs from its designed
    // gain and is redesigned.
    constexpr float redesignMarker = 1.0e9f;
    constexpr double bandQ = 1.41;
    constexpr double shelfQ = 0.62;
    constexpr double lowShelfFrequency = 90.0;
    constexpr double highShelfFrequency = 6500.0;
} // namespace

void GraphicEq::designSection (BiquadCoefficients& c, int gainIndex, double gainDb, double fs)
{
    if (gainIndex == lowShelfIndex)
        FilterDesign::lowShelf (c, fs, lowShelfFrequency, shelfQ, gainDb);
    else if (gainIndex == highShelfIndex)
        FilterDesign::highShelf (c, fs, highShelfFrequency, shelfQ, gainDb);
    else
        FilterDesign::peaking (c, fs, bandFrequencies[gainIndex], bandQ, gainDb);
}

SkippableBiquad& GraphicEq::section (int gainIndex, int channel) noexcept
{
    // Shelves sit after both band blocks: the left low shelf (10, 0) maps to 2·10 + 0 = 20, the
    // right high shelf to 23.
    if (gainIndex < numBands)
        return sections[channel * numBands + gainIndex];

    return sections[2 * gainIndex + channel];
}

void GraphicEq::prepare (double newSampleRate, int maxBlockSize)
{
    sampleRate = newSampleRate;

    for (auto& ramp : gainRamps)
        ramp.setRampTime (0.03, sampleRate);

    enableRamp.setRampTime (0.02, sampleRate);
    dryLeft.assign ((size_t) std::max (1, maxBlockSize), 0.0f);
    dryRight.assign ((size_t) std::max (1, maxBlockSize), 0.0f);
    reset();
}

void GraphicEq::reset()
{
    for (auto& s : sections)
        s.clear();

    for (auto& ramp : gainRamps)
        ramp.snap();

    enableRamp.snap();
    std::fill (std::begin (designedGains), std::end (designedGains), redesignMarker);
    updateCoefficients();
    refreshCountdown = refreshInterval;
}

void GraphicEq::setParameters (bool on, const float* gains)
{
    for (int i = 0; i < numGains; ++i)
    {
        const float limit = i < numBands ? 12.0f : 24.0f;
        gainRamps[i].setTarget (clampFinite (gains[i], -limit, limit));
    }

    enableRamp.setTarget (on ? 1.0f : 0.0f);
}

void GraphicEq::updateCoefficients()
{
    for (int i = 0; i < numGains; ++i)
    {
        const float gain = gainRamps[i].current;

        // Gains that moved less than 0.0001 dB since the last design are skipped, so settled
        // sections cost nothing here.
        if (std::abs (gain - designedGains[i]) < 0.0001f)
            continue;

        designedGains[i] = gain;
        BiquadCoefficients c;
        designSection (c, i, gain, sampleRate);
        // Both channels get the same coefficients; only their filter state differs.
        section (i, 0).setCoefficients (c);
        section (i, 1).setCoefficients (c);
    }
}

float GraphicEq::processSample (float x, int channel) noexcept
{
    x = section (lowShelfIndex, channel).process (x);

    for (int band = 0; band < numBands; ++band)
        x = section (band, channel).process (x);

    return section (highShelfIndex, channel).process (x);
}

void GraphicEq::process (float* left, float* right, int numSamples)
{
    if (! enableRamp.isActive())
        return;

    // Samples beyond the dry buffers' size are left as they came in.
    const int n = std::min (numSamples, (int) dryLeft.size());
    // Only a moving ramp, or one resting below full, needs the dry copy and the blend.
    const bool crossfading = enableRamp.remaining >= 1 || enableRamp.current < 1.0f;

    if (crossfading)
    {
        std::copy (left, left + n, dryLeft.begin());
        if (right != nullptr)
            std::copy (right, right + n, dryRight.begin());
    }

    for (int i = 0; i < n; ++i)
    {
        // The countdown carries across blocks. Every 32 samples the ramps jump 32 steps and the
        // coefficients follow, about 1500 times a second at 48 kHz.
        if (--refreshCountdown < 1)
        {
            refreshCountdown = refreshInterval;
            for (auto& ramp : gainRamps)
                ramp.tick (refreshInterval);
            updateCoefficients();
        }

        left[i] = processSample (left[i], 0);
        if (right != nullptr)
            right[i] = processSample (right[i], 1);
    }

    if (crossfading)
    {
        for (int i = 0; i < n; ++i)
        {
            const float m = enableRamp.tick();
            // Linear blend: m = 0.25 keeps 75 % dry.
            left[i] = dryLeft[(size_t) i] + (left[i] - dryLeft[(size_t) i]) * m;
            if (right != nullptr)
                right[i] = dryRight[(size_t) i] + (right[i] - dryRight[(size_t) i]) * m;
        }
    }

    // Faded out: start clean and freshly designed when switched on again.
    if (! enableRamp.isActive())
        reset();
}

std::complex<double> GraphicEq::sectionResponse (const BiquadCoefficients& c, double f, double fs)
{
    const auto z1 = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * f / fs);
    const auto z2 = z1 * z1;
    return (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
}

double GraphicEq::magnitudeDb (const float* gains, double f, double fs)
{
    std::complex<double> response = 1.0;

    for (int i = 0; i < numGains; ++i)
    {
        BiquadCoefficients c;
        designSection (c, i, gains[i], fs);
        response *= sectionResponse (c, f, fs);
    }

    // The floor of 1e-9 (-180 dB) keeps log10 away from zero.
    return 20.0 * std::log10 (std::max (std::abs (response), 1.0e-9));
}

} // namespace qtx
