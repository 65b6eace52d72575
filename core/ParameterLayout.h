#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace qtx
{

/** One row of the K-7730 module table; the row index is the module index everywhere. */
struct KUnitModuleInfo
{
    const char* id;
    const char* label;
    float defaultAmount;
    float defaultMix;
};

inline constexpr int numKUnitModules = 20;
inline constexpr int kUnitOctaveModule = 1;
inline constexpr int kUnitTimeModule = 8;
inline constexpr int kUnitFeedbackModule = 9;

inline constexpr std::array<KUnitModuleInfo, numKUnitModules> kUnitModules { {
    { "synth", "SYNTH", 55.0f, 50.0f },
    { "octave", "OCTAVE", 0.0f, 60.0f },
    { "detune", "DETUNE", 35.0f, 50.0f },
    { "fm", "FM", 30.0f, 35.0f },
    { "ghost", "GHOST", 45.0f, 40.0f },
    { "formant", "FORMANT", 40.0f, 45.0f },
    { "grain", "GRAIN", 45.0f, 35.0f },
    { "memory", "MEMORY", 40.0f, 35.0f },
    { "time", "TIME", 420.0f, 28.0f },
    { "feedback", "FEEDBACK", 45.0f, 60.0f },
    { "mutate", "MUTATE", 35.0f, 40.0f },
    { "filter", "FILTER", 70.0f, 100.0f },
    { "resonance", "RESONANCE", 35.0f, 25.0f },
    { "smear", "SMEAR", 45.0f, 35.0f },
    { "size", "SIZE", 55.0f, 30.0f },
    { "shimmer", "SHIMMER", 40.0f, 35.0f },
    { "drift", "DRIFT", 30.0f, 60.0f },
    { "chaos", "CHAOS", 30.0f, 40.0f },
    { "city", "CITY", 35.0f, 50.0f },
    { "singularity", "SINGULARITY", 30.0f, 100.0f },
} };

struct AmpKnobInfo
{
    const char* id;
    const char* name;
    float defaultValue;
};

inline constexpr std::array<AmpKnobInfo, 7> ampKnobs { {
    { "gain", "Gain", 7.0f },
    { "low", "Low", 5.5f },
    { "lowMid", "Low Mid", 4.0f },
    { "highMid", "High Mid", 6.5f },
    { "high", "High", 5.5f },
    { "presence", "Presence", 6.0f },
    { "master", "Master", 5.0f },
} };

/** Cabinet field order within a slot's row of cabParamIds. */
enum CabField { cabFieldMode, cabFieldSpeaker, cabFieldCabinet, cabFieldMic, cabFieldMicPos, cabFieldMicDist, cabFieldLevel, cabFieldPan, numCabFields };

inline constexpr const char* cabParamIds[2][numCabFields] {
    { "cabMode", "speaker", "cabinet", "mic", "micPos", "micDist", "cabLevelA", "cabPanA" },
    { "cabMode2", "speaker2", "cabinet2", "mic2", "micPos2", "micDist2", "cabLevelB", "cabPanB" },
};

inline constexpr int numEqBands = 10;
inline constexpr const char* eqBandIds[numEqBands] { "eq31", "eq62", "eq125", "eq250", "eq500", "eq1k", "eq2k", "eq4k", "eq8k", "eq16k" };
inline constexpr const char* eqBandLabels[numEqBands] { "31 Hz", "62 Hz", "125 Hz", "250 Hz", "500 Hz", "1 kHz", "2 kHz", "4 kHz", "8 kHz", "16 kHz" };

/** The amplifier channel names, the choices of "channel". */
const juce::StringArray& channelNames();

/** "k" + the module's id with a capital first letter; + "On" and + "Mix" give its other IDs. */
juce::String kUnitParameterStem (int moduleIndex);

/** Whether the arpeggiator follows the tempo; the "synArp" text reads it. */
extern std::atomic<bool> arpSyncFlag;

/** All 132 parameters, in the order hosts show them. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

} // namespace qtx
