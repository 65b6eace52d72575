#pragma once

#include "dsp/ImpulseMailbox.h"

#include <juce_dsp/juce_dsp.h>

#include <mutex>

namespace qtx
{

/** The SIM settings of one cabinet slot. Model indices outside their lists select model 0;
    micPos (0 = cap, 1 = cone edge) and micDist (0 = 1 cm, 1 = 30 cm) are clamped to 0..1. */
struct CabSimSettings
{
    int speaker = 0;
    int cabinet = 0;
    int mic = 0;
    float micPos = 0.5f;
    float micDist = 0.1f;
};

/** One cabinet stage: convolves the amplifier's output with a simulated cabinet impulse
    (SIM) or a loaded impulse file (IR).

    Everything except process runs off the audio thread. New impulses reach the convolution
    through a wait-free mailbox that process empties, because juce::dsp::Convolution wants
    its loads on the thread that processes. */
class CabinetSlot
{
public:
    static const juce::StringArray& speakerNames();
    static const juce::StringArray& enclosureNames();
    static const juce::StringArray& microphoneNames();

    static double speakerResponseDb (int model, double f);
    static double enclosureResponseDb (int model, double f);
    static double micResponseDb (int model, double f, double proximityAmount);
    /** Bass lift of k * amount dB well below 150 Hz, half of it at 150 Hz. */
    static double proximityGain (double f, double k, double amount);
    static double simMagnitudeDb (const CabSimSettings& settings, double f);

    /** A one-channel, minimum-phase, normalised impulse of about 85 ms. */
    static juce::AudioBuffer<float> synthesizeImpulse (const CabSimSettings& settings, double sampleRate);
    /** Scales the impulse to unit RMS gain between 200 Hz and 4 kHz; silence stays as it is. */
    static void normaliseImpulse (juce::AudioBuffer<float>& impulse, double sampleRate);
    static double midBandLevel (const float* samples, int numSamples, double sampleRate);

    void prepare (double newSampleRate, int maxBlockSize, int channels);
    /** Audio thread: convolves channels 0..numChannels-1 over numSamples samples in place. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    /** Makes the impulse in effect from the mode, file and SIM settings and hands it over. */
    void rebuild();
    /** Reads a WAV, AIFF or FLAC file (first 2 s, first 2 channels). False leaves the slot as it was. */
    bool loadImpulseFile (const juce::File& file);
    void clearImpulse();
    void setUseLoadedIR (bool shouldUse);

    /** True when the loaded file plays: IR mode with a file loaded. */
    bool isLoadedIRInEffect() const noexcept { return useLoadedIR && irBuffer.getNumSamples() > 0; }
    /** True while a rebuilt impulse waits for the next process call to pick it up. */
    bool isImpulsePending() const noexcept { return mailbox.hasPending(); }

    /** The impulse last handed to the convolution, for drawing. */
    juce::AudioBuffer<float> copyImpulseResponse() const;
    juce::String getIRPath() const { return irFile.getFullPathName(); }
    juce::String getIRName() const { return irFile.getFileNameWithoutExtension(); }

    // Zero latency either way; a short uniform head and a coarser tail keep long impulse files cheap.
    juce::dsp::Convolution convolution { juce::dsp::Convolution::NonUniform { 512 } };
    double sampleRate = 48000.0;
    int blockSize = 512;
    int numChannels = 2;
    bool prepared = false;
    CabSimSettings simSettings;
    bool useLoadedIR = false;
    juce::AudioBuffer<float> irBuffer;
    double irSampleRate = 48000.0;
    juce::File irFile;

    mutable std::mutex displayMutex;
    juce::AudioBuffer<float> displayImpulse;
    double displaySampleRate = 48000.0;
    int displayLength = 0;

private:
    void loadPendingImpulse() noexcept;

    ImpulseMailbox mailbox;
};

} // namespace qtx
