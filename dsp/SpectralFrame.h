#pragma once

#include "dsp/RealFft.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qtx
{

/** A short-time Fourier processor for one channel (2048-point Hann frames, hop 512):
    each bin's magnitude is smoothed over time and its phase jittered, which smears,
    blurs or (with smoothing near 1) freezes the input. The output is 2048 samples late. */
class SpectralFrame
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int frameSize = 1 << fftOrder;
    static constexpr int hopSize = frameSize / 4;
    static constexpr int numBins = frameSize / 2 + 1;

    /** Creates the transform and sizes every buffer; allocates. */
    void prepare (double newSampleRate);

    /** Clears the audio state; the transform and window stay. The first frame runs after
        samplesToFirstFrame samples (1..hopSize): a pair of frames can take turns without
        changing their delay. */
    void reset (int samplesToFirstFrame = hopSize) noexcept;

    /** One sample in, one out; runs a frame every hopSize samples. */
    float processSample (float x) noexcept
    {
        input[(size_t) writePos] = x;
        writePos = (writePos + 1) & (frameSize - 1);

        const float y = output[(size_t) readPos];
        output[(size_t) readPos] = 0.0f;
        readPos = (readPos + 1) & (2 * frameSize - 1);

        if (++hopCounter == hopSize)
        {
            hopCounter = 0;
            process();
        }

        return y;
    }

    /** One frame: analyse the last frameSize inputs, reshape the bins, overlap-add. */
    void process() noexcept;

    double getSampleRate() const noexcept { return sampleRate; }

    /** Magnitude smoothing factor per frame, 0..1 (0 passes each frame's magnitudes). */
    float smoothing = 0.9f;
    /** Phase jitter per frame as a fraction of pi. */
    float phaseRandom = 0.5f;

private:
    double sampleRate = 48000.0;
    std::unique_ptr<RealFft> fft;
    std::vector<float> window;
    std::vector<float> input;
    std::vector<float> output;
    std::vector<float> work;
    std::vector<float> magnitude;
    std::vector<float> binRe, binIm;
    int writePos = 0;
    int hopCounter = 0;
    int readPos = 0;
    uint32_t randomState = 387602;
};

} // namespace qtx
