// Renders a WAV file offline through the whole processor, for listening and measuring.
// usage: render <input.wav> <output.wav> [--preset <name or .qtxpreset path>] [--state <saved state file>]
//               [--block <samples>]

#include "core/QuentarixProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <ctime>
#include <iostream>

namespace
{
// An empty state file means no --state was given. Blocks are 128 samples unless --block says
// otherwise.
struct Options
{
    juce::File input, output;
    juce::String preset;
    juce::File state;
    int blockSize = 128;
};

int fail (const juce::String& message)
{
    std::cerr << "render: " << message << std::endl;
    return 1;
}

// Each of the three options consumes the next argument as its value. Any other argument starting
// with "--" is an error, and everything else is positional. Exactly two positionals, input then
// output, must remain.
bool parseArguments (const juce::StringArray& args, Options& options, juce::String& error)
{
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--preset" || args[i] == "--block" || args[i] == "--state")
        {
            // An option given as the last argument has no value to take.
            if (i + 1 >= args.size())
            {
                error = args[i] + " needs a value";
                return false;
            }

            // ++i consumes the value, so args[i - 1] is now the option name.
            const auto value = args[++i];

            if (args[i - 1] == "--preset")
            {
                options.preset = value;
            }
            else if (args[i - 1] == "--state")
            {
                options.state = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            }
            else
            {
                // The containsOnly test rejects values like "-5" or "12x", which getIntValue would
                // otherwise read as -5 or 12. The range check then keeps 1 to 65536.
                options.blockSize = value.getIntValue();
                if (! value.containsOnly ("0123456789") || options.blockSize < 1 || options.blockSize > 65536)
                {
                    error = "--block must be a whole number from 1 to 65536";
                    return false;
                }
            }
        }
        else if (args[i].startsWith ("--"))
        {
            error = "unknown option " + args[i];
            return false;
        }
        else
        {
            positional.add (args[i]);
        }
    }

    // A single file name, or three, ends here with the usage text as the error.
    if (positional.size() != 2)
    {
        error = "usage: render <input.wav> <output.wav> [--preset <name or file>] [--state <file>] [--block <samples>]";
        return false;
    }

    options.input = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
    options.output = juce::File::getCurrentWorkingDirectory().getChildFile (positional[1]);
    return true;
}

/** Applies a preset of the list by its exact name, else the preset file at that path. */
bool applyPreset (QuentarixProcessor& processor, const juce::String& preset)
{
    // presetManager is dereferenced without a check.
    auto& presets = *processor.presetManager;

    // An exact, case-sensitive name match is tried first, and the first matching entry wins.
    for (size_t i = 0; i < presets.entries.size(); ++i)
    {
        if (presets.entries[i].name == preset)
        {
            presets.applyPreset ((int) i);
            return true;
        }
    }

    // Without a matching name, the string is taken as a file path relative to the working
    // directory.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (preset);
    const auto state = qtx::PresetManager::readPresetFile (file);

    // An unreadable or invalid file returns false, and the caller reports both failed lookups at
    // once.
    if (! state.isValid())
        return false;

    presets.applyState (state);
    // The file's name without its extension becomes the current preset name.
    presets.setCurrentPresetName (file.getFileNameWithoutExtension());
    return true;
}

// This measures CPU time spent by this thread alone (a POSIX clock), so other load on the machine
// does not shrink the reported speed.
double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
}

int render (const Options& options)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (options.input));
    if (reader == nullptr)
        return fail ("cannot read " + options.input.getFullPathName());

    // A file with no channels, no samples or no sample rate is refused before any buffers are
    // made.
    if (reader->numChannels < 1 || reader->lengthInSamples <= 0 || reader->sampleRate <= 0)
        return fail (options.input.getFullPathName() + " holds no audio");

    const int numSamples = (int) reader->lengthInSamples;
    // At most two channels are read, and a mono file stays one channel.
    juce::AudioBuffer<float> input ((int) juce::jmin (2u, reader->numChannels), numSamples);
    // The left channel is always read, and the right one only when the buffer has two channels.
    reader->read (&input, 0, numSamples, 0, true, input.getNumChannels() > 1);

    QuentarixProcessor processor;

    // The preset is applied before any --state file, so a state file overrides what the preset
    // set.
    if (options.preset.isNotEmpty() && ! applyPreset (processor, options.preset))
        return fail ("no preset named " + options.preset + " and no readable preset file there");

    // A default-constructed File is the marker for no --state option.
    if (options.state != juce::File())
    {
        juce::MemoryBlock state;
        if (! options.state.loadFileAsData (state) || state.isEmpty())
            return fail ("cannot read " + options.state.getFullPathName());

        processor.setStateInformation (state.getData(), (int) state.getSize());
    }

    const int inChannels = input.getNumChannels();
    // The bus layout is declared before prepareToPlay: the file's channel count in, always two
    // channels out.
    processor.setPlayConfigDetails (inChannels, 2, reader->sampleRate, options.blockSize);
    processor.prepareToPlay (reader->sampleRate, options.blockSize);

    juce::AudioBuffer<float> output (2, numSamples);
    // The block is allocated at full block size once. The setSize below keeps that memory for a
    // shorter final block.
    juce::AudioBuffer<float> block (2, options.blockSize);
    juce::MidiBuffer midi;
    const double start = threadCpuSeconds();

    for (int pos = 0; pos < numSamples; pos += options.blockSize)
    {
        // The last block takes whatever remains. 1000 samples at 128 make seven full blocks and
        // one of 104.
        const int len = std::min (options.blockSize, numSamples - pos);
        block.setSize (2, len, false, false, true);
        // Clearing leaves channel 1 silent for a mono input and removes the previous block's
        // output.
        block.clear();

        for (int ch = 0; ch < inChannels; ++ch)
            block.copyFrom (ch, 0, input, ch, pos, len);

        // The MIDI buffer is always empty.
        processor.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, pos, block, ch, 0, len);
    }

    // The floor keeps the realtime ratio finite when the measured time rounds to zero.
    const double cpuSeconds = std::max (threadCpuSeconds() - start, 1.0e-9);

    // The old file is deleted first, because a juce::FileOutputStream on an existing file writes
    // after its current content.
    options.output.deleteFile();
    std::unique_ptr<juce::FileOutputStream> stream (options.output.createOutputStream());
    if (stream == nullptr)
        return fail ("cannot write " + options.output.getFullPathName());

    juce::WavAudioFormat wav;
    // The writer is made for two channels of 32-bit samples at the input's sample rate, with no
    // metadata.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), reader->sampleRate, 2, 32, {}, 0));
    if (writer == nullptr)
        return fail ("cannot write " + options.output.getFullPathName());

    // Once the writer exists it owns the stream, so the unique_ptr lets go to avoid deleting it
    // twice.
    stream.release();
    if (! writer->writeFromAudioSampleBuffer (output, 0, numSamples))
        return fail ("cannot write " + options.output.getFullPathName());

    // Destroying the writer finishes the file before success is reported.
    writer.reset();
    // The ratio is seconds of audio per CPU second: 10 s of audio processed in 0.5 s prints
    // "realtime 20.0".
    const double audioSeconds = numSamples / reader->sampleRate;
    std::cout << "realtime " << juce::String (audioSeconds / cpuSeconds, 1) << std::endl;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // The initialiser sets up the JUCE runtime that the processor and format classes run within.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    Options options;
    juce::String error;
    if (! parseArguments (args, options, error))
        return fail (error);

    return render (options);
}
