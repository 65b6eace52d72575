#pragma once

#include "core/PresetManager.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace qtx::test
{

/** A fresh folder in the temp directory, deleted (links not followed) when the test ends. */
struct TemporaryFolder
{
    TemporaryFolder()
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File operator[] (const juce::String& name) const { return folder.getChildFile (name); }

    // A unique name: test processes run in parallel, and two could pick the same "next free" name.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("qtx-test-" + juce::Uuid().toString());
};

/** Points the preset manager at a temporary folder for the test's lifetime. */
struct ScopedPresetFolder
{
    explicit ScopedPresetFolder (const juce::File& folder) : previous (presetFolderOverride())
    {
        presetFolderOverride() = folder.getFullPathName();
    }

    ~ScopedPresetFolder() { presetFolderOverride() = previous; }

    juce::String previous;
};

/** Sets (or, given nullptr, unsets) an environment variable for the test's lifetime. */
struct ScopedEnvironmentVariable
{
    ScopedEnvironmentVariable (const char* variableName, const char* value) : name (variableName)
    {
        if (const char* old = std::getenv (name))
            previous = old;

        set (value);
    }

    ~ScopedEnvironmentVariable() { set (previous ? previous->c_str() : nullptr); }

    void set (const char* value) const
    {
        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    }

    const char* name;
    std::optional<std::string> previous;
};

/** A fresh home folder with no trash in it yet, for the test's lifetime. */
struct ScopedFreshHome
{
    TemporaryFolder home;
    ScopedEnvironmentVariable homeVariable { "HOME", home.folder.getFullPathName().toRawUTF8() };
    ScopedEnvironmentVariable dataHomeVariable { "XDG_DATA_HOME", nullptr };

    juce::File trash() const { return home.folder.getChildFile (".local/share/Trash"); }
};

/** State text whose elements nest depth levels deep, the root included. */
inline std::string nestedStateXml (int depth)
{
    const auto inside = juce::String::repeatedString ("<a>", depth - 1) + juce::String::repeatedString ("</a>", depth - 1);
    return "<QUENTARIXSTATE>" + inside.toStdString() + "</QUENTARIXSTATE>";
}

/** Reported preset files: JUCE's parser expands the first entity forever (107 bytes) and
    recurses on the second until the stack runs out. */
inline const char* const endlessEntityXml
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE x [<!ENTITY a \";;;&\">]><QUENTARIXSTATE presetName=\"&a;\"/>";
inline const char* const selfReferringEntityXml
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE x [<!ENTITY a \"&&a;\">]><QUENTARIXSTATE presetName=\"&a;\"/>";

/** Writes the buffer as a 24-bit WAV file; true on success. */
inline bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate = 48000.0)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) samples.getNumChannels(), 24, {}, 0));
    if (writer == nullptr)
        return false;

    stream.release();
    return writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
}

/** Writes a decaying-noise impulse as a 24-bit WAV file; true on success. */
inline bool writeImpulseWav (const juce::File& file, int numSamples, int numChannels = 1, double sampleRate = 48000.0)
{
    juce::AudioBuffer<float> impulse (numChannels, numSamples);
    juce::Random random (7730);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            impulse.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * std::exp (-0.01f * (float) i));

    return writeWavFile (file, impulse, sampleRate);
}

} // namespace qtx::test
