/*
 * Builds the built-in preset list once and hands out a shared reference to it. Each preset pairs a
 * name with id and value pairs. Choice parameters take an index into the choice texts declared in
 * the parameter layout, switches take 0 or 1, and everything else takes its plain value in the
 * parameter's own units. The named constants above stand for those indices, e.g. pattern::octaves
 * is 9, the position of "OCTAVES" in the Synth Arp Pattern list, and kOctave::up1 is 2, the "+1"
 * entry.
 */
#include "core/FactoryPresets.h"

namespace qtx
{
namespace
{
// Values that are choice indices, named after the choice texts they select.
constexpr float off = 0.0f, on = 1.0f;

namespace wave { constexpr float square = 1, triangle = 3, sine = 4, supersaw = 5; }
namespace synthOctave { constexpr float zero = 2, up2 = 4; }
namespace pattern { constexpr float minor7 = 5, sus4 = 7, octaves = 9, blade = 12; }
namespace synthMode { constexpr float quentarix = 1; }
namespace cityMode { constexpr float rain = 1; }
namespace channel { constexpr float clean = 0, crunch = 1; }
namespace speaker { constexpr float greenSector7 = 1, t75Offworld = 2, grapheneK6 = 4, magnetar15 = 5; }
namespace enclosure { constexpr float openDeck2x12 = 2, pod1x12 = 3, arcology6x12 = 4; }
namespace mic { constexpr float quantumK87 = 3, badgerLaser = 4, baleenTube = 5; }
namespace kOctave { constexpr float zero = 1, up1 = 2; }

// Each designed preset lists only the values that differ from the parameter defaults;
// the preset manager fills in the defaults for everything else.
std::vector<FactoryPreset> makeFactoryPresets()
{
    // Values must lie inside each parameter's range: gain 3.99 sits on the 0 to 10 amp knob scale,
    // gateThresh -78 inside -90 to -20 dB, kTime 300 and 520 inside the 20 to 2000 ms time range,
    // and kFeedback 58 inside 0 to 120. Omitted ids keep their layout defaults. Every K unit
    // switch defaults off, so presets that set kOctaveMix or kGrain without the matching On switch
    // only store those values. Presets without channel play on index 2, LEAD, and those listing
    // gateOn off turn off a gate that is on by default.
    return {
        { "Init", {} },

        { "Off-Worlder", {
            { "synOn", on }, { "synWave", wave::square }, { "synOct", synthOctave::zero }, { "synArp", 85 },
            { "synPattern", pattern::octaves }, { "synMix", 100 }, { "synMode", synthMode::quentarix },
            { "channel", channel::crunch }, { "gain", 3.99f }, { "low", 5.8f },
            { "kSynthOn", on }, { "kSynthMix", 58 }, { "kSynth", 72 },
            { "kOctaveOn", on }, { "kOctaveMix", 70 },
            { "kFormantOn", on }, { "kFormantMix", 38 }, { "kFormant", 45 },
            { "kTimeOn", on }, { "kTimeMix", 20 }, { "kTime", 300 },
            { "kFilterOn", on }, { "kFilter", 62 },
            { "kResonanceOn", on }, { "kResonanceMix", 10 }, { "kResonance", 48 },
            { "kSizeOn", on }, { "kSizeMix", 24 }, { "kSize", 40 },
            { "kShimmerOn", on }, { "kShimmerMix", 73.3f }, { "kShimmer", 0 } } },

        { "The City Is Breathing", {
            { "gateThresh", -78 }, { "compOn", on }, { "doublerOn", on },
            { "synOn", on }, { "synWave", wave::sine }, { "synOct", synthOctave::zero },
            { "synPattern", pattern::minor7 }, { "synBraam", 89.6f }, { "synMix", 100 },
            { "cityOn", on }, { "ctCutoff", 28.2f }, { "ctReso", 31.7f }, { "ctSweep", 17.1f }, { "ctHum", 28.4f },
            { "channel", channel::clean }, { "gain", 10 }, { "master", 6.58f },
            { "speaker2", speaker::magnetar15 }, { "cabinet2", enclosure::openDeck2x12 }, { "mic2", mic::baleenTube },
            { "cabBOn", on },
            { "kOctaveOn", on }, { "kOctaveMix", 20 }, { "kOctave", kOctave::up1 },
            { "kFilterOn", on }, { "kSizeOn", on }, { "kDriftOn", on }, { "kDriftMix", 11.3f } } },

        { "R2-D69", {
            { "gateOn", off }, { "gateThresh", -59.3f }, { "compOn", on }, { "comp", 81.7f }, { "doublerOn", on },
            { "synOn", on }, { "synWave", wave::triangle }, { "synOct", synthOctave::zero }, { "synArp", 98.7f },
            { "synPattern", pattern::blade }, { "synSync", on }, { "synMix", 100 }, { "synMode", synthMode::quentarix },
            { "cityOn", on }, { "ctCutoff", 36.8f }, { "ctReso", 47.9f }, { "ctSweep", 57.5f }, { "ctHum", 32.9f },
            { "ctMemory", 80.4f },
            { "channel", channel::clean }, { "gain", 3.17f }, { "low", 5.42f }, { "lowMid", 4.11f },
            { "highMid", 6.94f }, { "high", 6.25f }, { "presence", 7.63f }, { "master", 8.3f },
            { "speaker", speaker::grapheneK6 }, { "cabinet", enclosure::pod1x12 }, { "micPos", 35.1f },
            { "micPos2", 86.9f }, { "cabBOn", on },
            { "eqLow", -9.2f },
            { "kOctaveMix", 57.5f }, { "kOctave", kOctave::zero },
            { "kDetuneMix", 49.2f }, { "kDetune", 58.7f },
            { "kFmMix", 51.2f }, { "kFm", 38 },
            { "kGhostMix", 72.1f }, { "kGhost", 93.3f },
            { "kGrainOn", on }, { "kGrain", 24.2f },
            { "kMemoryOn", on }, { "kMemoryMix", 66.7f }, { "kMemory", 20.8f },
            { "kTimeOn", on }, { "kTimeMix", 30 }, { "kTime", 520 },
            { "kFeedbackOn", on }, { "kFeedbackMix", 72 }, { "kFeedback", 58 },
            { "kMutateOn", on }, { "kMutateMix", 100 }, { "kMutate", 100 },
            { "kFilterOn", on }, { "kFilter", 90 },
            { "kResonanceOn", on }, { "kSmearOn", on },
            { "kSizeOn", on }, { "kSizeMix", 34.8f }, { "kSize", 52 },
            { "kDriftOn", on }, { "kDriftMix", 60.8f },
            { "kChaosOn", on },
            { "kCityOn", on }, { "kCityMix", 56.7f },
            { "kSingularityOn", on }, { "kSingularityMix", 50.4f } } },

        { "Tridant Gate", {
            { "gateOn", off }, { "gateThresh", -59.3f }, { "compOn", on }, { "comp", 69.2f }, { "doublerOn", on },
            { "synOn", on }, { "synWave", wave::supersaw }, { "synOct", synthOctave::zero }, { "synArp", 35.4f },
            { "synPattern", pattern::minor7 }, { "synSync", on }, { "synMix", 100 },
            { "cityOn", on }, { "ctCutoff", 35.5f }, { "ctReso", 47.9f }, { "ctHum", 0 }, { "ctMemory", 80.4f },
            { "channel", channel::clean }, { "gain", 10 }, { "low", 5.42f }, { "lowMid", 4.11f },
            { "highMid", 6.94f }, { "high", 6.25f }, { "presence", 7.63f }, { "master", 7.13f },
            { "speaker", speaker::grapheneK6 }, { "cabinet", enclosure::pod1x12 }, { "micPos", 35.1f },
            { "micPos2", 86.9f }, { "cabBOn", on },
            { "eqLow", 8 }, { "eqHigh", -12 },
            { "kOctaveMix", 57.5f }, { "kOctave", kOctave::up1 },
            { "kDetuneMix", 49.2f }, { "kDetune", 58.7f },
            { "kFmMix", 51.2f }, { "kFm", 38 },
            { "kGhostMix", 72.1f }, { "kGhost", 93.3f },
            { "kGrain", 24.2f },
            { "kMemoryMix", 66.7f }, { "kMemory", 20.8f },
            { "kTimeMix", 30 }, { "kTime", 520 },
            { "kFeedbackMix", 72 }, { "kFeedback", 58 },
            { "kMutateMix", 100 }, { "kMutate", 100 },
            { "kFilterOn", on }, { "kFilter", 90 },
            { "kResonanceOn", on }, { "kSmearOn", on },
            { "kSizeOn", on }, { "kSizeMix", 34.8f }, { "kSize", 52 },
            { "kShimmerOn", on }, { "kShimmerMix", 46.2f }, { "kShimmer", 7.9f },
            { "kDriftOn", on }, { "kDriftMix", 60.8f },
            { "kChaosOn", on },
            { "kCityOn", on }, { "kCityMix", 56.7f },
            { "kSingularityOn", on }, { "kSingularityMix", 50.4f } } },

        { "Chippin' In", {
            { "compOn", on },
            { "channel", channel::crunch }, { "gain", 8.04f }, { "low", 1.59f }, { "lowMid", 2.33f },
            { "high", 7.5f }, { "presence", 7.29f },
            { "speaker", speaker::magnetar15 }, { "cabinet", enclosure::openDeck2x12 }, { "mic", mic::quantumK87 },
            { "micPos", 46.2f }, { "micDist", 44.4f },
            { "speaker2", speaker::t75Offworld }, { "cabinet2", enclosure::arcology6x12 },
            { "micPos2", 51.9f }, { "micDist2", 42.7f }, { "cabBOn", on },
            { "eqLow", -7.4f } } },

        { "Burn Corpo Shit", {
            { "compOn", on }, { "doublerOn", on }, { "doubler", 87.1f },
            { "gain", 9.17f }, { "low", 4.39f }, { "lowMid", 4.42f }, { "highMid", 5.33f },
            { "presence", 6.96f }, { "master", 6.38f },
            { "speaker", speaker::greenSector7 }, { "cabinet", enclosure::openDeck2x12 }, { "mic", mic::quantumK87 },
            { "micPos", 46.2f }, { "micDist", 44.4f }, { "cabPanA", -100 },
            { "speaker2", speaker::t75Offworld }, { "cabinet2", enclosure::arcology6x12 },
            { "micPos2", 51.9f }, { "micDist2", 42.7f }, { "cabPanB", 100 }, { "cabBOn", on },
            { "eqLow", 0.4f },
            { "kTimeOn", on }, { "kFeedbackOn", on }, { "kSizeOn", on }, { "kSizeMix", 9.2f } } },

        { "DJ-1NT", {
            { "gateThresh", -63.7f }, { "compOn", on },
            { "gain", 10 }, { "low", 2.46f }, { "lowMid", 3.29f }, { "highMid", 5.67f }, { "high", 5.54f },
            { "presence", 6.25f },
            { "mic", mic::quantumK87 }, { "micPos", 22.3f }, { "micDist", 0 } } },

        { "No Sky", {
            { "gateThresh", -72 }, { "compOn", on }, { "doublerOn", on }, { "doubler", 100 },
            { "synOn", on }, { "synWave", wave::supersaw }, { "synOct", synthOctave::up2 }, { "synArp", 40.4f },
            { "synPattern", pattern::sus4 }, { "synSync", on }, { "synBraam", 23.4f }, { "synMix", 100 },
            { "ctCutoff", 50 },
            { "channel", channel::clean }, { "gain", 8.5f }, { "low", 4.21f }, { "master", 6.42f },
            { "eq500", 2.8f }, { "eq1k", 3.4f }, { "eq4k", 2.4f }, { "eq8k", 3.5f }, { "eq16k", -3.2f },
            { "eqLow", -3.4f }, { "eqHigh", -9 },
            { "kGhostOn", on }, { "kGrainOn", on }, { "kMemoryOn", on }, { "kTimeOn", on }, { "kFeedbackOn", on },
            { "kFilterOn", on }, { "kResonanceOn", on },
            { "kSizeOn", on }, { "kSizeMix", 31.7f }, { "kSize", 100 },
            { "kDriftOn", on }, { "kDriftMix", 24.6f }, { "kDrift", 12.9f },
            { "kCityOn", on }, { "kCityMix", 22.9f }, { "kCity", 43.3f } } },

        { "Empathy", {
            { "synOn", on }, { "synWave", wave::supersaw }, { "synOct", synthOctave::zero }, { "synBraam", 35 },
            { "synMix", 30 }, { "synMode", synthMode::quentarix },
            { "gain", 6.34f }, { "low", 5.4f }, { "lowMid", 4.6f }, { "highMid", 6.8f }, { "high", 5 },
            { "presence", 5.8f }, { "master", 5.5f },
            { "kDetuneOn", on }, { "kDetuneMix", 40 }, { "kDetune", 28 },
            { "kTimeOn", on }, { "kTimeMix", 26 },
            { "kFeedbackOn", on }, { "kFeedback", 40 },
            { "kSizeOn", on }, { "kSizeMix", 22 }, { "kSize", 45 } } },

        { "WHISKEY BUSINESS", {
            { "doublerOn", on }, { "doubler", 65 },
            { "channel", channel::crunch }, { "gain", 6 }, { "lowMid", 5 }, { "highMid", 6.2f }, { "high", 5.8f },
            { "presence", 5.5f },
            { "speaker", speaker::greenSector7 }, { "cabPanA", -60 }, { "cabPanB", 60 }, { "cabBOn", on } } },

        { "Brain Implant", {
            { "gain", 6.2f }, { "lowMid", 4.4f }, { "highMid", 6.4f },
            { "kMemoryOn", on }, { "kMemoryMix", 45 }, { "kMemory", 55 },
            { "kTimeOn", on }, { "kTimeMix", 30 }, { "kTime", 520 },
            { "kFeedbackOn", on }, { "kFeedbackMix", 72 }, { "kFeedback", 58 },
            { "kMutateOn", on }, { "kMutateMix", 42 }, { "kMutate", 45 },
            { "kSizeOn", on }, { "kSizeMix", 24 }, { "kSize", 52 } } },

        { "The Wall", {
            { "doublerOn", on }, { "doubler", 100 },
            { "gain", 8.4f }, { "low", 10 }, { "lowMid", 2.6f }, { "highMid", 7.2f }, { "presence", 6.6f },
            { "eqLow", 17.4f },
            { "kGrain", 100 },
            { "kTimeOn", on }, { "kTime", 72 },
            { "kFeedbackOn", on },
            { "kMutateMix", 100 }, { "kMutate", 100 },
            { "kSmearOn", on }, { "kSmearMix", 22 }, { "kSmear", 30 },
            { "kSizeOn", on }, { "kSizeMix", 34 }, { "kSize", 100 },
            { "kShimmerOn", on }, { "kShimmerMix", 40.4f }, { "kShimmer", 0 },
            { "kDriftOn", on }, { "kDrift", 100 },
            { "kSingularityOn", on }, { "kSingularity", 20 } } },

        { "800mg Melatonin", {
            { "doublerOn", on },
            { "cityOn", on }, { "ctHum", 0 },
            { "ampOct", on }, { "low", 6.25f }, { "master", 5.83f },
            { "kSynthOn", on }, { "kSynthMix", 0 },
            { "kDriftOn", on }, { "kDriftMix", 7.9f } } },

        { "Enforcer's March", {
            { "gateOn", off }, { "gateThresh", -59.3f }, { "compOn", on }, { "doublerOn", on }, { "doubler", 64.6f },
            { "synOn", on }, { "synWave", wave::square }, { "synOct", synthOctave::up2 }, { "synArp", 23.3f },
            { "synBraam", 46.7f }, { "synMix", 41.2f }, { "synMode", synthMode::quentarix },
            { "cityOn", on }, { "ctCutoff", 27.6f }, { "ctReso", 30.8f }, { "ctSweep", 0 }, { "ctHum", 0 },
            { "ctMemory", 100 }, { "ctMode", cityMode::rain },
            { "channel", channel::crunch }, { "gain", 3.92f }, { "low", 10 }, { "lowMid", 4.11f },
            { "highMid", 6.94f }, { "high", 6.25f }, { "presence", 7.63f }, { "master", 6.63f },
            { "cabinet", enclosure::arcology6x12 }, { "mic", mic::badgerLaser }, { "micPos", 42.6f },
            { "micDist", 79.2f },
            { "speaker2", speaker::greenSector7 }, { "cabinet2", enclosure::openDeck2x12 }, { "mic2", mic::quantumK87 },
            { "micPos2", 74.9f }, { "micDist2", 100 }, { "cabBOn", on },
            { "eq500", 2.9f }, { "eq1k", -1.6f }, { "eq2k", -0.7f }, { "eq8k", -2.6f }, { "eq16k", -4.6f },
            { "eqHigh", -2.2f },
            { "kSynthOn", on }, { "kSynthMix", 78.8f }, { "kSynth", 26.7f },
            { "kOctaveOn", on }, { "kOctaveMix", 52.9f }, { "kOctave", kOctave::up1 },
            { "kDetuneOn", on }, { "kDetuneMix", 49.2f }, { "kDetune", 58.7f },
            { "kFmMix", 51.2f }, { "kFm", 38 },
            { "kGhostMix", 72.1f }, { "kGhost", 93.3f },
            { "kFormant", 39.2f },
            { "kGrain", 24.2f },
            { "kMemoryMix", 66.7f }, { "kMemory", 20.8f },
            { "kTimeMix", 30 }, { "kTime", 520 },
            { "kFeedbackMix", 72 }, { "kFeedback", 58 },
            { "kMutateMix", 100 }, { "kMutate", 100 },
            { "kFilter", 90 },
            { "kSizeOn", on }, { "kSizeMix", 34.8f }, { "kSize", 52 },
            { "kDriftOn", on }, { "kDriftMix", 60.8f }, { "kDrift", 100 },
            { "kChaosOn", on }, { "kChaos", 100 },
            { "kCityMix", 100 }, { "kCity", 100 },
            { "kSingularityMix", 50.4f } } },
    };
}
} // namespace

// The function-local static is built on the first call only, with initialisation that C++ makes
// thread-safe, and it lives until program exit. The returned reference therefore stays valid, and
// so do the name and id pointers inside, which point at string literals.
const std::vector<FactoryPreset>& getFactoryPresets()
{
    static const std::vector<FactoryPreset> presets = makeFactoryPresets();
    return presets;
}

} // namespace qtx
