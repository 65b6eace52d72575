/*
 * Declares every host parameter the processor exposes and how each value is shown as text.
 * createParameterLayout runs the add helpers in a fixed order: global controls and pedals first,
 * then the amp, both cabinet slots, the EQ and the K unit modules. That order becomes the order of
 * the resulting parameter list. Most floats get a text rule that turns the plain value into
 * display units, such as a cutoff in Hz or a mic distance in cm, while the stored value stays on
 * its percent or decibel scale.
 */
#include "core/ParameterLayout.h"

#include "dsp/CabinetSlot.h"

#include <cmath>

namespace qtx
{

// Read with relaxed order by arpRateText only; when set, the Synth Arp value shows as a note
// division instead of a rate.
std::atomic<bool> arpSyncFlag { false };

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using TextRule = std::function<juce::String (float, int)>;

juce::String fixed (float v, int decimals) { return juce::String ((double) v, decimals); }
// Only positive values get a prefix; negative values already print their own minus sign.
juce::String sign (float v) { return v > 0.0f ? "+" : ""; }

juce::String percentText (float v, int) { return juce::String (juce::roundToInt (v)) + " %"; }
juce::String knobText (float v, int) { return fixed (v, 1); }
juce::String thresholdText (float v, int) { return fixed (v, 1) + " dB"; }
juce::String inputGainText (float v, int) { return sign (v) + fixed (v, 1) + " dB"; }
juce::String millisecondsText (float v, int) { return juce::String (juce::roundToInt (v)) + " ms"; }

juce::String decibelText (float v, int)
{
    // Anything within 0.05 of zero shows as plain 0.0 dB, without a sign.
    if (std::abs (v) < 0.05f)
        return "0.0 dB";

    return sign (v) + fixed (v, 1) + " dB";
}

juce::String arpRateText (float v, int)
{
    if (! (v >= 2.0f)) // a host's NaN too: it must not reach the int conversion below
        return "OFF";

    const float x = v * 0.01f;

    if (arpSyncFlag.load (std::memory_order_relaxed))
    {
        static const char* const divisions[] { "1/2", "1/4", "1/8", "1/8T", "1/16", "1/16T", "1/32", "1/32T" };
        // The 2 to 100 range maps onto eight divisions: v = 50 gives x = 0.5 and (0.48 / 0.98) * 8
        // = 3.9, so index 3 and 1/8T; v = 100 gives 8, clamped to 7, so 1/32T.
        const int index = juce::jlimit (0, 7, (int) ((x - 0.02f) / 0.98f * 8.0f));
        return divisions[index];
    }

    // The rate grows with the square of x: v = 50 gives 2 + 16 * 0.25 = 6.0 /s, and v = 100 gives
    // 18.0 /s.
    return fixed (2.0f + 16.0f * x * x, 1) + " /s";
}

juce::String cutoffText (float v, int)
{
    // Exponential over 8.2 octaves from 60 Hz: v = 0 gives 60 Hz, the default 45 gives about 774
    // Hz, and v = 100 gives about 17.6 kHz.
    const float f = 60.0f * std::pow (2.0f, v * 0.01f * 8.2f);

    if (f >= 1000.0f)
        return fixed (f / 1000.0f, 1) + " kHz";

    return juce::String (juce::roundToInt (f)) + " Hz";
}

juce::String sweepText (float v, int)
{
    if (v < 1.0f)
        return "OFF";

    // Below 1 the sweep reads OFF; above that the rate doubles every 16.7 steps, e.g. the default
    // 35 gives 0.07 * 2^2.1, about 0.30 Hz, and 100 gives 4.48 Hz.
    return fixed (0.07f * std::pow (2.0f, 0.06f * v), 2) + " Hz";
}

juce::String micPositionText (float v, int)
{
    // The ends of the travel read CAP below 8 and EDGE above 92; the default 38 reads 38 %.
    if (v < 8.0f)
        return "CAP";

    if (v > 92.0f)
        return "EDGE";

    return juce::String (juce::roundToInt (v)) + " %";
}

// Linear from 1.0 cm at 0 to 30.0 cm at 100; the slot A default of 8 reads 3.3 cm.
juce::String micDistanceText (float v, int) { return fixed (1.0f + 0.29f * v, 1) + " cm"; }

juce::String panText (float v, int)
{
    // The value is rounded first, so -100 reads L100, 100 reads R100 and 0.4 reads C.
    const int n = juce::roundToInt (v);

    if (n == 0)
        return "C";

    return n < 0 ? "L" + juce::String (-n) : "R" + juce::String (n);
}

// Every parameter carries version hint 1.
juce::ParameterID pid (const juce::String& id) { return { id, 1 }; }

void addBool (Layout& layout, const juce::String& id, const juce::String& name, bool defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (pid (id), name, defaultValue));
}

void addChoice (Layout& layout, const juce::String& id, const juce::String& name, const juce::StringArray& choices, int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (pid (id), name, choices, defaultIndex));
}

void addFloat (Layout& layout, const juce::String& id, const juce::String& name, juce::NormalisableRange<float> range,
               float defaultValue, const juce::String& label, TextRule rule)
{
    auto attributes = juce::AudioParameterFloatAttributes().withStringFromValueFunction (std::move (rule));

    // An empty label leaves the attributes without one, as for the cutoff, sweep, arp and cabinet
    // texts.
    if (label.isNotEmpty())
        attributes = attributes.withLabel (label);

    layout.add (std::make_unique<juce::AudioParameterFloat> (pid (id), name, range, defaultValue, attributes));
}

juce::NormalisableRange<float> range (float start, float end, float interval)
{
    return { start, end, interval };
}

void addPercent (Layout& layout, const juce::String& id, const juce::String& name, float defaultValue)
{
    addFloat (layout, id, name, range (0.0f, 100.0f, 0.1f), defaultValue, "%", percentText);
}

void addDecibel (Layout& layout, const juce::String& id, const juce::String& name, float start, float end, float defaultValue)
{
    addFloat (layout, id, name, range (start, end, 0.1f), defaultValue, "dB", decibelText);
}

void addGlobalAndPedals (Layout& layout)
{
    addBool (layout, "bypass", "Bypass", false);
    addFloat (layout, "inGain", "Input Gain", range (-24.0f, 24.0f, 0.1f), 0.0f, "dB", inputGainText);
    addBool (layout, "inLock", "Input Gain Lock", false);
    addBool (layout, "limitOn", "Output Limiter", true);
    addBool (layout, "limitLock", "Output Limiter Lock", false);
    addBool (layout, "gateOn", "Gate", true);
    addFloat (layout, "gateThresh", "Gate Threshold", range (-90.0f, -20.0f, 0.1f), -52.0f, "dB", thresholdText);
    addBool (layout, "compOn", "Compressor", false);
    addPercent (layout, "comp", "Compressor Amount", 50.0f);
    addBool (layout, "doublerOn", "Doubler", false);
    addPercent (layout, "doubler", "Doubler Amount", 70.0f);

    addBool (layout, "synOn", "Synth", false);
    addChoice (layout, "synWave", "Synth Wave", { "SAW", "SQUARE", "PULSE", "TRIANGLE", "SINE", "SUPERSAW" }, 0);
    addChoice (layout, "synOct", "Synth Octave", { "-2 OCT", "-1 OCT", "0", "+1 OCT", "+2 OCT" }, 1);
    addFloat (layout, "synArp", "Synth Arp", range (0.0f, 100.0f, 0.1f), 0.0f, {}, arpRateText);
    addChoice (layout, "synPattern", "Synth Arp Pattern",
               { "UP OCT", "DOWN OCT", "1-5-8", "RUN", "UP-DOWN", "MINOR 7", "MAJOR 7",
                 "SUS 4", "POWER", "OCTAVES", "GALLOP", "TRILL", "BLADE", "RANDOM" }, 0);
    addBool (layout, "synSync", "Synth Arp Sync", false);
    addPercent (layout, "synBraam", "Synth Braam", 0.0f);
    addPercent (layout, "synMix", "Synth Dry/Wet", 70.0f);
    addChoice (layout, "synMode", "Synth Mode", { "HUMAN", "QUENTARIX" }, 0);

    addBool (layout, "cityOn", "City", false);
    addFloat (layout, "ctCutoff", "City Cutoff", range (0.0f, 100.0f, 0.1f), 45.0f, {}, cutoffText);
    addPercent (layout, "ctReso", "City Resonance", 45.0f);
    addFloat (layout, "ctSweep", "City Sweep", range (0.0f, 100.0f, 0.1f), 35.0f, {}, sweepText);
    addPercent (layout, "ctHum", "City Hum", 25.0f);
    addPercent (layout, "ctMemory", "City Memory", 30.0f);
    addPercent (layout, "ctMix", "City Mix", 100.0f);
    addDecibel (layout, "ctOutput", "City Output", -24.0f, 12.0f, 0.0f);
    addChoice (layout, "ctMode", "City Mode", { "NIGHT", "RAIN" }, 0);
}

void addAmp (Layout& layout)
{
    addBool (layout, "ampOn", "Amp Power", true);
    addBool (layout, "ampOct", "Amp Octaver", false);
    addBool (layout, "preBypass", "Pre-FX Bypass", false);
    addBool (layout, "cabBypass", "Cab Bypass", false);
    addBool (layout, "postBypass", "Post-FX Bypass", false);
    // Default index 2 selects LEAD from channelNames.
    addChoice (layout, "channel", "Channel", channelNames(), 2);

    for (const auto& knob : ampKnobs)
        addFloat (layout, knob.id, knob.name, range (0.0f, 10.0f, 0.01f), knob.defaultValue, {}, knobText);
}

void addCabinets (Layout& layout)
{
    struct SlotDefaults { const char* prefix; int speaker, cabinet, mic; float micPos, micDist; };
    // Choice defaults are indices into the CabinetSlot name lists. Slot B starts at speaker 4, mic
    // 2, position 62 and distance 18, against slot A's 0, 0, 38 and 8.
    static constexpr SlotDefaults slots[2] { { "Cab A ", 0, 0, 0, 38.0f, 8.0f }, { "Cab B ", 4, 0, 2, 62.0f, 18.0f } };

    for (int slot = 0; slot < 2; ++slot)
    {
        const auto& d = slots[slot];
        const auto* ids = cabParamIds[slot];
        const juce::String prefix (d.prefix);

        addChoice (layout, ids[cabFieldMode], prefix + "Mode", { "SIM", "IR" }, 0);
        addChoice (layout, ids[cabFieldSpeaker], prefix + "Speaker", CabinetSlot::speakerNames(), d.speaker);
        addChoice (layout, ids[cabFieldCabinet], prefix + "Cabinet", CabinetSlot::enclosureNames(), d.cabinet);
        addChoice (layout, ids[cabFieldMic], prefix + "Mic", CabinetSlot::microphoneNames(), d.mic);
        addFloat (layout, ids[cabFieldMicPos], prefix + "Mic Position", range (0.0f, 100.0f, 0.1f), d.micPos, {}, micPositionText);
        addFloat (layout, ids[cabFieldMicDist], prefix + "Mic Distance", range (0.0f, 100.0f, 0.1f), d.micDist, {}, micDistanceText);
        addDecibel (layout, ids[cabFieldLevel], prefix + "Level", -24.0f, 6.0f, 0.0f);
        addFloat (layout, ids[cabFieldPan], prefix + "Pan", range (-100.0f, 100.0f, 1.0f), 0.0f, {}, panText);
    }

    addBool (layout, "cabBOn", "Cab B", false);
}

void addEq (Layout& layout)
{
    addBool (layout, "eqOn", "EQ", true);

    for (int band = 0; band < numEqBands; ++band)
        addDecibel (layout, eqBandIds[band], juce::String ("EQ ") + eqBandLabels[band], -12.0f, 12.0f, 0.0f);

    addDecibel (layout, "eqLow", "EQ Low Shelf", -24.0f, 24.0f, 0.0f);
    addDecibel (layout, "eqHigh", "EQ High Shelf", -24.0f, 24.0f, 0.0f);
}

void addKUnitModules (Layout& layout)
{
    for (int i = 0; i < numKUnitModules; ++i)
    {
        const auto& module = kUnitModules[(size_t) i];
        const auto stem = kUnitParameterStem (i);
        // The display name capitalises only the first letter of the label, e.g. a label of "TIME"
        // gives "K Time".
        const auto name = "K " + juce::String (module.label).toLowerCase().substring (0, 1).toUpperCase()
                        + juce::String (module.label).toLowerCase().substring (1);

        addBool (layout, stem + "On", name, false);
        addPercent (layout, stem + "Mix", name + " Mix", module.defaultMix);

        // Three modules get their own ranges: octave as a -1/0/+1 choice defaulting to -1, time in
        // milliseconds, and feedback up to 120 %. Every other module uses the 0 to 100 percent
        // scale.
        if (i == kUnitOctaveModule)
            addChoice (layout, stem, name, { "-1", "0", "+1" }, 0);
        else if (i == kUnitTimeModule)
            addFloat (layout, stem, name, { 20.0f, 2000.0f, 1.0f, 0.4f }, module.defaultAmount, "ms", millisecondsText);
        else if (i == kUnitFeedbackModule)
            addFloat (layout, stem, name, range (0.0f, 120.0f, 0.1f), module.defaultAmount, "%", percentText);
        else
            addPercent (layout, stem, name, module.defaultAmount);
    }
}
} // namespace

const juce::StringArray& channelNames()
{
    static const juce::StringArray names { "CLEAN", "CRUNCH", "LEAD" };
    return names;
}

juce::String kUnitParameterStem (int moduleIndex)
{
    const juce::String id (kUnitModules[(size_t) moduleIndex].id);
    // Prefixes k and capitalises the first letter of the module id, e.g. an id of "time" gives
    // "kTime", the form the factory presets use.
    return "k" + id.substring (0, 1).toUpperCase() + id.substring (1);
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    Layout layout;
    addGlobalAndPedals (layout);
    addAmp (layout);
    addCabinets (layout);
    addEq (layout);
    addKUnitModules (layout);
    return layout;
}

} // namespace qtx
