#include "ProcessorTestSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qtx::test;

// The message thread does everything the editor and the user can do while the audio thread
// plays. Run it under ThreadSanitizer (tools/tsan.sh) to check the hand-overs themselves.
TEST (ThreadStress, MessageThreadWorkWhileTheAudioThreadPlays)
{
    QuentarixProcessor processor;
    processor.prepareToPlay (48000.0, 128);

    const TemporaryFolder folder;
    const auto impulse = folder["room.wav"];
    ASSERT_TRUE (qtx::test::writeImpulseWav (impulse, 2048, 2));

    std::atomic<bool> running { true };
    std::atomic<bool> outputFinite { true };
    std::atomic<int> blocks { 0 };
    float kUnitPeakBeforeLimit = 0.0f; // audio thread, read after the join

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        const auto riff = pluckedRiff (48000.0, 48000);

        for (int block = 0; running; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, riff.data() + (block % 375) * 128, 128);

            processor.processBlock (buffer, midi);
            kUnitPeakBeforeLimit = std::max ({ kUnitPeakBeforeLimit, processor.preAmpSection.limiterInputPeak,
                                               processor.postSection.limiterInputPeak });

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 128; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        outputFinite = false;

            ++blocks;
        }
    });

    std::vector<float> analysis (QuentarixProcessor::analysisReadMax);
    float published = 0.0f;
    const int numPresets = (int) processor.presetManager->entries.size();

    for (int step = 0; step < 300; ++step)
    {
        processor.presetManager->applyPreset (step % numPresets);
        setParameter (processor, "speaker", (float) (step % 6));
        processor.syncCabinetSettings();

        if (step % 7 == 0)
            processor.loadImpulseFile (step % 2, impulse);
        if (step % 11 == 0)
            processor.clearImpulse (step % 2);
        if (step % 13 == 0)
            processor.startCalibration();

        processor.tunerActive = step % 5 == 0;
        processor.tuner.update();
        processor.readAnalysisSamples (analysis.data());
        published += processor.inputLevel + processor.outputLevel + processor.ampOutputLevel + processor.lowBandLevel
                   + processor.limiterReductionDb + processor.compressor.gainReductionDb
                   + (float) processor.attackCount + (processor.gateOpen ? 1.0f : 0.0f) + processor.getCalibrationProgress();
        processor.cabinets[step % 2].copyImpulseResponse();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    running = false;
    audio.join();

    EXPECT_TRUE (outputFinite);
    EXPECT_EQ (processor.silencedSlices.load(), 0) << "something in the chain made a NaN or an infinity";
    // The output limiter and the K-unit's soft limits hide a hand-over that corrupts a setting;
    // behind the soft limits the factory presets reach about 6 with this riff.
    EXPECT_LE (kUnitPeakBeforeLimit, 12.0f);
    EXPECT_GT (blocks.load(), 100);
    EXPECT_TRUE (std::isfinite (published));
}
