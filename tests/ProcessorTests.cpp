/*
 * Behavioural tests of QuentarixProcessor through its public audio path. Each test builds a fresh
 * processor, sets parameters, prepares it at 48 kHz and feeds sines, plucked riffs or crafted
 * buffers through processBlock. They check slice sizing and bus layouts, independence from block
 * size, the bypass crossfade, the limiter and output clamp, the non-finite guards, input-gain
 * calibration, the analysis hand-off, the level and attack meters and the tuner mute. Calibration
 * results are applied from the message thread, so those tests pump the message loop before reading
 * the input gain.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>


using namespace qtx::test;

namespace
{
// All tests below run at 48 kHz, so one second is 48000 samples.
constexpr double rate = 48000.0;

// Expects b to have at least a's channels and samples; every sample is compared.
float maxAbsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float worst = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return worst;
}

// Runs the JUCE message loop so that timer callbacks, such as the one that applies a finished
// calibration, get to fire.
void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

std::vector<float> sine (float peak, double seconds, double frequency = 220.0)
{
    // Phase is zero at sample 0, so every call with the same arguments gives the same samples.
    std::vector<float> x ((size_t) (seconds * rate));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = peak * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (double) i / rate);
    return x;
}
} // namespace

TEST (Processor, PrepareDerivesSliceSizeFromTheBlockSize)
{
    struct Case { double sampleRate; int blockSize; int slice; };
    // The cases expect these results: a block size of 0 gives 512, 16 is raised to 32, 8192 is
    // held to 2048 and 300 passes through unchanged. Every case is processed in stereo and reports
    // no latency.
    for (const auto& c : { Case { 44100, 0, 512 }, Case { 48000, 16, 32 }, Case { 48000, 8192, 2048 }, Case { 96000, 300, 300 } })
    {
        QuentarixProcessor processor;
        processor.prepareToPlay (c.sampleRate, c.blockSize);
        EXPECT_EQ (processor.getSliceSize(), c.slice) << c.sampleRate << " " << c.blockSize;
        EXPECT_EQ (processor.getProcessingChannels(), 2);
        EXPECT_EQ (processor.getLatencySamples(), 0);
    }
}

TEST (Processor, AcceptsMonoAndStereoLayoutsWithNoMoreInputsThanOutputs)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool supported; };
    // Accepted: mono or stereo on each side, with no more input than output channels. Refused:
    // disabled buses, surround sets and stereo into mono.
    const Case cases[] {
        { Set::mono(), Set::stereo(), true }, { Set::stereo(), Set::stereo(), true }, { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::mono(), false }, { Set::disabled(), Set::stereo(), false }, { Set::stereo(), Set::disabled(), false },
        { Set::create5point1(), Set::stereo(), false }, { Set::stereo(), Set::quadraphonic(), false },
    };

    QuentarixProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (Processor, OutputDoesNotDependOnHowTheHostCutsBlocks)
{
    // One second of riff holds four plucks.
    const auto input = pluckedRiff (rate, (int) rate);

    auto render = [&] (const std::vector<int>& blocks)
    {
        QuentarixProcessor processor;
        processor.prepareToPlay (rate, 512);
        return processInBlocks (processor, input, blocks);
    };

    // The 512-sample render matches the prepared size. The 48000-sample render sends the whole
    // second as one block, larger than prepared. The third render cycles through the odd sizes 1,
    // 7, 100, 512 and 33. All three must agree within 1e-4.
    const auto reference = render ({ 512 });
    // A silent render would make the comparisons pass trivially.
    EXPECT_GT (reference.getMagnitude (0, reference.getNumSamples()), 0.01f);
    EXPECT_LT (maxAbsDifference (reference, render ({ 48000 })), 1.0e-4f);
    EXPECT_LT (maxAbsDifference (reference, render ({ 1, 7, 100, 512, 33 })), 1.0e-4f);
}

TEST (Processor, BypassFadesToTheUntouchedInputAndBack)
{
    QuentarixProcessor processor;
    makeTransparent (processor);
    setParameter (processor, "inGain", -12.0f);
    processor.prepareToPlay (rate, 2048);

    // -12 dB is a gain of about 0.251; with every colouring section off, the processed signal is
    // the input times this gain.
    const float wetGain = std::pow (10.0f, -12.0f / 20.0f);
    const auto input = sine (0.5f, 2048.0 / rate);
    // 0.015 s is 720 samples at 48 kHz, taken here as the length of the bypass crossfade.
    const int fadeLength = (int) (0.015 * rate);

    auto processed = processInBlocks (processor, input, { 2048 });
    EXPECT_NEAR (processed.getSample (0, 1000), wetGain * input[1000], 1.0e-5f);

    setParameter (processor, "bypass", 1.0f);
    processed = processInBlocks (processor, input, { 2048 });
    // At sample 360, half way through the fade, the output should be an even mix of the dry input
    // and the wet signal at 0.251.
    const float halfway = 0.5f * input[(size_t) fadeLength / 2] + 0.5f * wetGain * input[(size_t) fadeLength / 2];
    EXPECT_NEAR (processed.getSample (1, fadeLength / 2), halfway, 2.0e-3f);
    for (int i = fadeLength; i < 2048; ++i)
        ASSERT_NEAR (processed.getSample (0, i), input[(size_t) i], 1.0e-6f) << i;

    // Once the fade has ended, a bypassed block must come out bit for bit, hence ASSERT_EQ with no
    // tolerance.
    processed = processInBlocks (processor, input, { 2048 });
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (processed.getSample (1, i), input[(size_t) i]) << "fully bypassed blocks are untouched";

    setParameter (processor, "bypass", 0.0f);
    processed = processInBlocks (processor, input, { 2048 });
    // Switching bypass off fades back the other way. Sample 1 is still almost the dry input, and
    // by sample 1500, past the 720-sample fade, only the wet signal remains.
    EXPECT_NEAR (processed.getSample (0, 1), input[1], 1.0e-3f);
    EXPECT_NEAR (processed.getSample (0, 1500), wetGain * input[1500], 1.0e-5f);
}

TEST (Processor, FullyBypassedMonoInputReachesBothOutputs)
{
    QuentarixProcessor processor;
    // One input and two outputs: the second channel of the host's buffer carries no input, so its
    // content must come from channel 0.
    processor.setPlayConfigDetails (1, 2, rate, 256);
    setParameter (processor, "bypass", 1.0f);
    processor.prepareToPlay (rate, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < 256; ++i)
        buffer.setSample (0, i, 0.001f * (float) i);
    // Channel 1 starts at zero, so passing channel 1 through unchanged would fail the check below.
    buffer.clear (1, 0, 256);

    processor.processBlock (buffer, midi);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (buffer.getSample (1, i), 0.001f * (float) i);
}

TEST (Processor, LimiterHoldsEveryChannelBelowItsCeiling)
{
    QuentarixProcessor processor;
    makeTransparent (processor);
    setParameter (processor, "limitOn", 1.0f);
    // +24 dB lifts the 0.9 sine to a peak near 14.3, which the limiter must bring under 0.966 on
    // both channels.
    setParameter (processor, "inGain", 24.0f);
    processor.prepareToPlay (rate, 512);

    const auto output = processInBlocks (processor, sine (0.9f, 0.5), { 512 });
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LE (output.getMagnitude (ch, 0, output.getNumSamples()), 0.966f);

    // The second half still peaks above 0.9, so the limiter holds the level just under the ceiling
    // rather than crushing it.
    EXPECT_GT (output.getMagnitude (0, output.getNumSamples() / 2, output.getNumSamples() / 2), 0.9f);
    // The input is about 23 dB over full scale, so the reported reduction must exceed 20 dB.
    EXPECT_GT (processor.limiterReductionDb.load(), 20.0f);

    setParameter (processor, "limitOn", 0.0f);
    // With the limiter off, the reported reduction returns to exactly zero.
    processInBlocks (processor, sine (0.9f, 0.1), { 512 });
    EXPECT_EQ (processor.limiterReductionDb.load(), 0.0f);
}

TEST (Processor, CalibrationSetsTheInputGainThatBringsThePeakToMinus8dB)
{
    struct Case { float peak; float expectedDb; };
    // The target is -8 dBFS. A peak of 0.5 is -6.02 dB, needing about -2 dB, and a peak of 1.0
    // needs -8. A peak of 0.001 would need +52 dB but is expected to give 24. Silence is expected
    // to give 0 dB.
    for (const auto& c : { Case { 0.5f, -2.0f }, Case { 1.0f, -8.0f }, Case { 0.001f, 24.0f }, Case { 0.0f, 0.0f } })
    {
        QuentarixProcessor processor;
        makeTransparent (processor);
        // A non-zero starting gain shows that the result does not come from the old setting.
        setParameter (processor, "inGain", 5.0f);
        processor.prepareToPlay (rate, 512);

        processor.startCalibration();
        // 4.9 s of the 5 s measurement leaves the state at 1 (measuring) with about 98 % progress.
        // The 0.2 s that follows finishes it (state 2), and once the message loop runs, the gain
        // is applied and the state returns to 0.
        processInBlocks (processor, sine (c.peak, 4.9), { 512 });
        EXPECT_EQ (processor.getCalibrationState(), 1);
        EXPECT_NEAR (processor.getCalibrationProgress(), 4.9f / 5.0f, 0.02f);

        processInBlocks (processor, sine (c.peak, 0.2), { 512 });
        EXPECT_EQ (processor.getCalibrationState(), 2);

        pumpMessages (150);
        EXPECT_EQ (processor.getCalibrationState(), 0);
        EXPECT_NEAR (getParameter (processor, "inGain"), c.expectedDb, 0.051f) << "peak " << c.peak;
    }
}

TEST (Processor, CalibrationRestartForgetsTheEarlierMeasurement)
{
    QuentarixProcessor processor;
    makeTransparent (processor);
    processor.prepareToPlay (rate, 512);

    processor.startCalibration();
    // 3 s at full scale are measured here and then discarded by the restart.
    processInBlocks (processor, sine (1.0f, 3.0), { 512 });

    processor.startCalibration();
    // 4.5 s after the restart is still short of five, so the state stays 1; had the earlier 3 s
    // counted, measuring would already be over.
    processInBlocks (processor, sine (0.25f, 4.5), { 512 });
    EXPECT_EQ (processor.getCalibrationState(), 1) << "a restart measures five full seconds again";

    processInBlocks (processor, sine (0.25f, 0.6), { 512 });
    pumpMessages (150);
    EXPECT_EQ (processor.getCalibrationState(), 0);
    // A peak of 0.25 is -12.04 dB, so reaching -8 needs about +4 dB; the full-scale peak from
    // before the restart would have given -8.
    EXPECT_NEAR (getParameter (processor, "inGain"), 4.0f, 0.051f);
}

TEST (Processor, CalibrationRestartedAfterAFinishedMeasurementMeasuresAgain)
{
    QuentarixProcessor processor;
    makeTransparent (processor);
    processor.prepareToPlay (rate, 512);

    processor.startCalibration();
    processInBlocks (processor, sine (1.0f, 5.2), { 512 });
    // 5.2 s finishes the measurement, and the result waits in state 2.
    ASSERT_EQ (processor.getCalibrationState(), 2);

    processor.startCalibration(); // before the timer took the first result
    pumpMessages (150);
    // The restart discards the pending result, so the timer applies nothing: inGain stays at 0 and
    // measuring starts again.
    EXPECT_EQ (processor.getCalibrationState(), 1);
    EXPECT_NEAR (getParameter (processor, "inGain"), 0.0f, 1.0e-6f);

    processInBlocks (processor, sine (0.5f, 5.2), { 512 });
    pumpMessages (150);
    // The new 0.5 peak gives about -2 dB, not the -8 the discarded full-scale result would have
    // given.
    EXPECT_NEAR (getParameter (processor, "inGain"), -2.0f, 0.051f);
}

TEST (Processor, ANonFiniteOutputSilencesOnlyItsSlice)
{
    QuentarixProcessor processor;
    makeTransparent (processor);
    processor.prepareToPlay (rate, 256);

    // While the bypass fades, the untouched input is mixed in: a NaN there reaches the output.
    setParameter (processor, "bypass", 1.0f);
    // The NaN at sample 300 falls in samples 256 to 511 of the 256-sample slices, and only that
    // span is expected to be silent.
    auto input = sine (0.5f, 1024.0 / rate);
    input[300] = std::numeric_limits<float>::quiet_NaN();
    const auto output = processInBlocks (processor, input, { 1024 });

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (output.getMagnitude (ch, 256, 256), 0.0f);
        EXPECT_GT (output.getMagnitude (ch, 512, 256), 0.1f);
        for (int i = 0; i < 1024; ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (ch, i)));
    }

    // One slice was silenced, and one non-finite input sample was counted: the NaN.
    EXPECT_EQ (processor.silencedSlices.load(), 1);
    EXPECT_EQ (processor.nonFiniteInputSamples.load(), 1);
}

TEST (Processor, NonFiniteInputEntersAsSilence)
{
    QuentarixProcessor processor;
    processor.prepareToPlay (rate, 256);

    // 4096 infinite samples, each expected to be counted on entry and replaced by silence.
    std::vector<float> input (4096, std::numeric_limits<float>::infinity());
    const auto output = processInBlocks (processor, input, { 256 });
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (ch, i)));

    // Caught at the door: nothing non-finite reached the chain, so the output guard never had to act.
    EXPECT_EQ (processor.nonFiniteInputSamples.load(), 4096);
    EXPECT_EQ (processor.silencedSlices.load(), 0);
    EXPECT_EQ (processor.outputPeakBeforeClamp.load(), 0.0f);
}

TEST (Processor, OutputClampHoldsEightAndReportsThePeakBehindIt)
{
    struct Case
    {
        float peak, expectedOutput;
    };

    // A peak of 0.5 passes unchanged; a peak of 12 is held to 8 while the reported peak before the
    // clamp stays 12.
    for (const auto& c : { Case { 0.5f, 0.5f }, Case { 12.0f, 8.0f } })
    {
        QuentarixProcessor processor;
        makeTransparent (processor);
        processor.prepareToPlay (rate, 512);

        // 375 Hz at 48 kHz is 128 samples per period, so sample 32 falls exactly on the sine's
        // peak and getMagnitude sees the true peak.
        const auto output = processInBlocks (processor, sine (c.peak, 512.0 / rate, 375.0), { 512 });
        EXPECT_NEAR (output.getMagnitude (0, 0, 512), c.expectedOutput, 1.0e-3f) << c.peak;
        EXPECT_NEAR (processor.outputPeakBeforeClamp.load(), c.peak, 1.0e-3f);
    }
}

TEST (Processor, ProcessBeforePrepareLeavesSilence)
{
    QuentarixProcessor processor;
    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;
    for (int i = 0; i < 4096; ++i)
        buffer.setSample (0, i, 0.5f);

    processor.processBlock (buffer, midi);
    // Without prepareToPlay the block is cleared rather than passed through.
    EXPECT_EQ (buffer.getMagnitude (0, 4096), 0.0f);
}

TEST (Processor, AnalyzerHandsOverTheNewestSamplesAtHalfRate)
{
    QuentarixProcessor processor;
    makeTransparent (processor);
    // 500-sample blocks carry a 10000-sample ramp whose values are all distinct, so each sample's
    // position can be read back.
    processor.prepareToPlay (rate, 500);

    std::vector<float> ramp (10000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i * 1.0e-5f;
    processInBlocks (processor, ramp, { 500 });

    std::vector<float> dest (QuentarixProcessor::analysisReadMax);
    // At half rate every second sample is kept. The newest kept sample is ramp[9998], and 4096 of
    // them reach back 8190 samples to ramp[1808]. A second read finds nothing new, and 200 further
    // samples yield 100.
    ASSERT_EQ (processor.readAnalysisSamples (dest.data()), 4096);
    EXPECT_FLOAT_EQ (dest[4095], ramp[9998]);
    EXPECT_FLOAT_EQ (dest[0], ramp[9998 - 2 * 4095]);
    EXPECT_EQ (processor.readAnalysisSamples (dest.data()), 0);

    processInBlocks (processor, std::vector<float> (200, 0.1f), { 200 });
    EXPECT_EQ (processor.readAnalysisSamples (dest.data()), 100);
}

TEST (Processor, PublishesLevelsAndCountsPickAttacks)
{
    QuentarixProcessor processor;
    makeTransparent (processor);
    processor.prepareToPlay (rate, 256);

    // One second of riff holds four plucks, one every 12000 samples.
    processInBlocks (processor, pluckedRiff (rate, (int) rate), { 256 });
    EXPECT_GT (processor.inputLevel.load(), 0.01f);
    EXPECT_GT (processor.outputLevel.load(), 0.01f);
    // Every pluck counts; the first, out of silence, may count twice before the slow envelope catches up.
    EXPECT_GE (processor.attackCount.load(), 4);
    EXPECT_LE (processor.attackCount.load(), 5);

    const int before = processor.attackCount.load();
    processInBlocks (processor, sine (0.4f, 1.0), { 256 });
    // A held one-second sine may add at most one attack, at its onset.
    EXPECT_LE (processor.attackCount.load() - before, 1) << "a held note is not a stream of attacks";
}

TEST (Processor, TunerMutesTheOutput)
{
    QuentarixProcessor processor;
    makeTransparent (processor);
    processor.prepareToPlay (rate, 512);
    // The tuner is set directly, not through a parameter; the check skips the first 1024 samples,
    // leaving room for the output to fade out.
    processor.tunerActive = true;

    const auto output = processInBlocks (processor, sine (0.5f, 0.1), { 512 });
    EXPECT_EQ (output.getMagnitude (0, 1024, output.getNumSamples() - 1024), 0.0f);
}
