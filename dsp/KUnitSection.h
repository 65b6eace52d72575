#pragma once

#include "dsp/DelayLine.h"
#include "dsp/FilterDesign.h"
#include "dsp/KUnitMath.h"
#include "dsp/KUnitFilters.h"
#include "dsp/LinearSmoother.h"
#include "dsp/PitchShifter.h"
#include "dsp/RandomGlide.h"
#include "dsp/SpacetimeReverb.h"
#include "dsp/SpectralFrame.h"
#include "dsp/TripleBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace qtx
{

/** One K-7730 module's settings: amount is in the module's own unit. */
struct KUnitModuleSettings
{
    bool on = false;
    float mix = 0.5f;
    float amount = 0.5f;
};

/** The twenty module records the processor fills each block, in module table order. */
struct KUnitSettings
{
    static constexpr int numModules = 20;
    std::array<KUnitModuleSettings, numModules> modules {};
};

/** A module's three ramps; the on ramp's value is the module's fade gain. */
struct KUnitModuleSlot
{
    LinearSmoother on, mix, amount;
    bool idle = true; // silent, with stale state that is cleared when it wakes

    bool isActive() const noexcept { return on.isActive(); }
};

/** What the K-unit page draws for one GRAIN voice. */
struct KUnitGrainRecord
{
    float position = 0.0f; // 0..1, how far behind the write head
    float level = 0.0f;
    float pitch = 0.0f;    // octaves, -1 when reversed
    float progress = 0.0f;
};

/** One GRAIN voice reading the grain buffer. */
struct GrainVoice
{
    bool active = false;
    double position = 0.0; // buffer samples, not wrapped
    double ratio = 1.0;    // negative plays backwards
    int length = 1;
    int age = 0;
    float pan = 0.5f;
    float gain = 1.0f;
};

/** One MEMORY recall head. */
struct MemoryHead
{
    bool active = false;
    double position = 0.0;
    double ratio = 1.0;
    int length = 1;
    int age = 0;
    int fade = 1;
    float gain = 1.0f;
};

/** One complete K-7730 unit: twenty modules in four sections (harmonics, time, space, chaos)
    with per-module fades, idle handling, a shared modulation source, a final dry/wet and soft
    limit, and the values the K-unit page shows.

    The frame lives in KUnitSection.cpp; each section's modules in their own source file. */
class KUnitSection
{
public:
    enum Module : int
    {
        synthModule, octaveModule, detuneModule, fmModule, ghostModule, formantModule,
        grainModule, memoryModule, timeModule, feedbackModule, mutateModule,
        filterModule, resonanceModule, smearModule, sizeModule, shimmerModule,
        driftModule, chaosModule, cityModule, singularityModule,
        numModules
    };

    static constexpr int numGrainVoices = 32;

    /** What the K-unit page shows of the section, measured at the end of each call. */
    struct Meters
    {
        std::array<float, numModules> moduleActivity {};
        std::array<float, 4> modulatorValue {};
        float singularityDrop = 0.0f;
        float grainFill = 0.0f;
        float inputPeak = 0.0f;
        std::array<KUnitGrainRecord, numGrainVoices> grainRecords {};
    };

    /** Sizes every buffer for blocks of up to maxBlock samples, designs the fixed filters and resets (allocates). */
    void prepare (double sampleRate, int maxBlock);
    /** Snaps every ramp and clears the state of every module that stays on; idle modules are cleared when they wake. */
    void reset();
    /** Takes the module settings as ramp targets, each amount clamped to its module's range
        (NaN becomes the range's lower end). */
    void setParameters (const KUnitSettings& settings);
    /** Processes up to maxBlock samples in place; right may be null (mono).
        Returns false when a non-finite sample had to be replaced by silence: the caller should
        then reset, because the state that produced it may stay poisoned. */
    [[nodiscard]] bool process (float* left, float* right, int numSamples);
    /** Clears one module's state as it wakes; indices outside 0..19 do nothing. */
    void resetModule (int module);

    void processHarmonicsSection (float* left, float* right, int numSamples);
    void processTimeSection (float* left, float* right, int numSamples);
    void processSpaceSection (float* left, float* right, int numSamples);
    void processChaosSection (float* left, float* right, int numSamples);

    // Frame.
    std::array<KUnitModuleSlot, numModules> slots {};
    double sampleRate = 48000.0;
    int maxBlock = 512;
    uint32_t noiseState = 8265; // shared by GRAIN, MEMORY, MUTATE, CITY and SINGULARITY; never reseeded
    std::array<RandomGlide, 4> modulators { RandomGlide (3), RandomGlide (5), RandomGlide (7), RandomGlide (9) };
    std::array<std::vector<float>, 4> modulation;
    std::vector<float> singularityDepth;
    float lastSingularityDepth = 0.0f;
    // The frame ticks the on ramps of CHAOS and SINGULARITY ahead of the sections: their on
    // values per sample, and whether they ran at the start of the block (a fade-out that ends
    // inside the block still counts for the whole block).
    std::vector<float> chaosFade, singularityFade;
    bool chaosRunning = false, singularityRunning = false;

    // Harmonics: the pitch tracker shared by SYNTH and OCTAVE, and the voice.
    std::array<StateVariableFilter, 2> trackerFilters;
    std::array<StateVariableFilter, 2> voiceFilters;
    float envelopeAttack = 0.0f, envelopeRelease = 0.0f;
    float envelope = 0.0f;
    float squareFundamental = 0.0f;
    float squareDown = 1.0f;
    float squareUp = 0.0f;
    float previousState = 0.0f;
    float averageLevel = 0.0f;
    // Harmonics: DETUNE, FM, GHOST, FORMANT.
    std::array<PitchShifter, 2> ghostShifters;  // octave, fifth or twelfth
    std::array<PitchShifter, 2> detuneShifters; // up, down
    std::array<DelayLine, 2> ghostLines;
    std::array<OnePoleLowPass, 2> ghostDamping;
    OnePoleHighPass fmBlocker;
    std::array<std::array<StateVariableFilter, 3>, 2> formantFilters;
    int formantCountdown = 0;

    // Time: GRAIN and MEMORY record into rings that are never zero-filled on the audio thread;
    // a reset restarts writing at index 0 and unwritten samples read as silence.
    juce::AudioBuffer<float> grainBuffer, memoryBuffer;
    int grainWrite = 0, memoryWrite = 0;
    int memoryRecorded = 0, grainRecorded = 0;
    std::array<GrainVoice, numGrainVoices> grains {};
    double grainPhase = 0.0;
    std::array<MemoryHead, 2> memoryHeads {};
    int memoryCountdown = 0;
    std::array<OnePoleLowPass, 2> memoryTone;
    // Time: TIME, FEEDBACK, MUTATE. The delay lines are cleared the same lazy way.
    std::array<DelayLine, 2> timeLines;
    int timeRecorded = 0; // samples written into the lines since their reset, capped at their size
    double timeDelay = 0.0;
    std::array<PitchShifter, 2> mutateShifters;
    std::array<StateVariableFilter, 2> mutateFilters;
    double mutateRatio = 1.0;
    int mutateCountdown = 0;
    float mutateFrequency = 0.0f;
    std::array<OnePoleHighPass, 2> feedbackHighPass;
    std::array<OnePoleLowPass, 2> feedbackLowPass;

    // Space: FILTER, RESONANCE, SMEAR; SIZE, SHIMMER and SINGULARITY share the reverb.
    std::array<StateVariableFilter, 2> filterFilters;
    int filterCountdown = 0;
    std::array<DelayLine, 4> resonanceLines;
    std::array<OnePoleLowPass, 4> resonanceDamping;
    std::array<double, 4> resonancePeriods {};
    std::array<double, 4> resonanceLag {}; // samples the loop adds to its read delay at the string's pitch
    std::array<SpectralFrame, 2> smearFrames;
    SpacetimeReverb reverb;

    // Chaos: DRIFT, CITY and SINGULARITY.
    std::array<DelayLine, 2> driftLines;
    std::array<RandomGlide, 2> driftModulators { RandomGlide (41), RandomGlide (43) };
    std::array<StateVariableFilter, 3> cityBands;
    StateVariableFilter cityDroneFilter;
    OnePoleHighPass cityHissHighPass;
    OnePoleLowPass cityHissLowPass, cityRumbleLow, cityRumbleHigh;
    std::array<double, 3> cityDronePhases {};
    float crackle = 0.0f;
    float crackleDecay = 0.0f, cityAttack = 0.0f, cityRelease = 0.0f;
    float cityEnvelope = 0.0f;
    std::array<PitchShifter, 2> singularityShifters;
    double singularityPitch = 0.0; // the collapse in semitones, published as singularityDrop
    std::array<OnePoleLowPass, 2> singularityTone;

    // Dry copies of both channels and the substitute right channel of a mono call.
    juce::AudioBuffer<float> scratch;

    // The audio thread's meters, handed whole to the K-unit page after each call.
    Meters meters;
    TripleBuffer<Meters> publishedMeters;
    float limiterInputPeak = 0.0f; // largest |sample| of the last call before the soft limit, which hides it
    std::array<float, numModules> activityPeak {};
    float activityDecay = 0.999f;

private:
    struct Ramps
    {
        float on, mix, amount;
    };

    bool isActive (int module) const noexcept { return slots[(size_t) module].isActive(); }
    bool anyActive (int firstModule, int endModule) const noexcept;
    // Defined here, not in KUnitSection.cpp: every module's per-sample loop in the other
    // section sources calls them, and only an inline definition keeps them out of a call.
    Ramps tickRamps (int module) noexcept
    {
        auto& slot = slots[(size_t) module];
        return { slot.on.tick(), slot.mix.tick(), slot.amount.tick() };
    }

    void raiseActivity (int module, float level) noexcept
    {
        auto& peak = activityPeak[(size_t) module];
        peak = std::max (peak, level);
    }

    float drawUniform() noexcept
    {
        noiseState = xorshift32 (noiseState);
        return unitFromState (noiseState);
    }

    // Frame steps.
    void wakeAndRetireModules();
    void generateModulation (int numSamples);
    bool mixDryAndLimit (float* left, float* right, int numSamples);
    void publishMeters (int numSamples);
    void updateGrainRecords();

    // Harmonics section.
    void prepareHarmonics();
    void resetHarmonicsModule (int module);
    void clearTracker();
    float trackPitch (float mono, float averageCoefficient);
    float octaveSource (float level);
    float synthVoice (int sampleIndex, float source, float level, float modulationValue, float depth, float& dryGain);
    void processFm (float& left, float& right, float mono, float voice, float level, float depth);
    void processGhost (float& left, float& right, float mono, float modulationValue, float depth);
    void processDetune (float& left, float& right, float modulationValue, float depth);
    void processFormant (float& left, float& right, float level, float modulationValue, float depth);

    // Time section.
    void prepareTime();
    void resetTimeModule (int module);
    void processGrain (float& left, float& right, float depth, float modulationValue);
    void startGrain (float amount, float rate, float depth, float modulationValue);
    void processMemory (float& left, float& right, float depth);
    void startRecall (float amount, float depth);
    void processDelay (float& left, float& right, float depth, float modulationValue, double glide);
    void mutateRepeats (float& repeatLeft, float& repeatRight);
    float readTimeLine (int channel, double delay) const noexcept;

    // Space section.
    void prepareSpace();
    void resetSpaceModule (int module);
    bool reverbIdleApartFrom (int module) const noexcept;
    void processFilter (float& left, float& right, float modulationValue, float depth, Ramps resonance);
    void processResonance (float& left, float& right, float modulationValue, float depth, Ramps resonance);
    void processSmear (int sampleIndex, float& left, float& right, float depth);
    void processReverb (int sampleIndex, float& left, float& right, float modulationValue, float depth);

    // Chaos section.
    void prepareChaos();
    void resetChaosModule (int module);
    void processDrift (float& left, float& right, float modulationValue, float depth);
    void processCity (float& left, float& right, float modulationValue);
    void processSingularity (float& left, float& right, float depth, float on);
};

} // namespace qtx
