/*
 * Tests the UI spectrum analyzer against a processor made transparent, so whatever `play` pushes
 * through `processInBlocks` is exactly what `update` then reads back from the processor. Each test
 * plays samples first and then calls `update`, which refreshes `bands` and `rms`. The tests check
 * band levels for sines of known level, the per-tick fall toward zero in silence with no
 * allocation, that bands stay unchanged after the processor is prepared at rate zero, and that
 * `copyLatest` returns the ring's newest samples in order across its wrap.
 */
#include "AllocationCounter.h"
#include "ProcessorTestSupport.h"
#include "ui/pages/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qtx::test
{
namespace
{
    constexpr double rate = 48000.0;
    // The index of the band that the tests expect a 1 kHz sine to light.
    constexpr int band1k = 34;

    std::vector<float> sine (float amplitude, double frequency, int numSamples)
    {
        std::vector<float> x ((size_t) numSamples);
        for (int i = 0; i < numSamples; ++i)
            x[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate);
        return x;
    }

    /** A processor whose output is its input, so the analyzer sees exactly what is played. */
    class SpectrumAnalysis : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            makeTransparent (processor);
            processor.prepareToPlay (rate, 512);
        }

        void play (const std::vector<float>& input) { processInBlocks (processor, input, { 512 }); }

        QuentarixProcessor processor;
        ui::SpectrumAnalyzer analyzer;
    };
} // namespace

TEST_F (SpectrumAnalysis, ASineLightsItsBandAtItsLevelAndGivesItsRms)
{
    analyzer.update (processor);
    for (float level : analyzer.bands)
        ASSERT_EQ (level, 0.0f) << "nothing played yet";
    EXPECT_EQ (analyzer.rms, 0.0f);

    // 1 kHz falls a third of a bin off centre: the Hann window reads it up to ~0.7 dB low.
    struct Case { float amplitudeDb; float expectedBand; };
    // The expected band level is (dB + 72 + 12.75) / 66. At -30 dB that gives 54.75 / 66 ≈ 0.83.
    // At -6 dB the formula gives 78.75 / 66 ≈ 1.19, so that case expects 1.0 instead.
    for (const auto& c : { Case { -6.0f, 1.0f }, Case { -30.0f, (-30.0f + 72.0f + 12.75f) / 66.0f },
                           Case { -60.0f, (-60.0f + 72.0f + 12.75f) / 66.0f } })
    {
        SCOPED_TRACE (c.amplitudeDb);
        ui::SpectrumAnalyzer fresh;
        const float amplitude = juce::Decibels::decibelsToGain (c.amplitudeDb);
        play (sine (amplitude, 1000.0, 16384));
        fresh.update (processor);

        // The tolerance is 0.8 dB on the 66 dB band scale, which covers the window's reading of up
        // to ~0.7 dB low.
        EXPECT_NEAR (fresh.bands[band1k], c.expectedBand, 0.8f / 66.0f);
        // A sine's RMS is its amplitude over √2, checked here to within 1%.
        EXPECT_NEAR (fresh.rms, amplitude / std::sqrt (2.0f), 0.01f * amplitude);
        for (int b = 0; b < ui::SpectrumAnalyzer::numBands; ++b)
        {
            if (std::abs (b - band1k) > 3)
            {
                // A gap of 0.3 on the 66 dB scale is about 20 dB, so bands more than three away
                // from 1 kHz must sit at least that far below it.
                EXPECT_LT (fresh.bands[b], fresh.bands[band1k] - 0.3f) << "band " << b;
            }
        }
    }
}

TEST_F (SpectrumAnalysis, SilenceLetsEveryBandFall22PercentOfItsGapPerTickToTheFloor)
{
    play (sine (0.5f, 1000.0, 16384));
    analyzer.update (processor);
    // 0.5 is -6 dB, which the first test shows reads as the full level.
    ASSERT_EQ (analyzer.bands[band1k], 1.0f);

    play (std::vector<float> (16384, 0.0f));
    float before[ui::SpectrumAnalyzer::numBands];
    for (int tick = 0; tick < 60; ++tick)
    {
        std::copy (std::begin (analyzer.bands), std::end (analyzer.bands), before);
        {
            // Counts heap allocations during `update` alone; a tick must allocate nothing.
            ScopedAllocationCounter counter;
            analyzer.update (processor); // later ticks read nothing new and analyse the same zeros again
            ASSERT_EQ (counter.allocations(), 0);
        }
        EXPECT_EQ (analyzer.rms, 0.0f);
        for (int b = 0; b < ui::SpectrumAnalyzer::numBands; ++b)
            ASSERT_NEAR (analyzer.bands[b], before[b] * 0.78f, 1.0e-6f) << "tick " << tick << ", band " << b;
    }

    // After 60 ticks at 0.78 each, every band is below 0.78^60 ≈ 3.4e-7 of its start.
    for (float level : analyzer.bands)
        EXPECT_LT (level, 1.0e-6f);
}

TEST_F (SpectrumAnalysis, PreparedAtRateZeroTheBandsStayAsTheyAre)
{
    play (sine (0.1f, 1000.0, 16384));
    analyzer.update (processor);
    float shown[ui::SpectrumAnalyzer::numBands];
    std::copy (std::begin (analyzer.bands), std::end (analyzer.bands), shown);

    // After preparing at rate zero, further ticks must neither change the bands nor make `rms`
    // non-finite.
    processor.prepareToPlay (0.0, 512);
    play (std::vector<float> (4096, 0.0f));
    for (int tick = 0; tick < 5; ++tick)
    {
        analyzer.update (processor);
        for (int b = 0; b < ui::SpectrumAnalyzer::numBands; ++b)
            ASSERT_EQ (analyzer.bands[b], shown[b]) << "tick " << tick << ", band " << b;
        EXPECT_TRUE (std::isfinite (analyzer.rms));
    }
}

TEST_F (SpectrumAnalysis, CopyLatestGivesTheNewestSamplesOldestFirstAcrossTheRingsEnd)
{
    // A rising ramp, analysed over several ticks so the ring wraps.
    std::vector<float> ramp (24000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i * 1.0e-5f;
    // Four chunks of 6000 samples, each followed by an `update`, so the analyzer's ring wraps.
    for (size_t start = 0; start < ramp.size(); start += 6000)
    {
        play ({ ramp.begin() + (long) start, ramp.begin() + (long) start + 6000 });
        analyzer.update (processor);
    }

    std::vector<float> dest (10000, -1.0f);
    // A count of zero must leave `dest` untouched.
    analyzer.copyLatest (dest.data(), 0);
    EXPECT_EQ (dest[0], -1.0f);

    analyzer.copyLatest (dest.data(), 10000);
    EXPECT_EQ (dest[ui::SpectrumAnalyzer::ringSize], -1.0f) << "at most the ring's size is copied";
    EXPECT_NEAR (dest[ui::SpectrumAnalyzer::ringSize - 1], ramp.back(), 2.1e-5f) << "the newest comes last";
    for (int i = 1; i < ui::SpectrumAnalyzer::ringSize; ++i)
        ASSERT_NEAR (dest[(size_t) i] - dest[(size_t) i - 1], 2.0e-5f, 1.0e-6f) << i;
}

} // namespace qtx::test
