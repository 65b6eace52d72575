// Null test of the whole chain: every factory preset renders a plucked riff as its committed
// reference render does, and so does each amplifier channel while its knobs are turned mid-riff.
// QTX_WRITE_REFERENCES=1 writes the references instead of comparing.

#include "core/FactoryPresets.h"
#include "tests/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Renders are 0.3 s at 48 kHz in 128-sample blocks, so each reference holds 14400 samples per
// channel.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;
constexpr int renderLength = 14400; // 0.3 s

// Far below hearing and 44 dB above the references' 24-bit quantisation.
constexpr double boundDb = -100.0;

juce::File referenceFile (const juce::String& presetName)
{
    // Letters, digits, spaces and hyphens are kept, then spaces become hyphens, so a name like
    // "Clean Lead!" maps to "Clean-Lead.flac" in the test data's reference folder.
    const auto stem = presetName.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -")
                          .replaceCharacter (' ', '-');
    return juce::File (QTX_TEST_DATA_DIR).getChildFile ("reference").getChildFile (stem + ".flac");
}

juce::AudioBuffer<float> renderPreset (int index)
{
    QuentarixProcessor processor;
    // The preset is applied before prepareToPlay, so preparation sees its settings.
    processor.presetManager->applyPreset (index);
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    return qtx::test::processInBlocks (processor, qtx::test::pluckedRiff (sampleRate, renderLength), { blockSize });
}

bool writeReference (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    file.getParentDirectory().createDirectory();
    // Any existing reference is deleted first, since JUCE's file output stream would otherwise
    // append to it.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;

    juce::FlacAudioFormat flac;
    // Stereo, 24-bit FLAC at the render rate.
    std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;

    // The writer now owns the stream. Releasing it only after the writer exists means that, if the
    // writer could not be created, the unique_ptr still frees the stream.
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::AudioBuffer<float> readReference (const juce::File& file)
{
    juce::FlacAudioFormat flac;
    // The reader takes ownership of the input stream. A missing or unreadable file gives a null
    // reader and an empty buffer, which the channel check in expectMatchesReference reports.
    std::unique_ptr<juce::AudioFormatReader> reader (flac.createReaderFor (file.createInputStream().release(), true));
    juce::AudioBuffer<float> audio;

    if (reader != nullptr)
    {
        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    }

    return audio;
}

double peakDifferenceDb (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double peak = 0.0;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            peak = std::max (peak, std::abs ((double) a.getSample (ch, i) - (double) b.getSample (ch, i)));

    // Identical buffers give -400 dB instead of log10(0); the -100 dB bound allows a peak
    // difference of 1e-5.
    return peak > 0.0 ? 20.0 * std::log10 (peak) : -400.0;
}

void expectMatchesReference (const juce::File& file, const juce::AudioBuffer<float>& rendered)
{
    // When the variable is set to any value, the render is written and the comparison is skipped.
    if (std::getenv ("QTX_WRITE_REFERENCES") != nullptr)
    {
        ASSERT_TRUE (writeReference (file, rendered)) << file.getFullPathName();
        return;
    }

    const auto reference = readReference (file);
    ASSERT_EQ (reference.getNumChannels(), 2) << "missing or unreadable " << file.getFullPathName();
    // A render whose length has changed fails here, before any samples are compared.
    ASSERT_EQ (reference.getNumSamples(), renderLength);
    EXPECT_LE (peakDifferenceDb (rendered, reference), boundDb) << file.getFileName();
}

class ReferenceRenderTest : public ::testing::TestWithParam<int>
{
};

TEST_P (ReferenceRenderTest, MatchesTheCommittedRender)
{
    // Initialises JUCE for the duration of the test.
    juce::ScopedJuceInitialiser_GUI juce;
    const auto& preset = qtx::getFactoryPresets()[(size_t) GetParam()];
    expectMatchesReference (referenceFile (preset.name), renderPreset (GetParam()));
}

/** "Init" on one channel; a tenth of a second in, every amplifier knob is turned, so the
    knob ramps run through many control ticks while the riff plays. */
juce::AudioBuffer<float> renderKnobsTurned (int channel)
{
    using qtx::test::setParameter;
    // 4900 is 38 blocks of 128 plus 36, so the first part ends on a short block and the knobs
    // change off the host's block grid.
    constexpr int turnAt = 4900; // not a multiple of the block size
    // One value per knob, taken in the order of qtx::ampKnobs.
    const float turned[] { 2.0f, 8.5f, 1.5f, 9.0f, 3.0f, 9.5f, 8.0f };

    QuentarixProcessor processor;
    processor.presetManager->applyPreset (0);
    setParameter (processor, "channel", (float) channel);
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto riff = qtx::test::pluckedRiff (sampleRate, renderLength);
    // The same processor renders both parts, keeping its state across the knob change.
    auto rendered = qtx::test::processInBlocks (processor, { riff.begin(), riff.begin() + turnAt }, { blockSize });

    for (size_t k = 0; k < qtx::ampKnobs.size(); ++k)
        setParameter (processor, qtx::ampKnobs[k].id, turned[k]);

    const auto rest = qtx::test::processInBlocks (processor, { riff.begin() + turnAt, riff.end() }, { blockSize });
    // The buffer grows to full length while keeping its first 4900 samples, and the rest is copied
    // in after them.
    rendered.setSize (2, renderLength, true);
    for (int ch = 0; ch < 2; ++ch)
        rendered.copyFrom (ch, turnAt, rest, ch, 0, rest.getNumSamples());

    return rendered;
}

class KnobsTurnedRenderTest : public ::testing::TestWithParam<int>
{
};

TEST_P (KnobsTurnedRenderTest, MatchesTheCommittedRender)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Indexed by the channel number 0 to 2 from the instantiation below.
    const char* const names[] { "Knobs-Turned-CLEAN", "Knobs-Turned-CRUNCH", "Knobs-Turned-LEAD" };
    expectMatchesReference (referenceFile (names[GetParam()]), renderKnobsTurned (GetParam()));
}

std::string presetTestName (const ::testing::TestParamInfo<int>& info)
{
    const auto name = juce::String (qtx::getFactoryPresets()[(size_t) info.param].name);
    // gtest parameter names may hold only letters, digits and underscores, so the preset name is
    // reduced to letters and digits.
    return name.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString();
}

// One test per factory preset, from index 0 to the last.
INSTANTIATE_TEST_SUITE_P (FactoryPresets, ReferenceRenderTest,
                          ::testing::Range (0, (int) qtx::getFactoryPresets().size()), presetTestName);

// Channel numbers 0, 1 and 2, matching the three names above.
INSTANTIATE_TEST_SUITE_P (AmpChannels, KnobsTurnedRenderTest, ::testing::Values (0, 1, 2));
} // namespace
