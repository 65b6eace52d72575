/*
 * Tests the stereo doubler by running short buffers through it and checking the delay of each
 * side, the equal-power mix, channel isolation and what the delay lines hold after a write. Every
 * test builds its doubler with makeDoubler, so the mix starts settled and the first output sample
 * already has the requested amount. The helpers make a 0.5-amplitude sine, find the time of the
 * loudest sample and sum squared samples. The mix test runs a fully wet twin on the same input and
 * uses its output as the reference for each voice.
 */
#include "dsp/Doubler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Both the doublers and the helpers use this rate, so every millisecond bound below means 48
// samples per millisecond.
constexpr double sampleRate = 48000.0;

qtx::Doubler makeDoubler (float amount)
{
    qtx::Doubler doubler;
    doubler.prepare (sampleRate);
    doubler.setParameters (true, amount);
    doubler.reset(); // settles the mix at once
    return doubler;
}

std::vector<float> sine (double hz, int numSamples)
{
    std::vector<float> samples ((size_t) numSamples);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * (float) std::sin (2.0 * 3.14159265358979 * hz * (double) i / sampleRate);
    return samples;
}

double peakTimeMs (const std::vector<float>& samples)
{
    // Magnitudes are compared, so a negative peak counts too; max_element returns the first of
    // equal peaks.
    const auto peak = std::max_element (samples.begin(), samples.end(),
                                        [] (float a, float b) { return std::abs (a) < std::abs (b); });
    // Example: a peak at index 528 gives 1000 * 528 / 48000 = 11 ms.
    return 1000.0 * (double) (peak - samples.begin()) / sampleRate;
}

double energy (const std::vector<float>& samples)
{
    double sum = 0.0;
    // Sums are taken in double, so long buffers lose no precision.
    for (float x : samples)
        sum += (double) x * x;
    return sum;
}

TEST (Doubler, FullyWetImpulseComesOutLeftAfterAbout11msAndRightAfterAbout17ms)
{
    auto doubler = makeDoubler (1.0f);
    // 2400 samples are 50 ms, well past the latest accepted peak at 19 ms (912 samples).
    std::vector<float> left (2400, 0.0f), right (2400, 0.0f);
    left[0] = right[0] = 1.0f;

    doubler.process (left.data(), right.data(), (int) left.size());

    EXPECT_EQ (left[0], 0.0f); // no dry part at m = 1
    const double leftMs = peakTimeMs (left), rightMs = peakTimeMs (right);
    // 10 to 12 ms is samples 480 to 576; 16 to 19 ms is samples 768 to 912.
    EXPECT_GE (leftMs, 10.0);
    EXPECT_LE (leftMs, 12.0);
    EXPECT_GE (rightMs, 16.0);
    EXPECT_LE (rightMs, 19.0);
}

TEST (Doubler, EqualChannelsGiveTheEqualPowerMixOfVoiceAndDry)
{
    // A fully wet twin shows what each voice alone makes of the signal.
    auto wet = makeDoubler (1.0f);
    auto mixed = makeDoubler (0.5f);

    const auto input = sine (220.0, 4800);
    auto voice0 = input, voice1 = input;
    wet.process (voice0.data(), voice1.data(), (int) input.size());
    auto left = input, right = input;
    mixed.process (left.data(), right.data(), (int) input.size());

    // 0.5 / sqrt(0.5) = sqrt(0.5), and the two squared weights sum to 1, which is the equal-power
    // rule.
    const float weight = 0.5f / std::sqrt (0.5f); // 0.707 for both voice and dry
    for (size_t i = 0; i < input.size(); ++i)
    {
        // ASSERT stops at the first sample that is off, and streams its index into the message.
        ASSERT_NEAR (left[i], weight * (voice0[i] + input[i]), 1.0e-6f) << i;
        ASSERT_NEAR (right[i], weight * (voice1[i] + input[i]), 1.0e-6f) << i;
    }
}

TEST (Doubler, HardPannedChannelsStayOnTheirOwnSide)
{
    // Two cabinets panned hard left and hard right: neither may vanish or leak across.
    struct Case
    {
        const char* what;
        bool signalLeft;
    };

    for (const auto& c : { Case { "left only", true }, Case { "right only", false } })
    {
        SCOPED_TRACE (c.what);

        // One partial mix and one fully wet mix, so neither the dry path nor the voices may cross
        // sides.
        for (float amount : { 0.3f, 1.0f })
        {
            auto doubler = makeDoubler (amount);
            const auto tone = sine (330.0, 9600);
            const std::vector<float> silence (tone.size(), 0.0f);
            auto left = c.signalLeft ? tone : silence;
            auto right = c.signalLeft ? silence : tone;

            doubler.process (left.data(), right.data(), (int) tone.size());

            const auto& loud = c.signalLeft ? left : right;
            const auto& quiet = c.signalLeft ? right : left;
            // The loud side must keep over half the tone's energy. The quiet side must stay
            // exactly zero, so not even rounding may leak across.
            EXPECT_GT (energy (loud), 0.5 * energy (tone)) << "amount " << amount;
            EXPECT_EQ (energy (quiet), 0.0) << "amount " << amount;
        }
    }
}

TEST (Doubler, WriteFeedsEachVoiceFromItsOwnChannel)
{
    // At amount 0 only the dry signal comes out, so the write below is the only thing that fills
    // the lines.
    auto doubler = makeDoubler (0.0f);
    const std::vector<float> silence (480, 0.0f);
    const auto tone = sine (330.0, 480);
    // Silence goes into the left line and the tone into the right line.
    doubler.write (silence.data(), tone.data(), 480);

    // Switched on, the delay lines already hold what was written: the right voice replays it.
    doubler.setParameters (true, 1.0f);
    // snap jumps the public mix ramp to its new target, so amount 1 holds from the first processed
    // sample.
    doubler.mixRamp.snap();
    // The inputs are silent, so any right output comes only from the written tone. 960 samples (20
    // ms) reach past the right voice's delay of about 17 ms.
    std::vector<float> left (960, 0.0f), right (960, 0.0f);
    doubler.process (left.data(), right.data(), 960);

    EXPECT_EQ (energy (left), 0.0);
    EXPECT_GT (energy (right), 0.0);
}

} // namespace
