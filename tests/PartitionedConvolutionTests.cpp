/*
 * Checks PartitionedConvolution against a direct convolution computed in double, and checks that
 * silence skipping, reset and an empty impulse behave. Every input is seeded noise, so each run
 * repeats exactly. run feeds a signal through process in calls whose lengths cycle through a
 * pattern, which lets the cases make calls straddle the block edges. Each instance is reset with a
 * starting phase before its first call.
 */
#include "dsp/PartitionedConvolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using qtx::PartitionedConvolution;

std::vector<float> noise (int n, unsigned seed)
{
    // The fixed seed means every run and every comparison sees identical samples.
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> x ((size_t) n);
    for (auto& v : x)
        v = uniform (random);
    return x;
}

/** A decaying noise impulse, different on each channel. */
juce::AudioBuffer<float> impulseOf (int channels, int length)
{
    juce::AudioBuffer<float> impulse (channels, length);
    for (int ch = 0; ch < channels; ++ch)
    {
        // Seed 7 plus the channel number gives each channel its own taps.
        const auto taps = noise (length, 7u + (unsigned) ch);
        // The envelope exp(-3 i / length) ends near e^-3, about 5 % of its start, whatever the
        // length.
        for (int i = 0; i < length; ++i)
            impulse.setSample (ch, i, taps[(size_t) i] * std::exp (-3.0f * (float) i / (float) length));
    }
    return impulse;
}

std::vector<double> directConvolution (const float* h, int taps, const std::vector<float>& x)
{
    // Reference output in double: y[n] sums h[k] * x[n-k], with input before sample 0 taken as
    // zero (k <= n). The output has the input's length and no tail beyond it.
    std::vector<double> y (x.size(), 0.0);
    for (size_t n = 0; n < x.size(); ++n)
        for (int k = 0; k < taps && (size_t) k <= n; ++k)
            y[n] += (double) h[k] * x[n - (size_t) k];
    return y;
}

/** Runs input through in calls whose lengths cycle through pattern; in place when asked. */
std::array<std::vector<float>, 2> run (PartitionedConvolution& convolution, const std::vector<float>& input,
                                       const std::vector<int>& pattern, bool inPlace)
{
    // out[0] starts as a copy of the input, so in-place mode reads each call's input from the same
    // buffer it writes its first output to.
    std::array<std::vector<float>, 2> out { input, std::vector<float> (input.size()) };
    std::vector<float> in = input;
    size_t call = 0;

    for (int start = 0; start < (int) input.size(); ++call)
    {
        // The last call is cut to whatever remains, so any pattern covers the input exactly.
        const int n = std::min (pattern[call % pattern.size()], (int) input.size() - start);
        const float* source = inPlace ? out[0].data() + start : in.data() + start;
        // One mono input feeds two outputs.
        convolution.process (source, out[0].data() + start, out[1].data() + start, n);
        start += n;
    }

    return out;
}

struct Case
{
    int length;
    int channels;
    std::vector<int> calls;
    bool inPlace;
    // Passed to reset before the first call.
    int tailPhase = 0;
};

class PartitionedConvolutionCase : public ::testing::TestWithParam<Case> {};

// Lengths around the head/tail seam and the partition edges; call lengths that straddle them.
TEST_P (PartitionedConvolutionCase, MatchesDirectConvolution)
{
    const auto& c = GetParam();
    const auto impulse = impulseOf (c.channels, c.length);
    const auto input = noise (12000, 3);

    PartitionedConvolution convolution (impulse);
    EXPECT_EQ (convolution.getImpulseLength(), c.length);
    convolution.reset (c.tailPhase);
    const auto out = run (convolution, input, c.calls, c.inPlace);

    for (int ch = 0; ch < 2; ++ch)
    {
        // A one-channel impulse drives both outputs, so output 1 is checked against impulse
        // channel 0.
        const int source = std::min (ch, c.channels - 1);
        const auto expected = directConvolution (impulse.getReadPointer (source), c.length, input);
        double scale = 0.0, worst = 0.0;
        for (size_t i = 0; i < input.size(); ++i)
        {
            scale = std::max (scale, std::abs (expected[i]));
            worst = std::max (worst, std::abs (expected[i] - out[(size_t) ch][i]));
        }
        // The error bound scales with the channel's peak, plus a small floor so that near-silent
        // output still passes.
        EXPECT_LT (worst, 2e-6 * scale + 1e-7) << "channel " << ch;
    }
}

// Lengths that get long blocks of 256 (512, 4080), 512 (513, 8193, 9000) and 1024 samples (20000),
// with call lengths and starting phases that cross the head/tail seam and the partition edges.
INSTANTIATE_TEST_SUITE_P (Impulses, PartitionedConvolutionCase, ::testing::Values (
    Case { 1, 1, { 64 }, false },
    Case { 63, 2, { 1, 7, 100, 33 }, false },
    Case { 512, 1, { 64 }, true },
    Case { 513, 2, { 512 }, false },
    Case { 4080, 2, { 1, 7, 100, 33 }, true },
    Case { 4080, 2, { 64 }, false, 192 },
    Case { 8193, 1, { 2053, 64, 31 }, false },
    Case { 8193, 1, { 1, 7, 100, 33 }, true, 448 },
    Case { 9000, 2, { 64 }, false, 960 },
    Case { 20000, 2, { 1, 7, 100, 33 }, false, 960 }),
    [] (const auto& testCase)
    {
        // Builds a unique, readable name, for example "4080taps_2ch_64_phase192" for the sixth
        // case.
        return std::to_string (testCase.param.length) + "taps_" + std::to_string (testCase.param.channels) + "ch_"
             + std::to_string (testCase.param.calls.front()) + (testCase.param.inPlace ? "_inPlace" : "")
             + "_phase" + std::to_string (testCase.param.tailPhase);
    });

struct SilenceCase
{
    int length;
    int channels;
    std::vector<int> calls;
    int gap;            // silent samples between two bursts of noise
    int resetAt = -1;   // a reset this many samples into the gap, when not negative
    int tailPhase = 0;
};

class PartitionedConvolutionSilence : public ::testing::TestWithParam<SilenceCase> {};

// Gaps shorter than the impulse must still play its tail; gaps long enough to skip must come
// back on the same block positions, and a reset inside the skip must restart from them.
TEST_P (PartitionedConvolutionSilence, SkippingSilenceChangesNoSample)
{
    const auto& c = GetParam();
    const auto impulse = impulseOf (c.channels, c.length);
    std::vector<float> input = noise (3000, 5);
    // The input is a 3000-sample burst, then the gap of zeros, then a 5000-sample burst. Last come
    // the impulse length plus 3000 zeros, so the second burst's tail ends inside the signal.
    input.resize (input.size() + (size_t) c.gap, 0.0f);
    const auto burst = noise (5000, 6);
    input.insert (input.end(), burst.begin(), burst.end());
    input.resize (input.size() + (size_t) c.length + 3000, 0.0f);

    std::array<std::array<std::vector<float>, 2>, 2> outs;
    // The same input runs once without and once with silence skipping; outs is indexed by that
    // bool, with 0 meaning without.
    for (const bool skip : { false, true })
    {
        PartitionedConvolution convolution (impulse);
        convolution.skipSilence = skip;
        convolution.reset (c.tailPhase);

        if (c.resetAt < 0)
        {
            outs[skip] = run (convolution, input, c.calls, false);
            continue;
        }

        // With a reset, the input is split resetAt samples into the gap, and a reset with phase
        // tailPhase + 64 comes between the halves, the same in both runs. For example, resetAt
        // 40000 splits at sample 43000.
        const auto split = (std::ptrdiff_t) (3000 + c.resetAt);
        const auto before = run (convolution, { input.begin(), input.begin() + split }, c.calls, false);
        convolution.reset (c.tailPhase + 64);
        const auto after = run (convolution, { input.begin() + split, input.end() }, c.calls, false);
        for (size_t ch = 0; ch < 2; ++ch)
        {
            outs[skip][ch] = before[ch];
            outs[skip][ch].insert (outs[skip][ch].end(), after[ch].begin(), after[ch].end());
        }
    }

    for (size_t ch = 0; ch < 2; ++ch)
        EXPECT_EQ (outs[1][ch], outs[0][ch]) << "channel " << ch;
}

INSTANTIATE_TEST_SUITE_P (Gaps, PartitionedConvolutionSilence, ::testing::Values (
    SilenceCase { 63, 1, { 64 }, 2000 },
    SilenceCase { 4080, 2, { 1, 7, 100, 33 }, 3000 },
    SilenceCase { 4080, 2, { 1, 7, 100, 33 }, 30000, -1, 192 },
    SilenceCase { 9000, 2, { 128 }, 9500 },
    SilenceCase { 9000, 1, { 2053, 64, 31 }, 50000, 40000, 448 },
    SilenceCase { 20000, 2, { 64 }, 15000 },
    SilenceCase { 20000, 2, { 1, 7, 100, 33 }, 80000, -1, 960 },
    SilenceCase { 20000, 2, { 128 }, 80000, 70000 }),
    [] (const auto& testCase)
    {
        return std::to_string (testCase.param.length) + "taps_gap" + std::to_string (testCase.param.gap) + "_calls"
             + std::to_string (testCase.param.calls.front()) + (testCase.param.resetAt >= 0 ? "_reset" : "")
             + "_phase" + std::to_string (testCase.param.tailPhase);
    });

TEST (PartitionedConvolution, ResetForgetsEverythingHeard)
{
    const auto impulse = impulseOf (2, 6000);
    const auto first = noise (7000, 11), second = noise (9000, 12);

    PartitionedConvolution used (impulse);
    run (used, first, { 100 }, false);
    used.reset();
    // The call length before the reset (100) differs from the one after it (64), so any phase left
    // over from the first run would show.
    const auto afterReset = run (used, second, { 64 }, false);

    PartitionedConvolution fresh (impulse);
    // The fresh instance gets no reset call, so reset() must restore the state a new instance
    // starts with; the outputs are compared exactly.
    const auto expected = run (fresh, second, { 64 }, false);

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (afterReset[(size_t) ch], expected[(size_t) ch]) << "channel " << ch;
}

TEST (PartitionedConvolution, EmptyImpulseIsSilent)
{
    PartitionedConvolution convolution (juce::AudioBuffer<float> {});
    // In place, out[0] holds a copy of the noise before processing, so this also checks that the
    // input is overwritten with zeros.
    const auto out = run (convolution, noise (300, 1), { 64 }, true);
    for (const auto& channel : out)
        for (float v : channel)
            EXPECT_EQ (v, 0.0f);
}

} // namespace
