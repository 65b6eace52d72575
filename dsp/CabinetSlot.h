#pragma once

#include "dsp/ImpulseMailbox.h"
#include "dsp/PartitionedConvolution.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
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

    Everything except process and reset runs off the audio thread. A new impulse is built into
    a convolution there and handed over through a wait-free mailbox; process crossfades from the
    old convolution to the new one, then hands the old one back to be freed off the audio thread. */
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

    ~CabinetSlot();

    void prepare (double newSampleRate, int maxBlockSize, int channels);
    /** Audio thread: convolves channel 0 (the mono amplifier signal) into channels
        0..numChannels-1 over numSamples samples, in place. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    /** Audio thread: forgets the signal heard so far and ends a crossfade. tailPhase places
        the convolution's long blocks (see PartitionedConvolution::reset). */
    void reset (int tailPhase = 0) noexcept;
    /** Audio thread: where the playing convolution is in its long block. */
    int getTailPhase() const noexcept { return convolution != nullptr ? convolution->getTailPhase() : 0; }
    int getTailBlock() const noexcept { return convolution != nullptr ? convolution->getTailBlock() : 1; }
    /** Frees a convolution the audio thread has finished with. Message thread. */
    void releaseRetired();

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
    /** Counts the impulses built, so a view can tell when the one it shows was replaced. */
    std::atomic<unsigned int> impulseVersion { 0 };

private:
    void loadPendingImpulse() noexcept;
    void convolve (juce::AudioBuffer<float>& buffer, int start, int length, int channels) noexcept;
    void retireFadedConvolution() noexcept;

    ImpulseMailbox mailbox;
    // Audio thread: the convolution playing and, during a crossfade, the one fading out.
    std::unique_ptr<PartitionedConvolution> convolution, fadingOut;
    // Two places: the newest post can always be taken, since at most two crossfades end
    // between the poster freeing these and the audio thread taking it.
    std::array<std::atomic<PartitionedConvolution*>, 2> retired { nullptr, nullptr };
    int fadeLength = 1, fadeRemaining = 0;
    juce::AudioBuffer<float> fadeBuffer;
};

} // namespace qtx
