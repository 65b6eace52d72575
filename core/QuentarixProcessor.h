#pragma once

#include "core/ParameterLayout.h"
#include "core/PresetManager.h"
#include "dsp/AmpEngine.h"
#include "dsp/CabinetSlot.h"
#include "dsp/CityPedal.h"
#include "dsp/Compressor.h"
#include "dsp/Doubler.h"
#include "dsp/GraphicEq.h"
#include "dsp/KUnitSection.h"
#include "dsp/LinearSmoother.h"
#include "dsp/NoiseGate.h"
#include "dsp/PitchShifter.h"
#include "dsp/SynthPedal.h"
#include "dsp/TunerAnalyzer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

/** The plug-in processor: owns the parameters, the whole signal chain and the
    fields the editor polls. processBlock runs on the audio thread and never
    allocates; everything else runs on the message thread. */
class QuentarixProcessor : public juce::AudioProcessor,
                           private juce::Timer
{
public:
    QuentarixProcessor();
    ~QuentarixProcessor() override;

    const juce::String getName() const override { return "QUENTARIX-7730H"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 16.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    int getSliceSize() const noexcept { return sliceSize; }
    int getProcessingChannels() const noexcept { return processingChannels; }

    /** The most readAnalysisSamples copies: the size its dest must have. */
    static constexpr int analysisReadMax = 4096;
    /** Copies up to analysisReadMax of the newest analyzer samples into dest (message thread). */
    int readAnalysisSamples (float* dest);

    /** Starts (or restarts) the five-second input calibration (message thread). */
    void startCalibration();
    /** 0 idle, 1 measuring, 2 result ready. */
    int getCalibrationState() const noexcept { return calibrationState.load(); }
    /** How far the running calibration is, 0..1. */
    float getCalibrationProgress() const noexcept;

    qtx::CabSimSettings makeCabSimSettings (int slot) const;

    // Cabinet slot control (message thread). Slot 0 is A, 1 is B; other numbers are clamped.
    /** Brings both cabinet slots in line with their parameters. */
    void syncCabinetSettings();
    /** Loads or clears each slot's impulse file as the tree's "irPath" and "irPathB" say. */
    void restoreImpulseFiles (const juce::ValueTree& state);
    /** The slot's status line: "NOT FOUND: " + name, the loaded file's name, or "NO IR LOADED". */
    juce::String getImpulseStatusText (int slot) const;
    /** Loads a file the user chose and switches the slot to IR; false when the slot refuses it. */
    bool loadImpulseFile (int slot, const juce::File& file);
    /** Forgets the slot's file and switches it to SIM. */
    void clearImpulse (int slot);

    /** The parameter tree with "version", "irPath" and "irPathB": the saved state and a preset file's content. */
    juce::ValueTree createStateTree();

    static constexpr const char* stateType = "QUENTARIXSTATE";
    juce::AudioProcessorValueTreeState apvts;

    // Fields the editor reads or sets; see each one's writer.
    int selectedTab = 1;                                       // editor
    juce::Colour accentColour { 0xffff2a36 };                  // editor timer
    juce::Colour accentLightColour { 0xffffa3a3 };             // editor timer
    std::atomic<bool> tunerActive { false };                   // footer tuner switch
    std::atomic<float> limiterReductionDb { 0.0f };            // audio, per slice
    std::atomic<float> outputLevel { 0.0f };                   // audio, per slice
    std::atomic<float> inputLevel { 0.0f };                    // audio, per slice
    std::atomic<float> ampOutputLevel { 0.0f };                // audio, per slice
    std::atomic<float> lowBandLevel { 0.0f };                  // audio, per slice
    std::atomic<bool> gateOpen { false };                      // audio, per slice
    std::atomic<int> attackCount { 0 };                        // audio, per detected pick attack
    // What the safety nets caught, for tests and diagnosis: the output clamp and the
    // non-finite guards hide faults that these still show.
    std::atomic<int64_t> nonFiniteInputSamples { 0 };          // audio: input samples taken as silence
    std::atomic<int64_t> silencedSlices { 0 };                 // audio: slices the non-finite guard silenced
    std::atomic<float> outputPeakBeforeClamp { 0.0f };         // audio, per processed block: largest |output| before the clamp
    juce::String missingImpulsePath[2];                        // message
    double currentSampleRate = 48000.0;                        // prepareToPlay

    // The DSP blocks, in construction order.
    qtx::NoiseGate gate;
    qtx::TunerAnalyzer tuner;
    qtx::Compressor compressor;
    qtx::SynthPedal synth;
    qtx::CityPedal city;
    qtx::AmpEngine amps[2];
    qtx::CabinetSlot cabinets[2];
    qtx::Doubler doubler;
    qtx::GraphicEq eq;
    qtx::KUnitSection postSection;
    qtx::KUnitSection preAmpSection;

    std::unique_ptr<qtx::PresetManager> presetManager;

private:
    /** The cached raw parameter values, read once per block by the audio thread. */
    struct ParameterPointers
    {
        using Value = std::atomic<float>*;
        Value inGain, limitOn;
        std::array<Value, qtx::ampKnobs.size()> ampKnob;
        Value channel, bypass, ampOn, gateOn, gateThresh, compOn, comp, doublerOn, doubler;
        Value synOn, synWave, synOct, synArp, synPattern, synBraam, synMix, synMode;
        Value cityOn, ctCutoff, ctReso, ctSweep, ctHum, ctMemory, ctMix, ctOutput, ctMode;
        Value synSync, ampOct, preBypass, cabBypass, postBypass;
        Value cab[2][qtx::numCabFields];
        Value cabBOn, eqOn, eqLow, eqHigh;
        std::array<Value, qtx::numEqBands> eqBand;
        std::array<Value, qtx::numKUnitModules> kOn, kMix, kAmount;
    };

    /** The transport as the SYNTH arpeggiator sees it. */
    struct Transport
    {
        double tempo = 120.0;
        double beat = 0.0;
        bool beatKnown = false;
        bool playing = false;
    };

    /** What one block needs that the slices share. */
    struct BlockContext
    {
        juce::AudioBuffer<float>* buffer = nullptr;
        int numIn = 0;
        int numOut = 0;
        bool bypassed = false;
        float peakBeforeClamp = 0.0f;
        qtx::AmpSettings ampSettings;
        Transport transport;
    };

    void timerCallback() override;
    void cacheParameterPointers();
    void restoreImpulseFile (int slot, const juce::String& path);
    juce::String impulsePathForState (int slot) const;

    float value (const std::atomic<float>* p) const noexcept { return p->load (std::memory_order_relaxed); }
    bool isOn (const std::atomic<float>* p) const noexcept { return value (p) >= 0.5f; }
    /** The choice as an index in 0..lastIndex; a NaN value selects the first choice. */
    int choiceIndex (const std::atomic<float>* p, int lastIndex) const noexcept;
    int channelParameter() const noexcept;

    // Per-block settings and routing.
    qtx::AmpSettings makeAmpSettings() const;
    std::array<float, qtx::GraphicEq::numGains> makeEqGains() const;
    void updatePedalSettings();
    void updateKUnitSettings();
    void resetProcessingState();
    void setCabinetGainTargets (bool snap);
    void resetOctaveLayer();
    void resetCabinetB();

    // Block processing.
    void processFullyBypassed (juce::AudioBuffer<float>& buffer, int numIn, int numOut, int n);
    void applyBlockSettings (BlockContext& context);
    Transport readTransport();
    void processSlice (BlockContext& context, int pos, int len);
    void startChannelChangeIfNeeded (const qtx::AmpSettings& settings);
    void readMonoInput (const juce::AudioBuffer<float>& buffer, int numIn, int pos, int len);
    void measureCalibration (int len);
    void applyInputGain (int len);
    void detectAttacks (int len);
    void copyDry (const juce::AudioBuffer<float>& buffer, int numIn, int numOut, int pos, int len);
    void processOctaveLayer (int len);
    void processAmpStage (int len);
    void processCabinets (int len);
    void processLimiter (int len);
    void applyTunerMuteAndMeters (int len);
    void feedAnalyzer (int len);
    bool writeOutput (BlockContext& context, int pos, int len);

    static float followPeak (float envelope, float x, float release) noexcept
    {
        return x <= envelope ? (envelope - x) * release + x : x;
    }

    ParameterPointers params {};

    // Octave-down layer.
    qtx::PitchShifter octaveShifter;
    double octaveLowPassCoefficient = 0.0, octaveLowPassState = 0.0;
    double octaveHighPassCoefficient = 0.0, octaveHighPassPrevious = 0.0, octaveHighPassState = 0.0;
    qtx::LinearSmoother octaveWet;
    bool octaveActive = false;

    // Ramps and detector state of the block processing.
    qtx::LinearSmoother inputGainRamp;
    float limiterGain = 1.0f;
    float limiterRelease = 0.9999f;
    qtx::LinearSmoother tunerMuteRamp;
    qtx::LinearSmoother ampPowerRamp;
    bool previousAmpOn = true;
    std::array<qtx::LinearSmoother, 4> cabGainRamps; // A left, A right, B left, B right
    qtx::LinearSmoother cabBRamp;
    bool previousCabBOn = false;
    float inputFollower = 0.0f, ampFollower = 0.0f, outputFollower = 0.0f, lowBandFollower = 0.0f;
    float followerRelease = 0.999f;
    float lowBandState1 = 0.0f, lowBandState2 = 0.0f, lowBandCoefficient = 0.0f;
    float attackFast = 0.0f, attackSlow = 0.0f;
    float attackFastRelease = 0.0f, attackSlowCoefficient = 0.0f;
    int attackHoldoffCounter = 0;
    int attackHoldoff = 2400;

    int activeAmp = 0;
    bool ampCrossfading = false;
    int crossfadePosition = 0;
    int crossfadeLength = 1;

    float bypassFade = 0.0f;
    float bypassFadeStep = 0.001f;
    bool resetNeeded = true;
    int sliceSize = 512;
    int processingChannels = 2;
    bool prepared = false;

    std::vector<float> monoBuffer, ampBuffer, crossfadeBuffer;
    juce::AudioBuffer<float> workBuffer, cabBBuffer, dryBuffer;

    // Input calibration: a restart reaches the audio thread through the request
    // counter, so only the audio thread writes the measurement itself.
    std::atomic<int> calibrationState { 0 };
    std::atomic<int> calibrationRequest { 0 };
    std::atomic<int> calibrationSamples { 0 };
    std::atomic<int> calibrationSeenRequest { 0 }; // the request calibrationSamples counts for
    float calibrationPeak = 0.0f;        // audio
    float calibrationResultDb = 0.0f;    // audio, published by the 1 -> 2 exchange
    int calibrationResultRequest = 0;    // audio, published with the result

    static constexpr int analysisCapacity = 8192;
    juce::AbstractFifo analysisFifo { analysisCapacity };
    std::vector<float> analysisBuffer = std::vector<float> (analysisCapacity, 0.0f);
    bool analysisToggle = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuentarixProcessor)
};
