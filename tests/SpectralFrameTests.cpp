#include "dsp/SpectralFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
using qtx::SpectralFrame;

constexpr int latency = SpectralFrame::frameSize;

std::vector<float> noise (int n)
{
    std::vector<float> x ((size_t) n);
    uint32_t state = 99;

    for (auto& v : x)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        v = 2.0f * (float) (state >> 8) / 16777216.0f - 1.0f;
    }

    return x;
}

std::vector<float> run (SpectralFrame& frame, const std::vector<float>& in)
{
    std::vector<float> out (in.size());
    for (size_t k = 0; k < in.size(); ++k)
        out[k] = frame.processSample (in[k]);
    return out;
}

double rms (const std::vector<float>& x, size_t begin, size_t end)
{
    double sum = 0.0;
    for (size_t k = begin; k < end; ++k)
        sum += (double) x[k] * x[k];
    return std::sqrt (sum / (double) (end - begin));
}

/** Without smoothing or jitter every bin is rebuilt as analysed, so the frame is a pure delay;
    a reset starts it over from silence with the same delay, wherever its first frame falls. */
TEST (SpectralFrame, WithoutSmoothingOrJitterIsAPureDelay)
{
    SpectralFrame frame;
    frame.prepare (48000.0);
    frame.smoothing = 0.0f;
    frame.phaseRandom = 0.0f;

    const auto in = noise (latency * 6 + 123);

    for (const int firstFrame : { -1, SpectralFrame::hopSize, SpectralFrame::hopSize / 2, 1 })
    {
        SCOPED_TRACE (testing::Message() << (firstFrame < 0 ? "after prepare" : "after reset, first frame after ") << firstFrame);
        if (firstFrame > 0)
            frame.reset (firstFrame);

        const auto out = run (frame, in);

        for (size_t k = 0; k < out.size(); ++k)
        {
            const float expected = k < (size_t) latency ? 0.0f : in[k - (size_t) latency];
            ASSERT_NEAR (out[k], expected, 2e-5f) << "sample " << k;
        }
    }
}

/** Smoothing near 1 (SINGULARITY's freeze) holds the magnitudes after the input stops;
    without smoothing the frame falls silent once its input has passed through. */
TEST (SpectralFrame, SmoothingHoldsTheSpectrumAfterTheInputStops)
{
    std::vector<float> tone (96000, 0.0f);
    for (size_t k = 0; k < tone.size() / 2; ++k)
        tone[k] = 0.5f * (float) std::sin (2.0 * 3.14159265358979 * 440.0 * (double) k / 48000.0);

    const size_t stop = tone.size() / 2;
    // The last frame that saw the tone has been played out by then.
    const size_t passed = stop + 2 * (size_t) latency;

    for (const float smoothing : { 0.0f, 0.99f })
    {
        SCOPED_TRACE (testing::Message() << "smoothing " << smoothing);
        SpectralFrame frame;
        frame.prepare (48000.0);
        frame.smoothing = smoothing;
        frame.phaseRandom = 1.0f;

        const auto out = run (frame, tone);
        const double playing = rms (out, stop - 9600, stop);
        const double after = rms (out, passed, passed + 9600);
        ASSERT_GT (playing, 0.05);

        if (smoothing == 0.0f)
            EXPECT_EQ (after, 0.0);
        else
            // 0.99 per frame: about 0.8 dB down per 10 ms window, still well above -12 dB here.
            EXPECT_GT (after, 0.25 * playing);
    }
}

} // namespace
