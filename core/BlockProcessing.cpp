/*
 * Runs the processor's audio chain for one host block. processBlock handles empty, unprepared and
 * fully bypassed blocks first. It then reads the parameters once through applyBlockSettings and
 * splits the block into slices of at most sliceSize samples for processSlice. Each slice flows
 * from a mono input sum through the gate, compressor, synth, pre-amp K-units, octave layer and amp
 * crossfade. It then widens to processingChannels in workBuffer for the cabinets, doubler, EQ,
 * post section and limiter. Finally writeOutput mixes it with the dry copy taken before the buffer
 * is overwritten. Meters and counters are published through relaxed atomics, and any slice with a
 * non-finite result is silenced and resets the processing state.
 */
#include "core/QuentarixProcessor.h"

#include <cmath>

namespace
{
// The same value is both the limiter's target level and the hard clip applied to each sample after
// its gain.
constexpr float limiterCeiling = 0.966f; // about -0.3 dBFS
// writeOutput records the unclamped peak before clipping each output sample to ±8.
constexpr float outputClamp = 8.0f;
// This caps how many decimated samples one slice can write to the analyzer FIFO.
constexpr int analysisMaxPerSlice = 2048;

// Maps NaN and ±infinity to 0, so that meters, the mono input and the analyzer never carry
// non-finite values.
float finiteOrZero (float x) { return std::isfinite (x) ? x : 0.0f; }
} // namespace

void QuentarixProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();
    // Each channel count is limited by what the buffer actually holds, so no later index can pass
    // the buffer's channel count.
    const int numIn = std::min (buffer.getNumChannels(), getTotalNumInputChannels());
    const int numOut = std::min (buffer.getNumChannels(), getTotalNumOutputChannels());

    if (n <= 0 || numOut <= 0)
        return;

    // Nothing is sized before prepareToPlay: stay silent rather than touch empty buffers.
    if (! prepared)
    {
        buffer.clear();
        return;
    }

    BlockContext context;
    context.buffer = &buffer;
    context.numIn = numIn;
    context.numOut = numOut;
    context.bypassed = isOn (params.bypass);

    // The fast path is taken only once the bypass fade has reached 1. While the fade is still
    // rising, the full chain keeps running so that writeOutput can crossfade wet into dry.
    if (context.bypassed && bypassFade >= 1.0f)
    {
        processFullyBypassed (buffer, numIn, numOut, n);
        return;
    }

    if (numIn == 0)
    {
        buffer.clear();
        return;
    }

    // resetNeeded is set by the fully bypassed path, so the first processed block after bypass
    // starts from a cleared state.
    if (resetNeeded)
        resetProcessingState();

    // Parameters are read once per block; per-sample smoothing comes from the ramps, whose targets
    // are set here.
    applyBlockSettings (context);

    // The last slice takes the remainder; if sliceSize were 128, for example, a 300-sample block
    // would run slices of 128, 128 and 44.
    for (int pos = 0; pos < n; pos += sliceSize)
        processSlice (context, pos, std::min (n - pos, sliceSize));

    // context.peakBeforeClamp collects the largest value seen across all slices of the block,
    // before the ±8 clip.
    outputPeakBeforeClamp.store (context.peakBeforeClamp, std::memory_order_relaxed);

    // Output channels beyond numOut get no processed signal, so they are zeroed rather than left
    // holding input.
    if (! buffer.hasBeenCleared())
        for (int ch = numOut; ch < buffer.getNumChannels(); ++ch)
            buffer.clear (ch, 0, n);
}

void QuentarixProcessor::processFullyBypassed (juce::AudioBuffer<float>& buffer, int numIn, int numOut, int n)
{
    // The tuner is still fed from input channel 0, so it keeps working while the effect is
    // bypassed.
    if (tunerActive.load() && numIn > 0)
        tuner.pushSamples (buffer.getReadPointer (0), n);

    // A mono input is copied to every output so that bypass plays on both sides.
    if (numIn == 1 && ! buffer.hasBeenCleared())
        for (int ch = 1; ch < numOut; ++ch)
            buffer.copyFrom (ch, 0, buffer, 0, 0, n);
    else if (numIn == 0)
        buffer.clear();

    // This forces resetProcessingState on the next processed block, because the chain's state has
    // gone stale while it was skipped.
    resetNeeded = true;
}

void QuentarixProcessor::applyBlockSettings (BlockContext& context)
{
    // Both amps receive the settings, so the idle one is already current if a channel crossfade
    // starts.
    context.ampSettings = makeAmpSettings();
    for (auto& amp : amps)
        amp.setParameters (context.ampSettings);

    gate.enabled = isOn (params.gateOn);
    gate.setThreshold (value (params.gateThresh));
    doubler.setParameters (isOn (params.doublerOn), value (params.doubler) * 0.01f);
    compressor.setParameters (isOn (params.compOn), value (params.comp) * 0.01f);
    updatePedalSettings();
    eq.setParameters (isOn (params.eqOn), makeEqGains().data());
    updateKUnitSettings();

    // Switched on from silence: no old tail of slot B may sound.
    const bool cabBOn = isOn (params.cabBOn);
    // Slot B is reset only when it turns on while its ramp is fully at 0. Switching it off and
    // back on during a fade therefore keeps the tail that is still sounding.
    if (cabBOn && ! previousCabBOn && cabBRamp.current <= 0.0f)
        resetCabinetB();
    previousCabBOn = cabBOn;
    cabBRamp.setTarget (cabBOn ? 1.0f : 0.0f);

    setCabinetGainTargets (false);

    const bool ampOn = isOn (params.ampOn);
    // The same rule applies to the amps: they are reset only when powered on from complete
    // silence.
    if (ampOn && ! previousAmpOn && ampPowerRamp.current <= 0.0f)
        for (auto& amp : amps)
            amp.reset();
    previousAmpOn = ampOn;
    ampPowerRamp.setTarget (ampOn ? 1.0f : 0.0f);

    // The mute ramp heads to 0 while the tuner is active and back to 1 when it is not.
    tunerMuteRamp.setTarget (tunerActive.load() ? 0.0f : 1.0f);
    context.transport = readTransport();
}

QuentarixProcessor::Transport QuentarixProcessor::readTransport()
{
    // Without a play head or position, the default Transport values are returned unchanged.
    Transport transport;

    if (auto* host = getPlayHead())
    {
        if (const auto position = host->getPosition())
        {
            // A host's tempo and position are outside values: ignored unless finite.
            if (const auto bpm = position->getBpm(); bpm && std::isfinite (*bpm))
                transport.tempo = *bpm;

            if (const auto ppq = position->getPpqPosition(); ppq && std::isfinite (*ppq))
            {
                transport.beat = *ppq;
                transport.beatKnown = true;
            }

            transport.playing = position->getIsPlaying();
        }
    }

    return transport;
}

void QuentarixProcessor::processSlice (BlockContext& context, int pos, int len)
{
    auto& buffer = *context.buffer;

    // A channel change is checked on every slice, so it can start within the block rather than
    // only at its start.
    startChannelChangeIfNeeded (context.ampSettings);
    readMonoInput (buffer, context.numIn, pos, len);
    measureCalibration (len);
    applyInputGain (len);
    tuner.pushSamples (monoBuffer.data(), len);

    for (int i = 0; i < len; ++i)
        inputFollower = followPeak (inputFollower, std::abs (monoBuffer[(size_t) i]), followerRelease);
    inputLevel.store (finiteOrZero (inputFollower), std::memory_order_relaxed);

    gate.process (monoBuffer.data(), len);
    gateOpen.store (gate.open, std::memory_order_relaxed);
    compressor.process (monoBuffer.data(), len);
    detectAttacks (len);

    const auto& transport = context.transport;
    // Only the synth's bpm is clamped to 20–400; the beat offset below uses the host tempo as
    // read.
    synth.bpm = juce::jlimit (20.0, 400.0, transport.tempo);
    if (transport.playing && transport.beatKnown)
        synth.beatPhase = transport.beat + pos * transport.tempo / (60.0 * currentSampleRate);

    synth.process (monoBuffer.data(), len);
    city.process (monoBuffer.data(), len);
    // A K-unit that had to silence a non-finite sample counts like a non-finite output.
    bool kUnitFinite = preAmpSection.process (monoBuffer.data(), nullptr, len);

    // The dry signal is copied from the host buffer before writeOutput overwrites the same range
    // with wet output.
    if (context.bypassed || bypassFade > 0.0f)
        copyDry (buffer, context.numIn, context.numOut, pos, len);

    processOctaveLayer (len);
    processAmpStage (len);

    for (int i = 0; i < len; ++i)
        ampFollower = followPeak (ampFollower, std::abs (ampBuffer[(size_t) i]), followerRelease);
    ampOutputLevel.store (finiteOrZero (ampFollower), std::memory_order_relaxed);

    // The single mono amp signal is copied into every processing channel; from here on the chain
    // works on workBuffer.
    for (int ch = 0; ch < processingChannels; ++ch)
        workBuffer.copyFrom (ch, 0, ampBuffer.data(), len);

    if (! isOn (params.cabBypass))
        processCabinets (len);

    // A null right pointer tells the stereo stages below to process the left channel only.
    float* right = processingChannels == 2 ? workBuffer.getWritePointer (1) : nullptr;

    if (right != nullptr && doubler.mixRamp.isActive())
        doubler.process (workBuffer.getWritePointer (0), right, len);
    else
        doubler.write (workBuffer.getReadPointer (0), right, len);

    eq.process (workBuffer.getWritePointer (0), right, len);
    kUnitFinite = postSection.process (workBuffer.getWritePointer (0), right, len) && kUnitFinite;

    processLimiter (len);
    applyTunerMuteAndMeters (len);
    feedAnalyzer (len);

    const bool outputFinite = writeOutput (context, pos, len);
    // A non-finite output sample, or a K-unit that had to silence one, zeroes this slice on every
    // output, counts it in silencedSlices and resets the whole chain.
    if (! outputFinite || ! kUnitFinite)
    {
        silencedSlices.fetch_add (1, std::memory_order_relaxed);
        resetProcessingState();

        for (int ch = 0; ch < context.numOut; ++ch)
            buffer.clear (ch, pos, len);
    }
}

void QuentarixProcessor::startChannelChangeIfNeeded (const qtx::AmpSettings& settings)
{
    const int channel = channelParameter();

    // While a crossfade runs, a new channel request waits until it ends and is picked up by a
    // later slice.
    if (ampCrossfading || channel == amps[activeAmp].getChannel())
        return;

    auto& idle = amps[1 - activeAmp];
    idle.setChannel (channel);
    idle.setParameters (settings);
    // The idle amp is set to the new channel, given the current settings and reset, so it fades in
    // from clean state; crossfadePosition restarts at 0.
    idle.reset();
    ampCrossfading = true;
    crossfadePosition = 0;
}

void QuentarixProcessor::readMonoInput (const juce::AudioBuffer<float>& buffer, int numIn, int pos, int len)
{
    const float* in0 = buffer.getReadPointer (0, pos);
    const float* in1 = numIn >= 2 ? buffer.getReadPointer (1, pos) : nullptr;
    int nonFinite = 0;

    for (int i = 0; i < len; ++i)
    {
        // Stereo input is averaged to mono. If one side is NaN the sum is NaN, so the sample
        // becomes 0 and is counted.
        const float m = in1 != nullptr ? (in0[i] + in1[i]) * 0.5f : in0[i];
        nonFinite += std::isfinite (m) ? 0 : 1;
        monoBuffer[(size_t) i] = finiteOrZero (m);
    }

    if (nonFinite > 0)
        nonFiniteInputSamples.fetch_add (nonFinite, std::memory_order_relaxed);
}

void QuentarixProcessor::measureCalibration (int len)
{
    // Measurement happens only in state 1; any other state returns at once.
    if (calibrationState.load() != 1)
        return;

    const int request = calibrationRequest.load();
    // A new request number restarts the peak and the sample count, so a repeated calibration does
    // not reuse old input.
    if (request != calibrationSeenRequest.load())
    {
        calibrationPeak = 0.0f;
        calibrationSamples.store (0);
        // Only after the count is cleared: whoever sees this request reads the new count.
        calibrationSeenRequest.store (request);
    }

    for (int i = 0; i < len; ++i)
        calibrationPeak = std::max (calibrationPeak, std::abs (monoBuffer[(size_t) i]));

    const int samples = calibrationSamples.load() + len;
    calibrationSamples.store (samples);

    // The result waits for five seconds of input, which is 240,000 samples at 48 kHz.
    if (samples < (int) (5.0 * currentSampleRate))
        return;

    // The gain is chosen so the measured peak would land at -8 dB. A peak of 0.5 (-6.02 dB), for
    // example, gives -1.98 dB; near-silence gives 0, and results are clamped to ±24.
    calibrationResultDb = calibrationPeak <= 0.0001f
                            ? 0.0f
                            : juce::jlimit (-24.0f, 24.0f, -8.0f - juce::Decibels::gainToDecibels (calibrationPeak));
    calibrationResultRequest = request;

    int expected = 1;
    // The compare-exchange moves the state to 2 only if it is still 1, so a state changed
    // elsewhere in the meantime is not overwritten.
    calibrationState.compare_exchange_strong (expected, 2);
}

void QuentarixProcessor::applyInputGain (int len)
{
    // The dB target is refreshed once per slice, and the ramp then smooths the gain sample by
    // sample.
    inputGainRamp.setTarget (juce::Decibels::decibelsToGain (value (params.inGain)));

    for (int i = 0; i < len; ++i)
        monoBuffer[(size_t) i] *= inputGainRamp.tick();
}

void QuentarixProcessor::detectAttacks (int len)
{
    for (int i = 0; i < len; ++i)
    {
        const float x = std::abs (monoBuffer[(size_t) i]);
        attackFast = followPeak (attackFast, x, attackFastRelease);
        // attackSlow is a one-pole smoothing of the fast follower, so it lags behind sudden rises.
        attackSlow = (attackSlow - attackFast) * attackSlowCoefficient + attackFast;

        if (attackHoldoffCounter > 0)
        {
            --attackHoldoffCounter;
        }
        else if (attackFast > 0.01f && attackFast > 2.2f * attackSlow + 0.002f)
        {
            attackCount.fetch_add (1);
            // After a hit, detection pauses for attackHoldoff samples so that one pluck is not
            // counted twice.
            attackHoldoffCounter = attackHoldoff;
        }
    }
}

void QuentarixProcessor::copyDry (const juce::AudioBuffer<float>& buffer, int numIn, int numOut, int pos, int len)
{
    for (int ch = 0; ch < numOut; ++ch)
    {
        // Outputs from index 1 upward share dry channel 1, and input channel min(ch, numIn - 1)
        // lets a mono input feed both.
        const int dryChannel = std::min (ch, 1);

        if (buffer.hasBeenCleared())
            dryBuffer.clear (dryChannel, 0, len);
        else
            dryBuffer.copyFrom (dryChannel, 0, buffer, std::min (ch, numIn - 1), pos, len);
    }
}

void QuentarixProcessor::processOctaveLayer (int len)
{
    const bool active = isOn (params.ampOct) && isOn (params.ampOn);

    // The octave filters and shifter are reset only when the layer is turned on after its wet
    // level has fully reached 0.
    if (active && ! octaveActive && octaveWet.current <= 0.0f)
        resetOctaveLayer();

    octaveActive = active;
    octaveWet.setTarget (active ? 1.0f : 0.0f);

    // When the wet ramp is not active, the whole loop is skipped, leaving the mono signal
    // untouched.
    if (! octaveWet.isActive())
        return;

    for (int i = 0; i < len; ++i)
    {
        const float x = monoBuffer[(size_t) i];
        const float w = octaveWet.tick();
        const float o = octaveShifter.processSample (x, 0.5);
        octaveLowPassState = (octaveLowPassState - o) * octaveLowPassCoefficient + o;
        const double l = (float) octaveLowPassState;
        octaveHighPassState = (l + octaveHighPassState - octaveHighPassPrevious) * octaveHighPassCoefficient;
        octaveHighPassPrevious = l;
        // At full wet the mix is 0.7 × dry plus 0.375 × the low-passed then high-passed octave
        // signal.
        monoBuffer[(size_t) i] = (1.0f - 0.3f * w) * x + 0.3f * w * 1.25f * (float) octaveHighPassState;
    }
}

void QuentarixProcessor::processAmpStage (int len)
{
    // With the power ramp inactive, the mono signal passes through without any amp, and any
    // pending channel crossfade is dropped.
    if (! ampPowerRamp.isActive())
    {
        std::copy (monoBuffer.begin(), monoBuffer.begin() + len, ampBuffer.begin());
        ampCrossfading = false;
        return;
    }

    amps[activeAmp].process (monoBuffer.data(), ampBuffer.data(), len);

    if (ampCrossfading)
    {
        amps[1 - activeAmp].process (monoBuffer.data(), crossfadeBuffer.data(), len);

        for (int i = 0; i < len; ++i)
        {
            // This is an equal-power crossfade over crossfadeLength samples; at the halfway point
            // both gains are cos 45° ≈ 0.707.
            const float t = juce::jlimit (0.0f, 1.0f, (float) (crossfadePosition + i) / (float) crossfadeLength);
            const float angle = t * juce::MathConstants<float>::halfPi;
            ampBuffer[(size_t) i] = std::cos (angle) * ampBuffer[(size_t) i] + std::sin (angle) * crossfadeBuffer[(size_t) i];
        }

        crossfadePosition += len;
        if (crossfadePosition >= crossfadeLength)
        {
            // Once the fade finishes, the incoming amp becomes the active one.
            activeAmp = 1 - activeAmp;
            ampCrossfading = false;
        }
    }

    for (int i = 0; i < len; ++i)
    {
        const float p = ampPowerRamp.tick();
        // The power ramp blends the pre-amp mono signal with the amp output, so powering the amp
        // on or off fades instead of clicking.
        ampBuffer[(size_t) i] = (1.0f - p) * monoBuffer[(size_t) i] + p * ampBuffer[(size_t) i];
    }
}

void QuentarixProcessor::processCabinets (int len)
{
    cabinets[0].process (workBuffer, len);

    const bool slotBAudible = cabBRamp.isActive();
    // Slot B is fed from its own copy of the amp output, and only while its ramp is active, so an
    // idle slot costs no processing.
    if (slotBAudible)
    {
        for (int ch = 0; ch < processingChannels; ++ch)
            cabBBuffer.copyFrom (ch, 0, ampBuffer.data(), len);

        cabinets[1].process (cabBBuffer, len);
    }

    float* a0 = workBuffer.getWritePointer (0);
    float* a1 = workBuffer.getWritePointer (1);
    const float* b0 = cabBBuffer.getReadPointer (0);
    const float* b1 = cabBBuffer.getReadPointer (1);

    for (int i = 0; i < len; ++i)
    {
        const float r = cabBRamp.tick();
        const float gAL = cabGainRamps[0].tick();
        const float gAR = cabGainRamps[1].tick();
        const float gBL = cabGainRamps[2].tick();
        const float gBR = cabGainRamps[3].tick();
        // Slot A is scaled by 1 − 0.4r and slot B by 0.6r; at r = 1, for example, both are
        // weighted 0.6.
        const float a = 1.0f - 0.4f * r;
        const float b = slotBAudible ? 0.6f * r : 0.0f;

        if (processingChannels == 2)
        {
            const float left = gAL * a0[i] * a + (b > 0.0f ? gBL * b0[i] * b : 0.0f);
            const float right = gAR * a1[i] * a + (b > 0.0f ? gBR * b1[i] * b : 0.0f);
            a0[i] = left;
            a1[i] = right;
        }
        else
        {
            // For mono processing, each slot uses the average of its left and right gain ramps.
            a0[i] = (gAL + gAR) * 0.5f * a0[i] * a + (b > 0.0f ? (gBL + gBR) * 0.5f * b0[i] * b : 0.0f);
        }
    }
}

void QuentarixProcessor::processLimiter (int len)
{
    if (! isOn (params.limitOn))
    {
        // Resetting the gain while the limiter is off means it starts unattenuated when it is
        // switched back on.
        limiterGain = 1.0f;
        limiterReductionDb.store (0.0f, std::memory_order_relaxed);
        return;
    }

    float* left = workBuffer.getWritePointer (0);
    float* right = processingChannels == 2 ? workBuffer.getWritePointer (1) : nullptr;
    float smallestGain = 1.0f;

    for (int i = 0; i < len; ++i)
    {
        const float peak = right != nullptr ? std::max (std::abs (left[i]), std::abs (right[i])) : std::abs (left[i]);
        const float target = peak <= limiterCeiling ? 1.0f : limiterCeiling / peak;

        // Gain falls straight to the target on a peak and recovers through the release
        // coefficient; a peak of 1.2, for example, gives a target of 0.805.
        if (limiterGain <= target)
            limiterGain = (limiterGain - target) * limiterRelease + target;
        else
            limiterGain = target;

        left[i] = juce::jlimit (-limiterCeiling, limiterCeiling, limiterGain * left[i]);
        if (right != nullptr)
            right[i] = juce::jlimit (-limiterCeiling, limiterCeiling, limiterGain * right[i]);

        smallestGain = std::min (smallestGain, limiterGain);
    }

    // The meter shows the deepest reduction in the slice; a gain of 0.805 reads as 1.88 dB.
    limiterReductionDb.store (-juce::Decibels::gainToDecibels (smallestGain), std::memory_order_relaxed);
}

void QuentarixProcessor::applyTunerMuteAndMeters (int len)
{
    float* left = workBuffer.getWritePointer (0);
    float* right = processingChannels == 2 ? workBuffer.getWritePointer (1) : nullptr;

    for (int i = 0; i < len; ++i)
    {
        const float t = tunerMuteRamp.tick();
        // Multiplication is skipped while the ramp sits at 1, which is when the tuner is not
        // muting.
        if (t < 1.0f)
        {
            left[i] *= t;
            if (right != nullptr)
                right[i] *= t;
        }

        // Meters follow the left channel after muting. The low-band meter uses two cascaded
        // one-pole low-passes.
        const float x = left[i];
        outputFollower = followPeak (outputFollower, std::abs (x), followerRelease);
        lowBandState1 = (lowBandState1 - x) * lowBandCoefficient + x;
        lowBandState2 = (lowBandState2 - lowBandState1) * lowBandCoefficient + lowBandState1;
        lowBandFollower = followPeak (lowBandFollower, std::abs (lowBandState2), followerRelease);
    }

    outputLevel.store (finiteOrZero (outputFollower), std::memory_order_relaxed);
    lowBandLevel.store (finiteOrZero (lowBandFollower), std::memory_order_relaxed);
}

void QuentarixProcessor::feedAnalyzer (int len)
{
    // Every second sample: the analyzer works at half the sample rate.
    const int firstTaken = analysisToggle ? 1 : 0;
    // analysisToggle carries the sample parity across slices. With len 5 and the toggle false, for
    // example, samples 0, 2 and 4 are taken, and the next slice starts at its sample 1.
    const int available = std::min ((len - firstTaken + 1) / 2, analysisMaxPerSlice);
    const float* left = workBuffer.getReadPointer (0);
    int taken = 0;

    // Writes are limited to the FIFO's free space, so when the reader falls behind the surplus
    // samples are dropped.
    analysisFifo.write (std::min (available, analysisFifo.getFreeSpace()))
        .forEach ([&] (int index) { analysisBuffer[(size_t) index] = finiteOrZero (left[firstTaken + 2 * taken++]); });

    if ((len & 1) != 0)
        analysisToggle = ! analysisToggle;
}

bool QuentarixProcessor::writeOutput (BlockContext& context, int pos, int len)
{
    auto& buffer = *context.buffer;
    const bool needDry = context.bypassed || bypassFade > 0.0f;
    bool ok = true;
    float f = bypassFade;
    float peak = context.peakBeforeClamp;

    for (int ch = 0; ch < context.numOut; ++ch)
    {
        const float* wet = workBuffer.getReadPointer (std::min (ch, processingChannels - 1));
        const float* dry = dryBuffer.getReadPointer (std::min (ch, 1));
        float* out = buffer.getWritePointer (ch, pos);
        // Every channel restarts the fade at bypassFade, so all outputs follow the same ramp; the
        // value left after the last channel is stored as the new fade.
        f = bypassFade;

        for (int i = 0; i < len; ++i)
        {
            float y = wet[i];

            if (needDry)
            {
                // The fade moves by bypassFadeStep per sample, towards dry while bypassed and back
                // towards wet otherwise.
                f = context.bypassed ? std::min (f + bypassFadeStep, 1.0f) : std::max (f - bypassFadeStep, 0.0f);
                y = f * dry[i] + (1.0f - f) * wet[i];
            }

            if (! std::isfinite (y))
            {
                ok = false;
                y = 0.0f;
            }

            // The peak is taken before the ±8 clip, so the meter can report output that was
            // actually limited by the clamp.
            peak = std::max (peak, std::abs (y));
            out[i] = juce::jlimit (-outputClamp, outputClamp, y);
        }
    }

    bypassFade = f;
    context.peakBeforeClamp = peak;
    return ok;
}
