#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace qtx::test;

// Minutes of guitar with every parameter automated at random (fixed seed). Two minutes run
// with the suite; QTX_SOAK_SECONDS=3600 runs the hour.
TEST (Soak, RandomAutomationOfEveryParameterStaysFiniteAndBounded)
{
    const char* requested = std::getenv ("QTX_SOAK_SECONDS");
    const int seconds = requested != nullptr ? std::max (1, std::atoi (requested)) : 120;
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    const int blocksPerChange = (int) (0.25 * rate) / blockSize;

    QuentarixProcessor processor;
    processor.prepareToPlay (rate, blockSize);

    std::mt19937 random (7730);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const auto& parameters = processor.getParameters();
    const auto riff = pluckedRiff (rate, (int) rate * 2, 0.5f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const int numBlocks = seconds * (int) rate / blockSize;
    float limitedPeak = 0.0f, peak = 0.0f;
    // The clamp, the soft limits and the non-finite guard hide what happens behind them.
    float peakBeforeClamp = 0.0f, kUnitPeakBeforeLimit = 0.0f;

    for (int block = 0; block < numBlocks; ++block)
    {
        if (block % blocksPerChange == 0)
            for (int change = 0; change < 12; ++change)
                parameters[(int) (unit (random) * (float) parameters.size()) % parameters.size()]->setValueNotifyingHost (unit (random));

        const int offset = (block * blockSize) % ((int) riff.size() - blockSize);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, riff.data() + offset, blockSize);

        const bool limiterOn = getParameter (processor, "limitOn") >= 0.5f && getParameter (processor, "bypass") < 0.5f;
        processor.processBlock (buffer, midi);
        peakBeforeClamp = std::max (peakBeforeClamp, processor.outputPeakBeforeClamp.load());
        kUnitPeakBeforeLimit = std::max ({ kUnitPeakBeforeLimit, processor.preAmpSection.limiterInputPeak,
                                           processor.postSection.limiterInputPeak });

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << "block " << block;

            const float blockPeak = buffer.getMagnitude (ch, 0, blockSize);
            peak = std::max (peak, blockPeak);
            if (limiterOn)
                limitedPeak = std::max (limitedPeak, blockPeak);
        }
    }

    EXPECT_LE (peak, 8.0f);
    EXPECT_LE (limitedPeak, 0.9661f) << "the limiter holds its ceiling whenever it is on";
    EXPECT_EQ (processor.nonFiniteInputSamples.load(), 0);
    EXPECT_EQ (processor.silencedSlices.load(), 0) << "something in the chain made a NaN or an infinity";
    // With +24 dB of input gain, +12 dB of CITY output and EQ boosts of up to +24 dB a loud
    // setting is legitimate: over the hour the chain peaks at about 26 before the clamp and a
    // K-unit section at about 76 before its soft limit (8 and 18 in the first two minutes).
    // A gain stage off by a power of ten or a loop running away goes far beyond.
    EXPECT_LE (peakBeforeClamp, 48.0f);
    EXPECT_LE (kUnitPeakBeforeLimit, 160.0f);
}
