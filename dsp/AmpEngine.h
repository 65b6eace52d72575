#pragma once

#include "dsp/AmpCircuitModel.h"
#include "dsp/AmpVoicing.h"
#include "dsp/FilterDesign.h"
#include "dsp/LinearSmoother.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

namespace qtx
{

/** The seven amplifier knobs, each 0..1. */
struct AmpSettings
{
    float gain = 0.7f;
    float low = 0.55f;
    float lowMid = 0.4f;
    float highMid = 0.65f;
    float high = 0.55f;
    float presence = 0.6f;
    float master = 0.5f;
};

/** One three-channel amplifier: oversampled preamp stages, tone stack, tone controls and a
    power section with feedback; CLEAN adds an output compressor. Mono, reads one buffer and
    writes another (they may be the same). */
class AmpEngine
{
public:
    /** Allocates the oversampler and work buffer; call with the audio stopped. */
    void prepare (double newSampleRate, int newBlockSize);

    /** Selects 0 CLEAN, 1 CRUNCH or 2 LEAD (clamped) and designs its filters; keeps the filter states. */
    void setChannel (int newChannel);
    int getChannel() const noexcept { return channel; }

    /** Starts 50 ms ramps toward the new knob values. */
    void setParameters (const AmpSettings& newSettings);

    /** Clears every processing state and jumps the knobs to their last settings. */
    void reset();

    /** Processes min(n, prepared block size) samples; does nothing before prepare. */
    void process (const float* in, float* out, int n);

private:
    static constexpr int numKnobs = 7;
    static constexpr int controlInterval = 32;

    struct OnePoleHighPass
    {
        double a = 0.0, previousInput = 0.0, output = 0.0;

        double process (double x) noexcept
        {
            output = a * (output + x - previousInput);
            previousInput = x;
            return output;
        }

        void clear() noexcept { previousInput = output = 0.0; }
    };

    struct Stage
    {
        OnePoleHighPass coupling;
        Biquad shelf, peak, bright;
        double lowPassA = 0.0, lowPassState = 0.0;
        float envelope = 0.0f;
        float operatingPoint = 0.0f;
        float restingTransfer = 0.0f;   // the shape at the operating point, subtracted so silence stays silent
        float drive = 1.0f;
        int samplesToBiasUpdate = 0;   // the stage's own control tick, in step with the engine's
        float inverseKneePos = 1.0f, inverseKneeNeg = 1.0f;
        bool shelfOn = false, peakOn = false, brightOn = false;

        float filter (float x) noexcept;
        /** Drives the stage and follows its level; returns the point on the curve that ShaperBank shapes. */
        float drivePoint (float x, const EnvelopeCoefficients& coefficients) noexcept;
        float smooth (float x, float level) noexcept;
        float shape (float v) const noexcept;
        /** Moves the operating point by the stage's envelope (its sag). */
        void updateBias (const AmpStageVoicing& v) noexcept;
        void clear() noexcept;
    };

    /** The preamp stages' waveshapers, run as one vector operation on the pipeline's lanes:
        the stages work on different samples in the same pass. */
    struct ShaperBank
    {
        using Lanes = float __attribute__ ((vector_size (16)));   // one stage a lane
        static constexpr int firstLane = 3, stride = 3;            // where the stages' drive points sit

        Lanes restingTransfer {}, inverseKneePos {}, inverseKneeNeg {};
        Lanes active {};   // 1 for a stage the channel runs; the others pass their input on

        void load (const std::array<Stage, 4>& preampStages, int stageCount) noexcept;
        /** Shapes lanes[firstLane + stride * i] of every stage i in place. */
        void process (float* lanes) const noexcept;
        static Lanes squareRoot (Lanes x) noexcept;
    };

    /** What the knobs set: a control tick designs a new set, and each step of the pipeline
        takes its part of it from the tick's sample on. */
    struct KnobControls
    {
        float preampDrive = 1.0f;
        std::array<BiquadCoefficients, 2> inputHighPass;
        BiquadCoefficients firstPeak, bright;
        std::array<float, 4> drives {};
        std::array<BiquadCoefficients, 4> toneControls;
        float presenceFeedback = 0.5f, powerInputGain = 1.0f, sagDepth = 0.2f, outputLevel = 1.0f;
    };

    /** A step's place in the run: counts the samples it has taken, and takes the pending
        controls on the sample where their tick landed. */
    struct ControlFollower
    {
        int position = 0;

        bool reachesTick (int tickSample) noexcept { return position++ == tickSample; }
    };

    void releaseOversampling();
    void designStages();
    void designInputHighPass (std::array<BiquadCoefficients, 2>& sections, double frequency) const;
    void updateStageBias() noexcept;
    /** Brings pendingControls to the applied knob values from the values it was designed for
        (-1 for none); the parts the channel keeps fixed are copied from the running ones. */
    void designKnobControls (const std::array<float, numKnobs>& designedFor) noexcept;
    void snapParameters() noexcept;
    /** Makes the next sample a control tick, for the engine and every stage. */
    void restartControlTicks() noexcept;
    /** Advances the knob ramps one control interval; when they moved, designs the pending controls
        and marks the sample they start on. */
    void runControlTick (int sample) noexcept;
    /** True when no control tick can change a knob's value before the next setParameters. */
    bool knobsSettled() const noexcept;
    /** Runs n oversampled samples in place through the input filter, the preamp stages, the
        tone circuits and the power section, the stages' own control ticks included; with
        followTicks, the engine's control ticks too, else the knobs must be settled. */
    template <bool followTicks>
    void runStages (float* x, int n) noexcept;
    void processStagesSettled (float* x, int n) noexcept;
    void processStagesFollowingTicks (float* x, int n) noexcept;
    float processPowerSection (float x) noexcept;
    void writeOutput (float* out, int n) noexcept;

    double sampleRate = 48000.0;
    double oversampledRate = 192000.0;
    int blockSize = 512;
    int channel = 1;
    AmpVoicing voicing;

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    juce::AudioBuffer<float> work;

    OnePoleHighPass dcHighPass;
    std::array<Biquad, 2> inputHighPass;
    bool inputHighPassOn = false;

    std::array<Stage, 4> stages;

    std::array<Biquad, 2> postLowPass;
    Biquad postShelf, postPeak;
    bool postShelfOn = false, postPeakOn = false;

    AmpCircuitModel toneStack;
    std::array<Biquad, 4> toneControls;   // low shelf, low-mid peak, high-mid peak, high shelf

    OnePoleHighPass presenceHighPass;
    double resonanceA = 0.0, resonanceState = 0.0;
    OnePoleHighPass outputHighPass;
    float feedback = 0.0f;
    float powerEnvelope = 0.0f;

    float compressorEnvelope = 0.0f;
    EnvelopeCoefficients compressorEnvelopeCoefficients;   // base rate
    float compressorFactor = 1.0f;

    EnvelopeCoefficients stageEnvelopeCoefficients, powerEnvelopeCoefficients;   // oversampled rate

    AmpSettings settings;
    std::array<LinearSmoother, numKnobs> smoothers;
    std::array<float, numKnobs> applied { -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f };
    int controlCountdown = 0;   // oversampled samples until the next control tick
    KnobControls pendingControls;
    int pendingControlSample = -1;   // the sample of the current run the pending controls start on; -1 for none

    float preampDrive = 1.0f;
    float toneMakeup = 1.0f;
    float powerInputGain = 1.0f;
    float presenceFeedback = 0.5f;
    float outputLevel = 1.0f;
    float sagDepth = 0.2f;
};

} // namespace qtx
