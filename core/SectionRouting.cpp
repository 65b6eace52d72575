/*
 * Turns the cached parameter values into settings for the amplifiers, EQ, pedals, K-unit sections
 * and cabinet gains, and puts the whole chain back to a known state. The make functions only read
 * parameters and return values, while the update and set functions push values into the DSP
 * blocks. resetProcessingState calls them all and sets every ramp at once, so after a reset the
 * chain starts at its targets instead of fading to them.
 */
#include "core/QuentarixProcessor.h"

#include "core/KUnitRouting.h"
#include "dsp/ClampFinite.h"

#include <cmath>

namespace
{
/** A 0..100 % knob as 0..1; a NaN from a host becomes 0. */
float fractionOfPercent (float percent)
{
    // Example: 55 gives 0.55, and 150 is held at 1.
    return qtx::clampFinite (percent * 0.01f, 0.0f, 1.0f);
}

/** A 0..10 amplifier knob as 0..1; a NaN from a host becomes 0. */
float fractionOfTen (float knob)
{
    return qtx::clampFinite (knob * 0.1f, 0.0f, 1.0f);
}
} // namespace

qtx::AmpSettings QuentarixProcessor::makeAmpSettings() const
{
    qtx::AmpSettings s;
    // Knob indices 0 to 6 map in order to gain through master; a knob at 7 gives 0.7.
    s.gain = fractionOfTen (value (params.ampKnob[0]));
    s.low = fractionOfTen (value (params.ampKnob[1]));
    s.lowMid = fractionOfTen (value (params.ampKnob[2]));
    s.highMid = fractionOfTen (value (params.ampKnob[3]));
    s.high = fractionOfTen (value (params.ampKnob[4]));
    s.presence = fractionOfTen (value (params.ampKnob[5]));
    s.master = fractionOfTen (value (params.ampKnob[6]));
    return s;
}

std::array<float, qtx::GraphicEq::numGains> QuentarixProcessor::makeEqGains() const
{
    std::array<float, qtx::GraphicEq::numGains> gains {};

    // The graphic bands fill the first slots unscaled, then the fixed slots 10 and 11 take the
    // eqLow and eqHigh values.
    for (size_t band = 0; band < params.eqBand.size(); ++band)
        gains[band] = value (params.eqBand[band]);

    gains[10] = value (params.eqLow);
    gains[11] = value (params.eqHigh);
    return gains;
}

void QuentarixProcessor::updatePedalSettings()
{
    // The sync switch goes both to the shared flag and into the synth's own settings.
    const bool sync = isOn (params.synSync);
    qtx::arpSyncFlag.store (sync, std::memory_order_relaxed);

    const bool preBypassed = isOn (params.preBypass);

    qtx::SynthSettings synthSettings;
    // The pre bypass switch turns both pedals off without changing their own on switches.
    synthSettings.on = isOn (params.synOn) && ! preBypassed;
    synthSettings.wave = choiceIndex (params.synWave, 5);
    // The five octave choices 0..4 become offsets -2..+2, so choice 3 gives +1.
    synthSettings.octave = choiceIndex (params.synOct, 4) - 2;
    synthSettings.mode = isOn (params.synMode) ? 1 : 0;
    synthSettings.pattern = choiceIndex (params.synPattern, 13);
    synthSettings.sync = sync;
    synthSettings.arp = fractionOfPercent (value (params.synArp));
    synthSettings.braam = fractionOfPercent (value (params.synBraam));
    synthSettings.mix = fractionOfPercent (value (params.synMix));
    synth.setParameters (synthSettings);

    qtx::CitySettings citySettings;
    citySettings.on = isOn (params.cityOn) && ! preBypassed;
    citySettings.cutoff = value (params.ctCutoff) * 0.01f;
    citySettings.resonance = value (params.ctReso) * 0.01f;
    citySettings.sweep = value (params.ctSweep) * 0.01f;
    citySettings.hum = value (params.ctHum) * 0.01f;
    citySettings.memory = value (params.ctMemory) * 0.01f;
    citySettings.mix = value (params.ctMix) * 0.01f;
    citySettings.outputDb = value (params.ctOutput);
    citySettings.rain = isOn (params.ctMode);
    city.setParameters (citySettings);
}

void QuentarixProcessor::updateKUnitSettings()
{
    qtx::KUnitSettings post, preAmp;
    const bool postBypassed = isOn (params.postBypass);

    for (size_t i = 0; i < (size_t) qtx::numKUnitModules; ++i)
    {
        // The post bypass switch clears the on flag here, before the module is routed, so it
        // switches off the modules of both sections, not only the post one.
        const qtx::KUnitModuleSettings record { isOn (params.kOn[i]) && ! postBypassed,
                                                value (params.kMix[i]) * 0.01f,
                                                value (params.kAmount[i]) };
        const qtx::KUnitModuleSettings idle { false, record.mix, record.amount };

        // Each module is live in exactly one section, chosen by kUnitPreAmpFlags; the other
        // section gets it switched off but with the same mix and amount.
        preAmp.modules[i] = qtx::kUnitPreAmpFlags[i] ? record : idle;
        post.modules[i] = qtx::kUnitPreAmpFlags[i] ? idle : record;
    }

    postSection.setParameters (post);
    preAmpSection.setParameters (preAmp);
}

void QuentarixProcessor::setCabinetGainTargets (bool snap)
{
    for (int slot = 0; slot < 2; ++slot)
    {
        const float g = juce::Decibels::decibelsToGain (value (params.cab[slot][qtx::cabFieldLevel]));
        const float pan = qtx::clampFinite (value (params.cab[slot][qtx::cabFieldPan]), -100.0f, 100.0f);
        // Constant-power pan: -100 % gives theta 0, so left is g times the square root of two and
        // right is 0; 0 % gives pi/4, where each side is cos(pi/4) times root two times g, which
        // is g.
        const float theta = (pan * 0.01f + 1.0f) * juce::MathConstants<float>::pi * 0.25f;
        auto& left = cabGainRamps[(size_t) slot * 2];
        auto& right = cabGainRamps[(size_t) slot * 2 + 1];
        const float leftGain = std::cos (theta) * g * juce::MathConstants<float>::sqrt2;
        const float rightGain = std::sin (theta) * g * juce::MathConstants<float>::sqrt2;

        // With snap the ramps jump to their targets; otherwise they glide there.
        if (snap)
        {
            left.setImmediate (leftGain);
            right.setImmediate (rightGain);
        }
        else
        {
            left.setTarget (leftGain);
            right.setTarget (rightGain);
        }
    }
}

void QuentarixProcessor::resetOctaveLayer()
{
    // Only the shifter and filter states are cleared; the filter coefficients are kept.
    octaveShifter.clear();
    octaveLowPassState = 0.0;
    octaveHighPassPrevious = 0.0;
    octaveHighPassState = 0.0;
}

void QuentarixProcessor::resetCabinetB()
{
    // A quarter of a long block after slot A, so the two slots, and a crossfade in either,
    // do not finish their long blocks in the same call.
    cabinets[1].reset (cabinets[0].getTailPhase() + cabinets[1].getTailBlock() / 4);
}

void QuentarixProcessor::resetProcessingState()
{
    const auto ampSettings = makeAmpSettings();
    for (auto& amp : amps)
    {
        // The parameters are set before the reset, so each amplifier starts from its current
        // settings.
        amp.setParameters (ampSettings);
        amp.reset();
    }

    // Slot A is reset first because resetCabinetB places slot B's phase relative to A's.
    cabinets[0].reset();
    resetCabinetB();

    gate.enabled = isOn (params.gateOn);
    gate.reset();

    doubler.setParameters (isOn (params.doublerOn), value (params.doubler) * 0.01f);
    doubler.reset();

    compressor.setParameters (isOn (params.compOn), value (params.comp) * 0.01f);
    compressor.reset();

    updatePedalSettings();
    synth.reset();

    resetOctaveLayer();
    // The octave layer counts as active only while the amplifier is also on.
    octaveActive = isOn (params.ampOct) && isOn (params.ampOn);
    octaveWet.setImmediate (octaveActive ? 1.0f : 0.0f);

    city.reset();

    eq.setParameters (isOn (params.eqOn), makeEqGains().data());
    eq.reset();

    updateKUnitSettings();
    postSection.reset();
    preAmpSection.reset();

    previousCabBOn = isOn (params.cabBOn);
    cabBRamp.setImmediate (previousCabBOn ? 1.0f : 0.0f);
    setCabinetGainTargets (true);

    previousAmpOn = isOn (params.ampOn);
    ampPowerRamp.setImmediate (previousAmpOn ? 1.0f : 0.0f);
    ampCrossfading = false;
    crossfadePosition = 0;
    resetNeeded = false;
}
