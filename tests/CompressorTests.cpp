/*
 * Checks qtx::Compressor's static gain computer and its amount-to-threshold, ratio and makeup
 * mappings against hand-worked numbers. It then checks per-sample behaviour: settling on a square
 * wave, the fade to dry after switching off, and idle or silent input. The fixture prepares at 48
 * kHz before each test; the tests then set parameters and reset before processing, except the idle
 * test, which processes without ever switching on.
 */
#include "dsp/Compressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using qtx::Compressor;

constexpr double sampleRate = 48000.0;

struct ComputerCase
{
    // Amount and input level, with the expected output level in dB.
    float k, inputDb, outputDb;
};

TEST (Compressor, GainComputerFollowsTheKneeAndRatioOfTheAmount)
{
    // At amount 0.5 the threshold is -25 dB and the ratio 3.125, and the knee spans -29 to -21 dB.
    // At -10 dB in, the output is -25 + 15 / 3.125 = -20.2 dB; at amount 1 the threshold is -40 dB
    // and the ratio 8.
    const ComputerCase cases[] = {
        { 0.0f, -10.0f, -10.0f + (1.0f / 1.5f - 1.0f) }, // at threshold: middle of the knee, -10.333
        { 1.0f, 0.0f, -35.0f },                            // -40 + 40 / 8
        { 0.5f, -40.0f, -40.0f },                          // below the knee: untouched
        { 0.5f, -29.0f, -29.0f },                          // knee's lower edge
        { 0.5f, -21.0f, -25.0f + 4.0f / 3.125f },          // knee's upper edge meets the ratio line
        { 0.5f, -10.0f, -25.0f + 15.0f / 3.125f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (Compressor::gainComputer (c.inputDb, c.k), c.outputDb, 1.0e-4f) << "k " << c.k << ", in " << c.inputDb;

    EXPECT_FLOAT_EQ (Compressor::thresholdForAmount (0.5f), -25.0f);
    EXPECT_FLOAT_EQ (Compressor::ratioForAmount (0.5f), 3.125f);
    EXPECT_NEAR (Compressor::makeupGain (0.0f), 0.0f, 1.0e-5f);
    EXPECT_NEAR (Compressor::makeupGain (0.5f), 6.984f, 1.0e-3f);
    EXPECT_NEAR (Compressor::makeupGain (1.0f), 20.2f, 1.0e-3f);
}

class CompressorTest : public ::testing::Test
{
protected:
    void SetUp() override { compressor.prepare (sampleRate); }

    /** A square wave: its peak envelope is its amplitude, so the steady gain is known exactly. */
    static std::vector<float> squareWave (float amplitude, int numSamples)
    {
        std::vector<float> samples ((size_t) numSamples);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (i / 50) % 2 == 0 ? amplitude : -amplitude;
        return samples;
    }

    Compressor compressor;
};

TEST_F (CompressorTest, SettlesOnTheComputedReductionAndMakeUp)
{
    compressor.setParameters (true, 1.0f);
    compressor.reset();

    auto samples = squareWave (0.5f, (int) sampleRate);
    compressor.process (samples.data(), (int) samples.size());

    // 0.5 is about -6.02 dB.
    const float levelDb = 20.0f * std::log10 (0.5f);
    const float reductionDb = levelDb - Compressor::gainComputer (levelDb, 1.0f);
    // The expected linear gain is the makeup gain minus the reduction, converted from dB.
    const float expectedGain = std::pow (10.0f, (Compressor::makeupGain (1.0f) - reductionDb) / 20.0f);

    EXPECT_NEAR (compressor.gainReductionDb.load(), reductionDb, 0.01f);
    // After a full second the last sample should carry the settled gain, to within 0.1%.
    EXPECT_NEAR (std::abs (samples.back()) / 0.5f, expectedGain, expectedGain * 1.0e-3f);
}

TEST_F (CompressorTest, SwitchingOffFadesToDryIn20msThenReadsNoReduction)
{
    compressor.setParameters (true, 0.8f);
    compressor.reset();
    auto loud = squareWave (0.9f, 24000);
    compressor.process (loud.data(), (int) loud.size());
    ASSERT_GT (compressor.gainReductionDb.load(), 10.0f);

    compressor.setParameters (false, 0.8f);
    // 960 samples are 20 ms at 48 kHz, so after 959 samples the fade has not finished and some
    // reduction remains.
    auto fade = squareWave (0.9f, 959); // one sample short of the 960-sample fade
    compressor.process (fade.data(), (int) fade.size());
    EXPECT_NE (std::abs (fade.back()), 0.9f);
    EXPECT_GT (compressor.gainReductionDb.load(), 0.0f);

    auto after = squareWave (0.9f, 100);
    const auto dry = after;
    compressor.process (after.data(), (int) after.size());
    EXPECT_EQ (after, dry);
    EXPECT_EQ (compressor.gainReductionDb.load(), 0.0f);
    EXPECT_EQ (compressor.gainDb, 0.0f);
}

TEST_F (CompressorTest, IdleCompressorLeavesAudioAloneAndClearsABrokenState)
{
    // Corrupts the stored gain while the compressor was never switched on; processing must still
    // pass audio untouched and zero the gain.
    compressor.gainDb = std::numeric_limits<float>::quiet_NaN();

    auto samples = squareWave (0.9f, 256);
    const auto dry = samples;
    compressor.process (samples.data(), (int) samples.size());

    EXPECT_EQ (samples, dry);
    EXPECT_EQ (compressor.gainDb, 0.0f);
}

TEST_F (CompressorTest, SilenceGivesNoReduction)
{
    compressor.setParameters (true, 1.0f);
    compressor.reset();
    std::vector<float> silence (4800, 0.0f);
    compressor.process (silence.data(), (int) silence.size());

    EXPECT_EQ (compressor.gainReductionDb.load(), 0.0f);
    EXPECT_EQ (silence, std::vector<float> (4800, 0.0f));
}

} // namespace
