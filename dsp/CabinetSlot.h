#pragma once

#include <juce_dsp/juce_dsp.h>

namespace qtx
{

/** The SIM settings of one cabinet slot. */
struct CabSimSettings
{
    int speaker = 0;
    int cabinet = 0;
    int mic = 0;
    float micPos = 0.5f;
    float micDist = 0.1f;
};

/** One cabinet stage: a simulated or loaded impulse response (pass-through until built). */
class CabinetSlot
{
public:
    static const juce::StringArray& speakerNames();
    static const juce::StringArray& enclosureNames();
    static const juce::StringArray& microphoneNames();

    void prepare (double newSampleRate, int maxBlockSize, int channels)
    {
        sampleRate = newSampleRate;
        blockSize = maxBlockSize;
        numChannels = channels;
        prepared = true;
    }

    void process (juce::AudioBuffer<float>&, int) {}
    void rebuild() {}
    bool loadImpulseFile (const juce::File&) { return false; }
    void clearImpulse() { irFile = juce::File(); irBuffer.setSize (0, 0); }
    void setUseLoadedIR (bool shouldUse) { useLoadedIR = shouldUse; }
    juce::AudioBuffer<float> copyImpulseResponse() const { return {}; }
    juce::String getIRPath() const { return irFile.getFullPathName(); }
    juce::String getIRName() const { return irFile.getFileNameWithoutExtension(); }

    juce::dsp::Convolution convolution;
    double sampleRate = 48000.0;
    int blockSize = 512;
    int numChannels = 2;
    bool prepared = false;
    CabSimSettings simSettings;
    bool useLoadedIR = false;
    juce::AudioBuffer<float> irBuffer;
    double irSampleRate = 48000.0;
    juce::File irFile;
};

} // namespace qtx
