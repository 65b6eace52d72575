/*
 * Models one amplifier channel at an oversampled rate. process high-passes the input at the host
 * rate and upsamples it. It then runs it through up to four driven stages, post filters, a fixed
 * tone stack, four tone-control filters and a power section with negative feedback, before
 * downsampling. writeOutput then applies an optional compressor and soft ceiling. prepare must run
 * first: it sizes the oversampler and work buffer, and setChannel loads a voicing and redesigns
 * the fixed filters. Knob changes pass through smoothers that are sampled every controlInterval
 * oversampled samples; runControlTick designs the new filters into pendingControls, and each
 * pipeline step takes its share on the sample where the tick lands.
 */
#include "dsp/AmpEngine.h"

#include "dsp/CpuTargets.h"
#include "dsp/SkewedPipeline.h"

#include <algorithm>
#include <cmath>

namespace qtx
{
namespace
{
    // Q values of a 4th-order Butterworth as two biquad sections.
    constexpr double butterworthQ[2] { 0.5412, 1.3066 };

    // 6 dB gives about 2.0.
    double decibelsToGain (double db) noexcept { return std::pow (10.0, db / 20.0); }

    // Tone-control law: 0 -> -15 dB, 0.5 -> 0 dB, 1 -> +15 dB, flatter around the middle.
    double toneControlDb (float knob) noexcept
    {
        const double u = 2.0 * knob - 1.0;
        // A knob of 0.75 gives u = 0.5 and 4.5 + 0.75 = 5.25 dB; a knob of 0.25 gives -5.25 dB.
        return 9.0 * u + 6.0 * u * u * u;
    }

    float follow (float envelope, float input, const EnvelopeCoefficients& c) noexcept
    {
        // The attack coefficient applies while the input is above the envelope, the release
        // coefficient while it is below. Each is the share of the old envelope kept per sample, so
        // a value near 1 moves slowly.
        const float coefficient = input > envelope ? c.attack : c.release;
        return (envelope - input) * coefficient + input;
    }

    std::array<float, 7> knobValues (const AmpSettings& s) noexcept
    {
        // The order must match the Knob enum and the smoothers' indices.
        return { s.gain, s.low, s.lowMid, s.highMid, s.high, s.presence, s.master };
    }

    enum Knob { gainKnob, lowKnob, lowMidKnob, highMidKnob, highKnob, presenceKnob, masterKnob };
} // namespace

//==============================================================================
forcedinline float AmpEngine::Stage::filter (float x) noexcept
{
    // The coupling filter always runs; the shelf, peak and bright filters run only when their
    // flags are set.
    x = (float) coupling.process (x);

    if (shelfOn)
        x = shelf.process (x);
    if (peakOn)
        x = peak.process (x);
    if (brightOn)
        x = bright.process (x);

    return x;
}

forcedinline float AmpEngine::Stage::drivePoint (float x, const EnvelopeCoefficients& coefficients) noexcept
{
    const float d = x * drive;
    // Only the positive part of the driven signal feeds the envelope, which updateBias later reads
    // as sag.
    envelope = follow (envelope, std::max (d, 0.0f), coefficients);
    return d + operatingPoint;
}

forcedinline float AmpEngine::Stage::smooth (float x, float level) noexcept
{
    // One-pole low-pass kept in double precision, then scaled by the stage's level.
    lowPassState = lowPassA * lowPassState + (1.0 - lowPassA) * x;
    return (float) lowPassState * level;
}

forcedinline float AmpEngine::Stage::shape (float v) const noexcept
{
    if (v >= 0.0f)
    {
        const float t = v * inverseKneePos;
        // Approaches kneePos without reaching it; v = kneePos gives about 0.707 kneePos.
        return v / std::sqrt (1.0f + t * t);
    }

    // The negative half saturates harder: a fourth-power knee, its root taken as two square roots.
    const float t = v * inverseKneeNeg;
    const float t2 = t * t;
    return v / std::sqrt (std::sqrt (1.0f + t2 * t2));
}

void AmpEngine::Stage::updateBias (const AmpStageVoicing& v) noexcept
{
    // The operating point falls as the envelope grows, with the envelope capped at 4.
    // restingTransfer is the output at zero signal, which ShaperBank subtracts.
    operatingPoint = v.bias - std::min (envelope, 4.0f) * v.sag;
    restingTransfer = shape (operatingPoint);
}

void AmpEngine::ShaperBank::load (const std::array<Stage, 4>& preampStages, int stageCount) noexcept
{
    for (int i = 0; i < 4; ++i)
    {
        const auto& stage = preampStages[(size_t) i];
        restingTransfer[i] = stage.restingTransfer;
        inverseKneePos[i] = stage.inverseKneePos;
        inverseKneeNeg[i] = stage.inverseKneeNeg;
        // Lanes at or beyond stageCount pass their value through unchanged.
        active[i] = i < stageCount ? 1.0f : 0.0f;
    }
}

forcedinline AmpEngine::ShaperBank::Lanes AmpEngine::ShaperBank::squareRoot (Lanes x) noexcept
{
   #if JUCE_USE_SSE_INTRINSICS
    // One SSE instruction takes four square roots; the fallback takes them one at a time.
    return _mm_sqrt_ps (x);
   #else
    for (int i = 0; i < 4; ++i)
        x[i] = std::sqrt (x[i]);
    return x;
   #endif
}

forcedinline void AmpEngine::ShaperBank::process (float* lanes) const noexcept
{
    // The four stages' samples sit stride apart from firstLane, one stage per lane.
    const Lanes v { lanes[firstLane], lanes[firstLane + stride], lanes[firstLane + 2 * stride], lanes[firstLane + 3 * stride] };

    // Stage::shape in every lane: both halves worked out, the sign picks one.
    const Lanes tp = v * inverseKneePos;
    const Lanes tn = v * inverseKneeNeg;
    const Lanes tn2 = tn * tn;
    const Lanes positive = squareRoot (1.0f + tp * tp);
    // The double square root is the fourth root that Stage::shape uses for the negative half.
    const Lanes negative = squareRoot (squareRoot (1.0f + tn2 * tn2));
    const Lanes shaped = v / (v >= 0.0f ? positive : negative);

    // Each stage inverts, and is 0 for a silent input because its resting value is taken off.
    const Lanes out = active != 0.0f ? restingTransfer - shaped : v;

    for (int i = 0; i < 4; ++i)
        lanes[firstLane + stride * i] = out[i];
}

//==============================================================================
void AmpEngine::Stage::clear() noexcept
{
    coupling.clear();
    shelf.clear();
    peak.clear();
    bright.clear();
    lowPassState = 0.0;
    // With the envelope at zero, the next updateBias returns the operating point to the voicing's
    // bias.
    envelope = 0.0f;
}

//==============================================================================
void AmpEngine::prepare (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    // The factor is 16 up to 50 kHz, 8 up to 100 kHz and 4 above, so 48, 96 and 192 kHz all run at
    // 768 kHz.
    const int exponent = sampleRate <= 50000.0 ? 4 : (sampleRate <= 100000.0 ? 3 : 2);
    oversampledRate = std::ldexp (sampleRate, exponent);
    // At least 1; process clamps n to this size, which the work buffer and oversampler are sized
    // for.
    blockSize = std::max (newBlockSize, 1);

    releaseOversampling();
    // The explicit constructor's maximum-quality polyphase IIR stages have exactly the widths and
    // attenuations wanted here (0.05/0.1 up at -90 + 10n dB, 0.06/0.12 down at -75 + 10n dB);
    // the one-argument constructor would leave a dummy stage in front of them.
    oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        1, (size_t) exponent, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler->initProcessing ((size_t) blockSize);
    oversampler->reset();

    if (work.getNumChannels() != 1 || work.getNumSamples() != blockSize)
        work.setSize (1, blockSize);

    for (auto& smoother : smoothers)
        smoother.setRampTime (0.05, oversampledRate);

    FilterDesign::envelope (stageEnvelopeCoefficients, oversampledRate, 1.5, 70.0);
    FilterDesign::envelope (powerEnvelopeCoefficients, oversampledRate, 12.0, 160.0);
    // The compressor runs after downsampling, so its envelope is designed at the host rate; the
    // other two envelopes run oversampled.
    FilterDesign::envelope (compressorEnvelopeCoefficients, sampleRate, 2.0, 140.0);

    // setChannel redesigns every filter for the new rates; reset then clears all state and jumps
    // the knobs to their targets.
    setChannel (channel);
    reset();
}

void AmpEngine::releaseOversampling()
{
    oversampler.reset();
}

void AmpEngine::setChannel (int newChannel)
{
    // Clamped to 0..2, the index into ampVoicings.
    channel = std::clamp (newChannel, 0, 2);
    voicing = ampVoicings()[(size_t) channel];
    designStages();
}

void AmpEngine::setParameters (const AmpSettings& newSettings)
{
    settings = newSettings;
    const auto values = knobValues (settings);

    // Only the targets change; the sound follows at later control ticks.
    for (size_t k = 0; k < smoothers.size(); ++k)
        smoothers[k].setTarget (values[k]);
}

void AmpEngine::reset()
{
    // Safe to call before prepare, when no oversampler exists yet.
    if (oversampler != nullptr)
        oversampler->reset();

    dcHighPass.clear();

    for (auto& section : inputHighPass)
        section.clear();

    for (auto& stage : stages)
        stage.clear();

    for (auto& section : postLowPass)
        section.clear();

    postShelf.clear();
    postPeak.clear();
    // Zeroing the history currents discharges the tone stack's capacitors.
    toneStack.s1 = toneStack.s2 = toneStack.s3 = 0.0;

    for (auto& section : toneControls)
        section.clear();

    presenceHighPass.clear();
    resonanceState = 0.0;
    outputHighPass.clear();
    feedback = 0.0f;
    powerEnvelope = 0.0f;
    compressorEnvelope = 0.0f;
    compressorFactor = 1.0f;

    // Bias is recomputed from the cleared envelopes before the knobs are snapped.
    updateStageBias();
    snapParameters();
}

void AmpEngine::snapParameters() noexcept
{
    const auto values = knobValues (settings);

    for (size_t k = 0; k < smoothers.size(); ++k)
        smoothers[k].setImmediate (values[k]);

    // -1 differs from every applied value, so knobsSettled returns false and the next tick finds
    // every knob moved and redesigns all parts.
    applied.fill (-1.0f);
    restartControlTicks();
}

void AmpEngine::restartControlTicks() noexcept
{
    // A countdown of 0 fires a tick on the next sample; each stage's bias counter at 0 likewise
    // updates on its first sample.
    controlCountdown = 0;

    for (auto& stage : stages)
        stage.samplesToBiasUpdate = 0;
}

//==============================================================================
void AmpEngine::designStages()
{
    const double os = oversampledRate;

    // The DC high-pass runs at the host rate, before upsampling.
    FilterDesign::onePoleCoefficient (dcHighPass.a, sampleRate, 18.0);

    // A corner of 1 Hz or less turns the input high-pass off.
    inputHighPassOn = voicing.inputHighPassHz > 1.0f;
    if (inputHighPassOn)
    {
        std::array<BiquadCoefficients, 2> sections;
        designInputHighPass (sections, voicing.inputHighPassHz);

        for (size_t i = 0; i < inputHighPass.size(); ++i)
            inputHighPass[i].c = sections[i];
    }

    for (size_t i = 0; i < stages.size(); ++i)
    {
        const auto& v = voicing.stages[i];
        auto& stage = stages[i];

        FilterDesign::onePoleCoefficientSubHertz (stage.coupling.a, os, v.couplingHz);
        FilterDesign::lowShelf (stage.shelf.c, os, v.shelfHz, 0.7071, v.shelfDb);
        // Shelves and peaks within 0.01 dB of flat are skipped.
        stage.shelfOn = std::abs (v.shelfDb) > 0.01f;
        FilterDesign::peaking (stage.peak.c, os, v.peakHz, v.peakQ, v.peakDb);
        stage.peakOn = std::abs (v.peakDb) > 0.01f;
        stage.bright.c = {};
        // Only stage 0 can have a bright filter; its coefficients are zeroed here and set by
        // designKnobControls.
        stage.brightOn = i == 0 && v.brightDb > 0.01f;
        FilterDesign::onePoleCoefficient (stage.lowPassA, os, v.lowPassHz);
        stage.drive = v.drive;
        stage.inverseKneePos = 1.0f / v.kneePos;
        // The knees are stored inverted, so shaping multiplies instead of dividing.
        stage.inverseKneeNeg = 1.0f / v.kneeNeg;
    }

    updateStageBias();

    // Two sections with the Butterworth Q values make one fourth-order low-pass.
    for (size_t i = 0; i < postLowPass.size(); ++i)
        FilterDesign::lowPass (postLowPass[i].c, os, voicing.postLowPassHz, butterworthQ[i]);

    FilterDesign::lowShelf (postShelf.c, os, voicing.postShelfHz, 0.7071, voicing.postShelfDb);
    postShelfOn = std::abs (voicing.postShelfDb) > 0.01f;
    FilterDesign::peaking (postPeak.c, os, voicing.postPeakHz, voicing.postPeakQ, voicing.postPeakDb);
    postPeakOn = std::abs (voicing.postPeakDb) > 0.01f;

    // The tone-stack pots stay at a fixed voicing position; the tone knobs drive their own filters.
    toneStack.setComponents (voicing);
    toneStack.sampleRate = os;
    toneStack.treble = 0.6;
    toneStack.middle = 0.55;
    // e^-1.87 is about 0.154, which puts about 154 kΩ of a 1 MΩ bass pot in the circuit.
    toneStack.bass = std::exp (-1.87);
    toneStack.s1 = toneStack.s2 = toneStack.s3 = 0.0;
    toneStack.dirty = true;
    toneStack.design();

    toneMakeup = (float) decibelsToGain (voicing.toneMakeupDb);

    FilterDesign::onePoleCoefficientSubHertz (presenceHighPass.a, os, voicing.presenceHz);
    FilterDesign::onePoleCoefficient (resonanceA, os, voicing.resonanceHz);
    FilterDesign::onePoleCoefficient (outputHighPass.a, os, 28.0);

    // Forces every knob-driven part to be redesigned for the new voicing.
    applied.fill (-1.0f);
    restartControlTicks();
}

void AmpEngine::designInputHighPass (std::array<BiquadCoefficients, 2>& sections, double frequency) const
{
    for (size_t i = 0; i < sections.size(); ++i)
        FilterDesign::highPass (sections[i], oversampledRate, frequency, butterworthQ[i]);
}

void AmpEngine::updateStageBias() noexcept
{
    for (int i = 0; i < voicing.stageCount; ++i)
        stages[(size_t) i].updateBias (voicing.stages[(size_t) i]);
}

void AmpEngine::designKnobControls (const std::array<float, numKnobs>& designedFor) noexcept
{
    // Only the parts whose knobs moved are designed again: the rest of pendingControls already
    // holds what the same values give, and the designs (pow, sin, cos) dominate a ramp's tick.
    const auto changed = [&] (int knob) { return applied[(size_t) knob] != designedFor[(size_t) knob]; };
    auto& c = pendingControls;
    const double os = oversampledRate;
    // applied holds the new values; designedFor holds the values the current pendingControls were
    // designed for.
    const double g = applied[gainKnob];
    const double m = applied[masterKnob];
    const double p = applied[presenceKnob];
    // Gain 0.5 gives w of about 0.354.
    const double w = std::pow (1.0 - g, 1.5); // 1 at zero gain, 0 at full gain

    if (changed (gainKnob))
    {
        // The dB value runs from gainMinDb to gainMaxDb, with a cubic term that adds 4.5 dB at
        // full gain.
        c.preampDrive = (float) decibelsToGain (voicing.gainMinDb + (voicing.gainMaxDb - voicing.gainMinDb) * g + 4.5 * g * g * g);
        const float secondStageBoost = (float) decibelsToGain (g * voicing.secondStageBoostDb);

        // Starting from the current coefficients lets any section that is not redesigned keep
        // them.
        c.inputHighPass = { inputHighPass[0].c, inputHighPass[1].c };
        if (inputHighPassOn && voicing.inputHighPassLowGainHz > 1.0f)
            designInputHighPass (c.inputHighPass, voicing.inputHighPassHz + (voicing.inputHighPassLowGainHz - voicing.inputHighPassHz) * w);

        const auto& first = voicing.stages[0];

        c.firstPeak = stages[0].peak.c;
        // A value of -99 dB or below disables this gain-dependent peak.
        if (voicing.firstPeakLowGainDb > -99.0f)
            FilterDesign::peaking (c.firstPeak, os, first.peakHz, first.peakQ,
                                   first.peakDb + (voicing.firstPeakLowGainDb - first.peakDb) * w);

        c.bright = stages[0].bright.c;
        if (stages[0].brightOn)
        {
            const double brightDb = voicing.brightDbOverride > -99.0f ? voicing.brightDbOverride : first.brightDb;
            // The bright boost is full at zero gain and gone at full gain.
            FilterDesign::highShelf (c.bright, os, first.brightHz, 0.6, w * brightDb);
        }

        for (size_t i = 0; i < c.drives.size(); ++i)
            c.drives[i] = voicing.stages[i].drive * (i == 1 ? secondStageBoost : 1.0f);

        c.sagDepth = (float) (voicing.sagAmount + w * voicing.sagLowGainBoost);
        c.outputLevel = (float) decibelsToGain (voicing.outputDb + w * voicing.outputLowGainDb);
    }

    if (changed (lowKnob))
        FilterDesign::lowShelf (c.toneControls[0], os, 95.0, 0.7071, toneControlDb (applied[lowKnob]));
    if (changed (lowMidKnob))
        FilterDesign::peaking (c.toneControls[1], os, 420.0, 0.85, toneControlDb (applied[lowMidKnob]));
    if (changed (highMidKnob))
        FilterDesign::peaking (c.toneControls[2], os, 1700.0, 0.85, toneControlDb (applied[highMidKnob]));
    if (changed (highKnob))
        FilterDesign::highShelf (c.toneControls[3], os, 4200.0, 0.7071, toneControlDb (applied[highKnob]));

    // Above 1 + 1/feedbackDepth the presence loop gain passes 1 and the power section oscillates
    // near Nyquist; the cap keeps the loop gain at or below 0.97.
    const double presenceLimit = 1.0 + 0.97 / voicing.feedbackDepth;
    // Presence 1 gives 1.9 times presenceAmount before the cap; with a feedbackDepth of 0.5 the
    // cap is 2.94.
    c.presenceFeedback = (float) std::min (p * (1.0 + 0.9 * p * p * p) * voicing.presenceAmount, presenceLimit);

    // Master 0 gives zero power input gain; the 1.2 m³ term steepens the top of the knob's range.
    c.powerInputGain = (float) (2.0 * voicing.powerDrive * m * m * (1.0 + w * voicing.powerDriveLowGainBoost) * (1.0 + 1.2 * m * m * m));
}

//==============================================================================
void AmpEngine::process (const float* in, float* out, int n)
{
    if (oversampler == nullptr)
        return;

    n = std::min (n, blockSize);
    if (n < 1)
        return;

    juce::ScopedNoDenormals noDenormals;
    float* samples = work.getWritePointer (0);

    // DC is removed at the host rate, before upsampling.
    for (int i = 0; i < n; ++i)
        samples[i] = (float) dcHighPass.process (in[i]);

    float* channels[] = { samples };
    juce::dsp::AudioBlock<float> block (channels, 1, (size_t) n);
    auto oversampled = oversampler->processSamplesUp (block);
    float* x = oversampled.getChannelPointer (0);

    // count is n times the oversampling factor.
    const int count = (int) oversampled.getNumSamples();

    // Settled knobs skip the engine's ticks, which then change nothing: only the countdown moves on.
    if (knobsSettled())
    {
        processStagesSettled (x, count);
        // Moves the countdown back by count, wrapped into 0..controlInterval-1 even when count is
        // larger; with an interval of 32, a countdown of 5 and count 64, this gives ((5 - 64) % 32
        // + 32) % 32 = 5.
        controlCountdown = ((controlCountdown - count) % controlInterval + controlInterval) % controlInterval;
    }
    else
    {
        processStagesFollowingTicks (x, count);
    }
    // Downsampling writes back into the work buffer, which writeOutput reads.
    oversampler->processSamplesDown (block);
    writeOutput (out, n);
}

void AmpEngine::runControlTick (int sample) noexcept
{
    controlCountdown = controlInterval;

    bool moved = false;

    for (size_t k = 0; k < smoothers.size(); ++k)
        moved = std::abs (smoothers[k].tick (controlInterval) - applied[k]) > 1.0e-5f || moved;

    if (! moved)
        return;

    // The old values are copied before being overwritten, so designKnobControls can see which
    // knobs changed.
    const auto designedFor = applied;

    for (size_t k = 0; k < smoothers.size(); ++k)
        applied[k] = smoothers[k].current;

    designKnobControls (designedFor);
    // The sample within this block where each step swaps in the new controls.
    pendingControlSample = sample;
}

bool AmpEngine::knobsSettled() const noexcept
{
    for (size_t k = 0; k < smoothers.size(); ++k)
        if (smoothers[k].remaining > 0 || std::abs (smoothers[k].current - applied[k]) > 1.0e-5f)
            return false;

    return true;
}

template <bool followTicks>
forcedinline void AmpEngine::runStages (float* x, int n) noexcept
{
    // A control tick lands on one sample; every step takes its part of the new controls when it
    // reaches that sample, so the pipeline never has to drain at a tick. The pipeline is shorter
    // than a control interval: every step has taken one tick's controls before the next tick.
    pendingControlSample = -1;
    // One follower for each step that swaps controls, so each step can tell when its own sample
    // reaches the tick.
    ControlFollower inputFollower, firstFilterFollower, lowToneFollower, highToneFollower, powerFollower;
    std::array<ControlFollower, 4> driveFollowers;

    // Stages beyond the channel's count pass their input on untouched.
    auto filter = [this, &firstFilterFollower] (int i)
    {
        return [this, i, &firstFilterFollower] (float v)
        {
            if (followTicks && i == 0 && firstFilterFollower.reachesTick (pendingControlSample))
            {
                stages[0].peak.c = pendingControls.firstPeak;
                stages[0].bright.c = pendingControls.bright;
            }

            return i < voicing.stageCount ? stages[(size_t) i].filter (v) : v;
        };
    };
    auto smooth = [this] (int i) { return [this, i] (float v) { return i < voicing.stageCount ? stages[(size_t) i].smooth (v, voicing.stages[(size_t) i].level) : v; }; };

    ShaperBank shapers;
    // Loaded once per block from the stages; the bias step below keeps its restingTransfer in
    // step.
    shapers.load (stages, voicing.stageCount);

    // Each stage's bias moves at its own control tick, on the sample where the engine's tick lands.
    auto drivePoint = [this, &shapers, &driveFollowers] (int i)
    {
        return [this, i, &shapers, &driveFollowers] (float v)
        {
            auto& stage = stages[(size_t) i];

            // Drive is swapped even for unused stages, so they hold current values if the stage
            // count changes.
            if (followTicks && driveFollowers[(size_t) i].reachesTick (pendingControlSample))
                stage.drive = pendingControls.drives[(size_t) i];

            if (i >= voicing.stageCount)
                return v;

            if (stage.samplesToBiasUpdate == 0)
            {
                stage.samplesToBiasUpdate = controlInterval;
                stage.updateBias (voicing.stages[(size_t) i]);
                // shapers holds copies, so the new resting value has to be written into it as
                // well.
                shapers.restingTransfer[i] = stage.restingTransfer;
            }

            --stage.samplesToBiasUpdate;
            return stage.drivePoint (v, stageEnvelopeCoefficients);
        };
    };

    processSkewed (x, n,
        [&shapers] (float* lanes) { shapers.process (lanes); },
        [this, &inputFollower] (float v)
        {
            if constexpr (followTicks)
            {
                // Ticks are driven from the input step, so the tick's sample is the input's
                // position.
                if (controlCountdown == 0)
                    runControlTick (inputFollower.position);

                --controlCountdown;

                if (inputFollower.reachesTick (pendingControlSample))
                {
                    preampDrive = pendingControls.preampDrive;

                    for (size_t i = 0; i < inputHighPass.size(); ++i)
                        inputHighPass[i].c = pendingControls.inputHighPass[i];
                }
            }

            if (inputHighPassOn)
                for (auto& section : inputHighPass)
                    v = section.process (v);
            // The preamp drive is applied after the input high-pass.
            return v * preampDrive;
        },
        filter (0), drivePoint (0), smooth (0),
        filter (1), drivePoint (1), smooth (1),
        filter (2), drivePoint (2), smooth (2),
        filter (3), drivePoint (3), smooth (3),
        [this] (float v) { return postLowPass[0].process (v); },
        [this] (float v) { return postLowPass[1].process (v); },
        [this] (float v)
        {
            if (postShelfOn)
                v = postShelf.process (v);
            return postPeakOn ? postPeak.process (v) : v;
        },
        [this] (float v) { return toneStack.processSample (v) * toneMakeup; },
        [this, &lowToneFollower] (float v)
        {
            if (followTicks && lowToneFollower.reachesTick (pendingControlSample))
                for (size_t i : { 0u, 1u })
                    toneControls[i].c = pendingControls.toneControls[i];

            return toneControls[1].process (toneControls[0].process (v));
        },
        [this, &highToneFollower] (float v)
        {
            if (followTicks && highToneFollower.reachesTick (pendingControlSample))
                for (size_t i : { 2u, 3u })
                    toneControls[i].c = pendingControls.toneControls[i];

            return toneControls[3].process (toneControls[2].process (v));
        },
        [this, &powerFollower] (float v)
        {
            if (followTicks && powerFollower.reachesTick (pendingControlSample))
            {
                presenceFeedback = pendingControls.presenceFeedback;
                powerInputGain = pendingControls.powerInputGain;
                sagDepth = pendingControls.sagDepth;
                outputLevel = pendingControls.outputLevel;
            }

            return processPowerSection (v);
        });
}

QTX_AVX2_CLONES void AmpEngine::processStagesSettled (float* x, int n) noexcept
{
    runStages<false> (x, n);
}

QTX_AVX2_CLONES void AmpEngine::processStagesFollowingTicks (float* x, int n) noexcept
{
    runStages<true> (x, n);
}

forcedinline float AmpEngine::processPowerSection (float x) noexcept
{
    const float sag = std::min (1.0f, powerEnvelope) * sagDepth;
    // As the envelope approaches 1, the ceiling drops by up to sagDepth of powerCeiling.
    const float ceiling = (1.0f - sag) * voicing.powerCeiling;
    // Negative feedback uses the previous sample's feedback value.
    const float u = x * powerInputGain - voicing.feedbackDepth * feedback;
    const float t = u / ceiling;
    // Soft clip that approaches plus or minus the sagged ceiling.
    const float y = u / std::sqrt (1.0f + t * t);

    // The envelope is normalised by the ceiling without sag.
    powerEnvelope = follow (powerEnvelope, std::abs (y) / voicing.powerCeiling, powerEnvelopeCoefficients);

    const double presence = presenceHighPass.process (y);
    resonanceState = resonanceA * resonanceState + (1.0 - resonanceA) * y;
    // Presence and resonance are subtracted from the feedback signal, so less of those bands is
    // fed back and they come out boosted.
    feedback = (float) (y - presenceFeedback * presence - voicing.resonanceAmount * resonanceState);

    // A 28 Hz high-pass at the output, then the output level.
    return (float) outputHighPass.process (y) * outputLevel;
}

void AmpEngine::writeOutput (float* out, int n) noexcept
{
    const float* samples = work.getReadPointer (0);

    // A compressionDb of 0 or below copies the samples unchanged.
    if (voicing.compressionDb <= 0.0f)
    {
        std::copy (samples, samples + n, out);
        return;
    }

    const float gain = std::pow (10.0f, voicing.compressionDb * 0.05f);
    constexpr float knee = 0.385f, headroom = 0.165f; // soft ceiling at 0.55

    for (int i = 0; i < n; ++i)
    {
        const float x = samples[i];
        const float level = std::abs (x);
        compressorEnvelope = follow (compressorEnvelope, level, compressorEnvelopeCoefficients);

        // Above an envelope of 0.1, the gain is (0.1 / envelope)^(2/3); an envelope of 0.8 gives
        // 0.25.
        const float target = compressorEnvelope <= 0.1f ? 1.0f : std::pow (0.1f / compressorEnvelope, 0.6667f);
        // The gain moves toward its target with a per-sample factor of 0.995.
        compressorFactor = (compressorFactor - target) * 0.995f + target;

        float y = compressorFactor * x * gain;

        if (std::abs (y) > knee)
        {
            const float t = (std::abs (y) - knee) / headroom;
            // The excess over the knee is soft-limited, so |y| = 0.55 comes out at about 0.502.
            y = std::copysign (knee + headroom * t / std::sqrt (1.0f + t * t), y);
        }

        out[i] = y;
    }
}

} // namespace qtx
