/*
 * Runs one channel's short-time transform. prepare sizes the buffers and builds a periodic Hann
 * window, and reset clears them and sets when the first frame fires. Every hopSize samples,
 * processSample calls process. process windows the newest frameSize inputs, smooths each bin's
 * magnitude and turns its phase by a random amount, then inverts the frame and overlap-adds it
 * into the double-length output ring at readPos.
 */
#include "dsp/SpectralFrame.h"

#include "dsp/KUnitMath.h"

#include <algorithm>
#include <cmath>

namespace qtx
{

void SpectralFrame::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    fft = std::make_unique<RealFft> (fftOrder);

    window.resize ((size_t) frameSize);
    for (int i = 0; i < frameSize; ++i)
        window[(size_t) i] = 0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / (float) frameSize);

    input.assign ((size_t) frameSize, 0.0f);
    output.assign ((size_t) (2 * frameSize), 0.0f);
    work.assign ((size_t) frameSize, 0.0f);
    magnitude.assign ((size_t) numBins, 0.0f);
    binRe.assign ((size_t) numBins, 0.0f);
    binIm.assign ((size_t) numBins, 0.0f);
    reset();
}

void SpectralFrame::reset (int samplesToFirstFrame) noexcept
{
    std::fill (input.begin(), input.end(), 0.0f);
    std::fill (output.begin(), output.end(), 0.0f);
    std::fill (magnitude.begin(), magnitude.end(), 0.0f);
    writePos = 0;
    // With the default hopSize, hopCounter starts at 0 and the first frame fires after 512
    // samples; passing 1 sets it to 511, so the frame fires on the very next sample.
    hopCounter = hopSize - std::clamp (samplesToFirstFrame, 1, hopSize);
    readPos = 0;
}

void SpectralFrame::process() noexcept
{
    // writePos points at the oldest sample, so starting there unrolls the ring in time order; the
    // mask works only because frameSize is a power of two.
    for (int i = 0; i < frameSize; ++i)
        work[(size_t) i] = input[(size_t) ((writePos + i) & (frameSize - 1))] * window[(size_t) i];

    fft->forward (work.data(), frameSize, binRe.data(), binIm.data());

    const float jitter = phaseRandom * juce::MathConstants<float>::pi;

    for (size_t b = 0; b < (size_t) numBins; ++b)
    {
        const float re = binRe[b];
        const float im = binIm[b];
        const float mag = std::sqrt (re * re + im * im);
        magnitude[b] = (magnitude[b] - mag) * smoothing + mag;

        randomState = xorshift32 (randomState);
        const float u = unitFromState (randomState);
        // The turn is (2u - 1) times phaseRandom times pi: u = 0.75 with phaseRandom 0.5 turns the
        // bin by pi / 4.
        const float turn = (2.0f * u - 1.0f) * jitter;

        // The bin's own direction (0 for a silent bin) turned by the jitter, at the smoothed
        // magnitude: the same as taking its angle, adding the jitter and going back.
        const float cosAngle = mag > 0.0f ? re / mag : 1.0f;
        const float sinAngle = mag > 0.0f ? im / mag : 0.0f;
        const float cosTurn = std::cos (turn), sinTurn = std::sin (turn);
        binRe[b] = (cosAngle * cosTurn - sinAngle * sinTurn) * magnitude[b];
        binIm[b] = (sinAngle * cosTurn + cosAngle * sinTurn) * magnitude[b];
    }

    fft->inverse (binRe.data(), binIm.data(), work.data());

    // Squared Hann windows at 75 % overlap sum to 1.5.
    constexpr float overlapGain = 0.6666667f;

    // The frame is added starting at the next sample to be read, and the ring of 2 × frameSize
    // holds it whole; processSample zeroes each slot after reading it so later frames can sum into
    // it.
    for (int i = 0; i < frameSize; ++i)
        output[(size_t) ((readPos + i) & (2 * frameSize - 1))] += window[(size_t) i] * work[(size_t) i] * overlapGain;
}

} // namespace qtx
