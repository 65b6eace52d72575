/*
 * Sets up the processor: it caches raw parameter pointers, builds the preset manager, applies the
 * first preset and prepares every processing stage for the host's rate and block size. A 50 ms
 * message-thread timer pushes cabinet settings, frees retired cabinet data and finishes
 * calibration. Calibration state is shared through atomics: startCalibration bumps a request count
 * and sets state 1, and state 2 means a result is waiting. The timer writes that result to inGain
 * and sets the state back to 0, or to 1 when a newer request came in meanwhile.
 */
#include "core/QuentarixProcessor.h"

#include "dsp/ClampFinite.h"
#include "dsp/FilterDesign.h"
#include "ui/QuentarixEditor.h"

#include <cmath>

#if defined(__GLIBC__)
 #include <malloc.h>
#endif

namespace
{
// 50 ms between timer calls, so 20 calls a second.
constexpr int cabinetTimerPeriodMs = 50;
} // namespace

QuentarixProcessor::QuentarixProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, stateType, qtx::createParameterLayout())
{
    cacheParameterPointers();

    presetManager = std::make_unique<qtx::PresetManager> (*this);
    // Sets every parameter from the first list entry, so a new instance starts on that preset
    // rather than on the layout defaults.
    presetManager->applyPreset (0);

    startTimer (cabinetTimerPeriodMs);
}

QuentarixProcessor::~QuentarixProcessor()
{
    // The timer stops first so that its callback cannot run while members are being destroyed.
    stopTimer();
}

void QuentarixProcessor::cacheParameterPointers()
{
    auto get = [this] (const juce::String& id)
    {
        auto* p = apvts.getRawParameterValue (id);
        // Checked only in debug builds; in release an unknown id leaves a null pointer.
        jassert (p != nullptr);
        return p;
    };

    auto& p = params;
    p.inGain = get ("inGain");
    p.limitOn = get ("limitOn");

    for (size_t i = 0; i < qtx::ampKnobs.size(); ++i)
        p.ampKnob[i] = get (qtx::ampKnobs[i].id);

    p.channel = get ("channel");
    p.bypass = get ("bypass");
    p.ampOn = get ("ampOn");
    p.gateOn = get ("gateOn");
    p.gateThresh = get ("gateThresh");
    p.compOn = get ("compOn");
    p.comp = get ("comp");
    p.doublerOn = get ("doublerOn");
    p.doubler = get ("doubler");
    p.synOn = get ("synOn");
    p.synWave = get ("synWave");
    p.synOct = get ("synOct");
    p.synArp = get ("synArp");
    p.synPattern = get ("synPattern");
    p.synBraam = get ("synBraam");
    p.synMix = get ("synMix");
    p.synMode = get ("synMode");
    p.cityOn = get ("cityOn");
    p.ctCutoff = get ("ctCutoff");
    p.ctReso = get ("ctReso");
    p.ctSweep = get ("ctSweep");
    p.ctHum = get ("ctHum");
    p.ctMemory = get ("ctMemory");
    p.ctMix = get ("ctMix");
    p.ctOutput = get ("ctOutput");
    p.ctMode = get ("ctMode");
    p.synSync = get ("synSync");
    p.ampOct = get ("ampOct");
    p.preBypass = get ("preBypass");
    p.cabBypass = get ("cabBypass");
    p.postBypass = get ("postBypass");

    for (int slot = 0; slot < 2; ++slot)
        for (int field = 0; field < qtx::numCabFields; ++field)
            p.cab[slot][field] = get (qtx::cabParamIds[slot][field]);

    p.cabBOn = get ("cabBOn");
    p.eqOn = get ("eqOn");
    p.eqLow = get ("eqLow");
    p.eqHigh = get ("eqHigh");

    for (size_t band = 0; band < p.eqBand.size(); ++band)
        p.eqBand[band] = get (qtx::eqBandIds[band]);

    for (int module = 0; module < qtx::numKUnitModules; ++module)
    {
        // Module 0 with id "synth" gives "kSynth", "kSynthOn" and "kSynthMix".
        const auto stem = qtx::kUnitParameterStem (module);
        p.kOn[(size_t) module] = get (stem + "On");
        p.kMix[(size_t) module] = get (stem + "Mix");
        p.kAmount[(size_t) module] = get (stem);
    }
}

int QuentarixProcessor::choiceIndex (const std::atomic<float>* p, int lastIndex) const noexcept
{
    // Clamps the raw value into 0 to lastIndex and rounds it: with lastIndex 2, 1.6 gives 2 and
    // 5.0 gives 2.
    return (int) std::round (qtx::clampFinite (value (p), 0.0f, (float) lastIndex));
}

int QuentarixProcessor::channelParameter() const noexcept
{
    // The channel choice has indexes 0 to 2.
    return choiceIndex (params.channel, 2);
}

void QuentarixProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    currentSampleRate = sampleRate;
    // Block size clamped to 32 to 2048, or 512 when the host gives none: 4096 gives 2048 and 16
    // gives 32. The mono buffers below hold one slice.
    sliceSize = juce::jlimit (32, 2048, samplesPerBlock > 0 ? samplesPerBlock : 512);
    // Processing uses one or two channels, however many outputs the host has.
    processingChannels = juce::jlimit (1, 2, getTotalNumOutputChannels());

    const int channel = channelParameter();
    for (auto& amp : amps)
    {
        amp.prepare (sampleRate, std::max (1, sliceSize));
        amp.setChannel (channel);
    }

    activeAmp = 0;
    ampCrossfading = false;
    crossfadePosition = 0;
    // 40 ms crossfade: 1920 samples at 48 kHz. The floor of 1 keeps the length nonzero.
    crossfadeLength = std::max (1, (int) (0.04 * sampleRate));

    syncCabinetSettings();
    for (auto& cabinet : cabinets)
        cabinet.prepare (sampleRate, std::max (1, sliceSize), processingChannels);

    synth.prepare (sampleRate);

    octaveShifter.prepare (sampleRate, 45.0);
    qtx::FilterDesign::onePoleCoefficient (octaveLowPassCoefficient, sampleRate, 1800.0);
    qtx::FilterDesign::onePoleCoefficientSubHertz (octaveHighPassCoefficient, sampleRate, 30.0);
    octaveWet.setRampTime (0.03, sampleRate);

    city.prepare (sampleRate);
    compressor.prepare (sampleRate);
    eq.prepare (sampleRate, sliceSize);
    postSection.prepare (sampleRate, sliceSize);

    inputGainRamp.setRampTime (0.03, sampleRate);
    // Starts directly at the current gain, with no ramp from an old value; 6 dB becomes about 2.0.
    inputGainRamp.setImmediate (juce::Decibels::decibelsToGain (value (params.inGain)));

    // A one-pole release with a 120 ms time constant; at 48 kHz the coefficient is about 0.999826
    // per sample.
    limiterRelease = (float) std::exp (-1.0 / (0.12 * sampleRate));
    limiterGain = 1.0f;

    preAmpSection.prepare (sampleRate, sliceSize);

    for (auto* ramp : { &cabGainRamps[0], &cabGainRamps[1], &cabGainRamps[2], &cabGainRamps[3], &cabBRamp, &ampPowerRamp })
        ramp->setRampTime (0.03, sampleRate);

    gate.prepare (sampleRate);
    tuner.prepare (sampleRate);
    doubler.prepare (sampleRate);

    tunerMuteRamp.setRampTime (0.01, sampleRate);
    tunerMuteRamp.setImmediate (tunerActive.load() ? 0.0f : 1.0f);

    followerRelease = (float) std::exp (-1.0 / (0.18 * sampleRate));
    // The coefficient for a 150 Hz one-pole; at 48 kHz, exp(-0.019635) is about 0.98056.
    lowBandCoefficient = (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 150.0 / sampleRate);
    outputFollower = ampFollower = lowBandFollower = 0.0f;
    lowBandState1 = lowBandState2 = 0.0f;
    attackFast = attackSlow = 0.0f;
    attackFastRelease = (float) std::exp (-1.0 / (0.03 * sampleRate));
    attackSlowCoefficient = (float) std::exp (-1.0 / (0.3 * sampleRate));
    // 80 ms hold-off, which is 3840 samples at 48 kHz.
    attackHoldoff = (int) (0.08 * sampleRate);
    attackHoldoffCounter = 0;

    monoBuffer.assign ((size_t) sliceSize, 0.0f);
    ampBuffer.assign ((size_t) sliceSize, 0.0f);
    crossfadeBuffer.assign ((size_t) sliceSize, 0.0f);
    // Resized only when the shape differs, so repeated prepares keep the existing allocation.
    for (auto* buffer : { &workBuffer, &cabBBuffer, &dryBuffer })
        if (buffer->getNumChannels() != 2 || buffer->getNumSamples() != sliceSize)
            buffer->setSize (2, sliceSize);

    // A full bypass fade lasts 15 ms, about 0.00139 per sample at 48 kHz. It starts at the end
    // that matches the current bypass, so preparing does not trigger a fade.
    bypassFadeStep = (float) (1.0 / (0.015 * sampleRate));
    bypassFade = isOn (params.bypass) ? 1.0f : 0.0f;

    resetProcessingState();
    prepared = true;

    // Reports zero latency, and calls the host only when the value differs.
    if (getLatencySamples() != 0)
        setLatencySamples (0);
}

bool QuentarixProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    auto monoOrStereo = [] (const juce::AudioChannelSet& set)
    {
        return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    };

    // Both input and output may be mono or stereo, but the input may not have more channels than
    // the output, so stereo in with mono out is refused.
    return monoOrStereo (in) && monoOrStereo (out) && in.size() <= out.size();
}

juce::AudioProcessorParameter* QuentarixProcessor::getBypassParameter() const
{
    // Gives "bypass" to the host as its bypass switch, which is why the preset code never writes
    // it.
    return apvts.getParameter ("bypass");
}

juce::AudioProcessorEditor* QuentarixProcessor::createEditor()
{
    return new QuentarixEditor (*this);
}

void QuentarixProcessor::startCalibration()
{
    // Each call makes a new request number; state 1 means a measurement is wanted.
    calibrationRequest.fetch_add (1);
    calibrationState.store (1);
}

float QuentarixProcessor::getCalibrationProgress() const noexcept
{
    // Until the audio thread takes up a new request, the count is the previous run's.
    if (calibrationSeenRequest.load() != calibrationRequest.load())
        return 0.0f;

    // Progress is the measured samples over five seconds' worth: 120000 samples at 48 kHz gives
    // 0.5. The floor of 1 keeps the divisor nonzero while the rate is 0.
    return (float) calibrationSamples.load() / (float) std::max (5.0 * currentSampleRate, 1.0);
}

void QuentarixProcessor::timerCallback()
{
    syncCabinetSettings();
    for (auto& cabinet : cabinets)
        cabinet.releaseRetired();

    // Only state 2, a finished result, goes on.
    if (calibrationState.load() != 2)
        return;

    // A restart that raced the finished measurement wins: measure again.
    if (calibrationResultRequest != calibrationRequest.load())
    {
        int expected = 2;
        // The compare-exchange leaves any state that changed since the load untouched.
        calibrationState.compare_exchange_strong (expected, 1);
        return;
    }

    if (auto* parameter = apvts.getParameter ("inGain"))
    {
        parameter->beginChangeGesture();
        // calibrationResultDb is in plain dB and is converted to normalised, inside its own
        // gesture.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (calibrationResultDb));
        parameter->endChangeGesture();
    }

    int expected = 2;
    // Returns to idle only if the state is still 2, so a startCalibration made meanwhile keeps its
    // 1.
    calibrationState.compare_exchange_strong (expected, 0);
}

int QuentarixProcessor::readAnalysisSamples (float* dest)
{
    const int ready = analysisFifo.getNumReady();

    // When more samples are waiting than analysisReadMax, the oldest surplus is discarded, so only
    // the newest analysisReadMax samples are copied.
    if (ready > analysisReadMax)
        analysisFifo.finishedRead (ready - analysisReadMax);

    const auto scope = analysisFifo.read (std::min (ready, analysisReadMax));
    int copied = 0;
    // dest must hold analysisReadMax floats; the return value is the count copied.
    scope.forEach ([&] (int index) { dest[copied++] = analysisBuffer[(size_t) index]; });
    return copied;
}

qtx::CabSimSettings QuentarixProcessor::makeCabSimSettings (int slot) const
{
    qtx::CabSimSettings settings;
    const auto& p = params.cab[slot];
    // The size of each choice list sets the last index, so a stored index beyond a list lands on
    // that list's last entry.
    settings.speaker = choiceIndex (p[qtx::cabFieldSpeaker], qtx::CabinetSlot::speakerNames().size() - 1);
    settings.cabinet = choiceIndex (p[qtx::cabFieldCabinet], qtx::CabinetSlot::enclosureNames().size() - 1);
    settings.mic = choiceIndex (p[qtx::cabFieldMic], qtx::CabinetSlot::microphoneNames().size() - 1);
    // Percent becomes 0 to 1: 50 becomes 0.5.
    settings.micPos = value (p[qtx::cabFieldMicPos]) * 0.01f;
    settings.micDist = value (p[qtx::cabFieldMicDist]) * 0.01f;
    return settings;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
#if defined(__GLIBC__)
    // Called once when the app starts, and the process is ours. The window decodes and rescales
    // pictures of several MB that it drops again; glibc would keep such freed blocks in its heap
    // for good, while blocks it maps itself go back to the system when freed. Fixing that size
    // also fixes the heap's trim size at 128 KB unless set too, and the window's frames of a few
    // hundred KB would then go back to the system and fault in again every frame.
    mallopt (M_MMAP_THRESHOLD, 1 << 20);
    mallopt (M_TRIM_THRESHOLD, 4 << 20);
#endif
    // Each call makes a new processor instance, which belongs to the caller.
    return new QuentarixProcessor();
}
