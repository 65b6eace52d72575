/*
 * Tests the plugin's preset handling with gtest: the factory preset table, how applying a preset
 * reaches the host, and saving, scanning and deleting user presets on disk. Each test builds a
 * processor and drives its presetManager through applyPreset, saveUserPreset, rescan and
 * deleteUserPreset. It then checks the live parameter values, the entries list, currentIndex,
 * revision and the files left behind. HostLog attaches as a processor listener to record begin,
 * change and end callbacks, and changedIds checks that they come as one gesture per parameter. The
 * UserPresets fixture points the preset folder at a temporary folder under a fresh home, so the
 * file tests see only what they write themselves.
 */
#include "JuceAssertions.h"
#include "TestFiles.h"

#include "core/FactoryPresets.h"
#include "core/QuentarixProcessor.h"
#include "core/SafeXml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using qtx::DeleteResult;
using qtx::SaveResult;
using qtx::test::ScopedEnvironmentVariable;
using qtx::test::ScopedFreshHome;
using qtx::test::ScopedPresetFolder;
using qtx::test::TemporaryFolder;

/** Records the host traffic of parameter changes, in order. */
struct HostLog : juce::AudioProcessorListener
{
    // One recorded callback: its kind letter and the listener index of the parameter it concerns.
    struct Event
    {
        char kind; // 'b' gesture begin, 'c' change, 'e' gesture end
        int index;
    };

    // The new value is dropped; tests read live values from the apvts afterwards instead.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.push_back ({ 'c', index }); }
    // Non-parameter change notices are not part of the traffic under test, so they are ignored.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ({ 'b', index }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ({ 'e', index }); }

    // Appended in callback order; tests clear it before each action whose traffic they inspect.
    std::vector<Event> events;
};

// Dereferences without a check, so the id must name an existing parameter; the ranged type gives
// access to the 0..1 conversions.
juce::RangedAudioParameter& parameter (QuentarixProcessor& processor, const juce::String& id)
{
    return *processor.apvts.getParameter (id);
}

// Reads the real, denormalised value from the atomic, so a gain knob at 7 reads 7.0 rather than
// its 0..1 position.
float realValue (QuentarixProcessor& processor, const juce::String& id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

// setValueNotifyingHost takes a 0..1 value, so the real value is converted first; listeners see it
// as a plain change with no gesture around it.
void setReal (QuentarixProcessor& processor, const juce::String& id, float value)
{
    auto& p = parameter (processor, id);
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}

/** The IDs whose values the log shows changing; fails unless every change is its own gesture. */
std::set<juce::String> changedIds (QuentarixProcessor& processor, const HostLog& log)
{
    std::set<juce::String> ids;
    const auto& events = log.events;
    // Events must come in whole triples; a leftover means some change lacked its begin or end.
    EXPECT_EQ (events.size() % 3, 0u);

    // The i + 2 bound keeps every read in range even when the count is off, which the check above
    // has already reported.
    for (size_t i = 0; i + 2 < events.size(); i += 3)
    {
        const int index = events[i].index;
        EXPECT_EQ (events[i].kind, 'b');
        EXPECT_EQ (events[i + 1].kind, 'c');
        EXPECT_EQ (events[i + 2].kind, 'e');
        // All three events of a triple must name the same index, so a gesture cannot begin on one
        // parameter and change another.
        EXPECT_EQ (events[i + 1].index, index);
        EXPECT_EQ (events[i + 2].index, index);
        // Maps the listener index back to its string ID through the processor's parameter order;
        // the set collapses repeats into one entry.
        ids.insert (dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index])->getParameterID());
    }

    return ids;
}

// Linear search by exact name; returns -1 when no entry matches.
int indexOf (const qtx::PresetManager& presets, const juce::String& name)
{
    for (size_t i = 0; i < presets.entries.size(); ++i)
        if (presets.entries[i].name == name)
            return (int) i;

    return -1;
}

TEST (FactoryPresets, NamesAndValuesAreValid)
{
    // The factory table must list exactly these names in exactly this order; later tests rely on
    // index 0 being "Init".
    const juce::StringArray expectedNames { "Init", "Off-Worlder", "The City Is Breathing", "R2-D69", "Tridant Gate",
                                            "Chippin' In", "Burn Corpo Shit", "DJ-1NT", "No Sky", "Empathy",
                                            "WHISKEY BUSINESS", "Brain Implant", "The Wall", "800mg Melatonin",
                                            "Enforcer's March" };
    QuentarixProcessor processor;
    const auto& presets = qtx::getFactoryPresets();
    // Sizes are compared first so the loop below cannot index past the end of expectedNames.
    ASSERT_EQ ((int) presets.size(), expectedNames.size());

    for (size_t i = 0; i < presets.size(); ++i)
    {
        SCOPED_TRACE (presets[i].name);
        EXPECT_EQ (juce::String (presets[i].name), expectedNames[(int) i]);
        std::set<juce::String> seen;

        for (const auto& [id, value] : presets[i].values)
        {
            auto* p = processor.apvts.getParameter (id);
            ASSERT_NE (p, nullptr) << id;
            // insert reports false on a second listing of the same id, which flags the duplicate.
            EXPECT_TRUE (seen.insert (id).second) << id << " listed twice";
            const auto& range = p->getNormalisableRange();
            EXPECT_TRUE (value >= range.start && value <= range.end) << id << " " << value;
            // snapToLegalValue moves a value onto the parameter's step grid; landing more than
            // 1e-4 away means the preset holds a value the control cannot reach.
            EXPECT_NEAR (range.snapToLegalValue (value), value, 1.0e-4f) << id << " is off its grid";
        }

        // A factory state holds one child per parameter except "bypass", and both impulse-path
        // properties must be empty.
        const auto state = processor.presetManager->buildFactoryState ((int) i);
        EXPECT_EQ (state.getNumChildren(), processor.getParameters().size() - 1); // all but "bypass"
        EXPECT_FALSE (state.getChildWithProperty ("id", "bypass").isValid());
        // Concatenating the two paths checks that both are empty in one comparison.
        EXPECT_EQ (state["irPath"].toString() + state["irPathB"].toString(), "");
    }
}

/** Reads `"id" value, "id" "choice text", ...` into real parameter values; switches read on or off. */
std::map<juce::String, float> readDesignedValues (QuentarixProcessor& processor, const juce::String& text)
{
    // Maps each listed id to its expected real value; ids left out fall back to defaults in the
    // caller.
    std::map<juce::String, float> values;

    // Quote characters are passed to fromTokens so commas inside quotes do not split, e.g.
    // `"kTime" 300, "synOct" "+2 OCT"` yields two tokens.
    for (const auto& token : juce::StringArray::fromTokens (text, ",", "\""))
    {
        const auto pair = token.trim();
        if (pair.isEmpty())
            continue;

        // The id is the text between the first two quotes. For `"gain" 3.99`, the id is gain, and
        // substring (6) gives " 3.99", which trims to "3.99".
        const auto id = pair.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
        const auto value = pair.substring (id.length() + 2).trim();
        // Null for every parameter that is not a choice, which sends quoted values down the
        // failing path below.
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter (id));

        if (value.startsWithChar ('"'))
        {
            // A quoted value stands for a choice, stored as its index, so with choices A, B, C the
            // text "C" becomes 2. An unknown text or a non-choice parameter gives -1, which is
            // reported and still stored.
            const int index = choice != nullptr ? choice->choices.indexOf (value.unquoted()) : -1;
            EXPECT_GE (index, 0) << id << " has no choice " << value;
            values[id] = (float) index;
        }
        else
        {
            // The words on and off become 1 and 0; anything else is parsed as a number, and text
            // that does not parse reads as 0.
            values[id] = value == "on" ? 1.0f : value == "off" ? 0.0f : value.getFloatValue();
        }
    }

    return values;
}

// The fifteen presets as designed, typed in by hand as the values that differ from the defaults:
// a preset's state holds exactly these and the defaults for everything else.
TEST (FactoryPresets, StatesHoldTheDesignedValuesAndDefaultsElsewhere)
{
    // Each pair is a preset name and its designed values; "Init" is empty because every value it
    // holds is a default.
    const std::pair<const char*, const char*> designed[] {
        { "Init", "" },
        { "Off-Worlder",
          R"("synOn" on, "synWave" "SQUARE", "synOct" "0", "synArp" 85, "synPattern" "OCTAVES", "synMix" 100, )"
          R"("synMode" "QUENTARIX", "channel" "CRUNCH", "gain" 3.99, "low" 5.8, "kSynthOn" on, "kSynthMix" 58, )"
          R"("kSynth" 72, "kOctaveOn" on, "kOctaveMix" 70, "kFormantOn" on, "kFormantMix" 38, "kFormant" 45, )"
          R"("kTimeOn" on, "kTimeMix" 20, "kTime" 300, "kFilterOn" on, "kFilter" 62, "kResonanceOn" on, )"
          R"("kResonanceMix" 10, "kResonance" 48, "kSizeOn" on, "kSizeMix" 24, "kSize" 40, "kShimmerOn" on, )"
          R"("kShimmerMix" 73.3, "kShimmer" 0)" },
        { "The City Is Breathing",
          R"("gateThresh" -78, "compOn" on, "doublerOn" on, "synOn" on, "synWave" "SINE", "synOct" "0", )"
          R"("synPattern" "MINOR 7", "synBraam" 89.6, "synMix" 100, "cityOn" on, "ctCutoff" 28.2, "ctReso" 31.7, )"
          R"("ctSweep" 17.1, "ctHum" 28.4, "channel" "CLEAN", "gain" 10, "master" 6.58, "speaker2" "MAGNETAR 15", )"
          R"("cabinet2" "2x12 OPEN DECK", "mic2" "BALEEN TUBE", "cabBOn" on, "kOctaveOn" on, "kOctaveMix" 20, )"
          R"("kOctave" "+1", "kFilterOn" on, "kSizeOn" on, "kDriftOn" on, "kDriftMix" 11.3)" },
        { "R2-D69",
          R"("gateOn" off, "gateThresh" -59.3, "compOn" on, "comp" 81.7, "doublerOn" on, "synOn" on, )"
          R"("synWave" "TRIANGLE", "synOct" "0", "synArp" 98.7, "synPattern" "BLADE", "synSync" on, "synMix" 100, )"
          R"("synMode" "QUENTARIX", "cityOn" on, "ctCutoff" 36.8, "ctReso" 47.9, "ctSweep" 57.5, "ctHum" 32.9, )"
          R"("ctMemory" 80.4, "channel" "CLEAN", "gain" 3.17, "low" 5.42, "lowMid" 4.11, "highMid" 6.94, )"
          R"("high" 6.25, "presence" 7.63, "master" 8.3, "speaker" "GRAPHENE K6", "cabinet" "1x12 POD", )"
          R"("micPos" 35.1, "micPos2" 86.9, "cabBOn" on, "eqLow" -9.2, "kOctaveMix" 57.5, "kOctave" "0", )"
          R"("kDetuneMix" 49.2, "kDetune" 58.7, "kFmMix" 51.2, "kFm" 38, "kGhostMix" 72.1, "kGhost" 93.3, )"
          R"("kGrainOn" on, "kGrain" 24.2, "kMemoryOn" on, "kMemoryMix" 66.7, "kMemory" 20.8, "kTimeOn" on, )"
          R"("kTimeMix" 30, "kTime" 520, "kFeedbackOn" on, "kFeedbackMix" 72, "kFeedback" 58, "kMutateOn" on, )"
          R"("kMutateMix" 100, "kMutate" 100, "kFilterOn" on, "kFilter" 90, "kResonanceOn" on, "kSmearOn" on, )"
          R"("kSizeOn" on, "kSizeMix" 34.8, "kSize" 52, "kDriftOn" on, "kDriftMix" 60.8, "kChaosOn" on, )"
          R"("kCityOn" on, "kCityMix" 56.7, "kSingularityOn" on, "kSingularityMix" 50.4)" },
        { "Tridant Gate",
          R"("gateOn" off, "gateThresh" -59.3, "compOn" on, "comp" 69.2, "doublerOn" on, "synOn" on, )"
          R"("synWave" "SUPERSAW", "synOct" "0", "synArp" 35.4, "synPattern" "MINOR 7", "synSync" on, )"
          R"("synMix" 100, "cityOn" on, "ctCutoff" 35.5, "ctReso" 47.9, "ctHum" 0, "ctMemory" 80.4, )"
          R"("channel" "CLEAN", "gain" 10, "low" 5.42, "lowMid" 4.11, "highMid" 6.94, "high" 6.25, )"
          R"("presence" 7.63, "master" 7.13, "speaker" "GRAPHENE K6", "cabinet" "1x12 POD", "micPos" 35.1, )"
          R"("micPos2" 86.9, "cabBOn" on, "eqLow" 8, "eqHigh" -12, "kOctaveMix" 57.5, "kOctave" "+1", )"
          R"("kDetuneMix" 49.2, "kDetune" 58.7, "kFmMix" 51.2, "kFm" 38, "kGhostMix" 72.1, "kGhost" 93.3, )"
          R"("kGrain" 24.2, "kMemoryMix" 66.7, "kMemory" 20.8, "kTimeMix" 30, "kTime" 520, "kFeedbackMix" 72, )"
          R"("kFeedback" 58, "kMutateMix" 100, "kMutate" 100, "kFilterOn" on, "kFilter" 90, "kResonanceOn" on, )"
          R"("kSmearOn" on, "kSizeOn" on, "kSizeMix" 34.8, "kSize" 52, "kShimmerOn" on, "kShimmerMix" 46.2, )"
          R"("kShimmer" 7.9, "kDriftOn" on, "kDriftMix" 60.8, "kChaosOn" on, "kCityOn" on, "kCityMix" 56.7, )"
          R"("kSingularityOn" on, "kSingularityMix" 50.4)" },
        { "Chippin' In",
          R"("compOn" on, "channel" "CRUNCH", "gain" 8.04, "low" 1.59, "lowMid" 2.33, "high" 7.5, "presence" 7.29, )"
          R"("speaker" "MAGNETAR 15", "cabinet" "2x12 OPEN DECK", "mic" "QUANTUM K87", "micPos" 46.2, )"
          R"("micDist" 44.4, "speaker2" "T-75 OFFWORLD", "cabinet2" "6x12 ARCOLOGY", "micPos2" 51.9, )"
          R"("micDist2" 42.7, "cabBOn" on, "eqLow" -7.4)" },
        { "Burn Corpo Shit",
          R"("compOn" on, "doublerOn" on, "doubler" 87.1, "gain" 9.17, "low" 4.39, "lowMid" 4.42, "highMid" 5.33, )"
          R"("presence" 6.96, "master" 6.38, "speaker" "GREEN SECTOR 7", "cabinet" "2x12 OPEN DECK", )"
          R"("mic" "QUANTUM K87", "micPos" 46.2, "micDist" 44.4, "cabPanA" -100, "speaker2" "T-75 OFFWORLD", )"
          R"("cabinet2" "6x12 ARCOLOGY", "micPos2" 51.9, "micDist2" 42.7, "cabPanB" 100, "cabBOn" on, "eqLow" 0.4, )"
          R"("kTimeOn" on, "kFeedbackOn" on, "kSizeOn" on, "kSizeMix" 9.2)" },
        { "DJ-1NT",
          R"("gateThresh" -63.7, "compOn" on, "gain" 10, "low" 2.46, "lowMid" 3.29, "highMid" 5.67, "high" 5.54, )"
          R"("presence" 6.25, "mic" "QUANTUM K87", "micPos" 22.3, "micDist" 0)" },
        { "No Sky",
          R"("gateThresh" -72, "compOn" on, "doublerOn" on, "doubler" 100, "synOn" on, "synWave" "SUPERSAW", )"
          R"("synOct" "+2 OCT", "synArp" 40.4, "synPattern" "SUS 4", "synSync" on, "synBraam" 23.4, "synMix" 100, )"
          R"("ctCutoff" 50, "channel" "CLEAN", "gain" 8.5, "low" 4.21, "master" 6.42, "eq500" 2.8, "eq1k" 3.4, )"
          R"("eq4k" 2.4, "eq8k" 3.5, "eq16k" -3.2, "eqLow" -3.4, "eqHigh" -9, "kGhostOn" on, "kGrainOn" on, )"
          R"("kMemoryOn" on, "kTimeOn" on, "kFeedbackOn" on, "kFilterOn" on, "kResonanceOn" on, "kSizeOn" on, )"
          R"("kSizeMix" 31.7, "kSize" 100, "kDriftOn" on, "kDriftMix" 24.6, "kDrift" 12.9, "kCityOn" on, )"
          R"("kCityMix" 22.9, "kCity" 43.3)" },
        { "Empathy",
          R"("synOn" on, "synWave" "SUPERSAW", "synOct" "0", "synBraam" 35, "synMix" 30, "synMode" "QUENTARIX", )"
          R"("gain" 6.34, "low" 5.4, "lowMid" 4.6, "highMid" 6.8, "high" 5, "presence" 5.8, "master" 5.5, )"
          R"("kDetuneOn" on, "kDetuneMix" 40, "kDetune" 28, "kTimeOn" on, "kTimeMix" 26, "kFeedbackOn" on, )"
          R"("kFeedback" 40, "kSizeOn" on, "kSizeMix" 22, "kSize" 45)" },
        { "WHISKEY BUSINESS",
          R"("doublerOn" on, "doubler" 65, "channel" "CRUNCH", "gain" 6, "lowMid" 5, "highMid" 6.2, "high" 5.8, )"
          R"("presence" 5.5, "speaker" "GREEN SECTOR 7", "cabPanA" -60, "cabPanB" 60, "cabBOn" on)" },
        { "Brain Implant",
          R"("gain" 6.2, "lowMid" 4.4, "highMid" 6.4, "kMemoryOn" on, "kMemoryMix" 45, "kMemory" 55, "kTimeOn" on, )"
          R"("kTimeMix" 30, "kTime" 520, "kFeedbackOn" on, "kFeedbackMix" 72, "kFeedback" 58, "kMutateOn" on, )"
          R"("kMutateMix" 42, "kMutate" 45, "kSizeOn" on, "kSizeMix" 24, "kSize" 52)" },
        { "The Wall",
          R"("doublerOn" on, "doubler" 100, "gain" 8.4, "low" 10, "lowMid" 2.6, "highMid" 7.2, "presence" 6.6, )"
          R"("eqLow" 17.4, "kGrain" 100, "kTimeOn" on, "kTime" 72, "kFeedbackOn" on, "kMutateMix" 100, )"
          R"("kMutate" 100, "kSmearOn" on, "kSmearMix" 22, "kSmear" 30, "kSizeOn" on, "kSizeMix" 34, "kSize" 100, )"
          R"("kShimmerOn" on, "kShimmerMix" 40.4, "kShimmer" 0, "kDriftOn" on, "kDrift" 100, "kSingularityOn" on, )"
          R"("kSingularity" 20)" },
        { "800mg Melatonin",
          R"("doublerOn" on, "cityOn" on, "ctHum" 0, "ampOct" on, "low" 6.25, "master" 5.83, "kSynthOn" on, )"
          R"("kSynthMix" 0, "kDriftOn" on, "kDriftMix" 7.9)" },
        { "Enforcer's March",
          R"("gateOn" off, "gateThresh" -59.3, "compOn" on, "doublerOn" on, "doubler" 64.6, "synOn" on, )"
          R"("synWave" "SQUARE", "synOct" "+2 OCT", "synArp" 23.3, "synBraam" 46.7, "synMix" 41.2, )"
          R"("synMode" "QUENTARIX", "cityOn" on, "ctCutoff" 27.6, "ctReso" 30.8, "ctSweep" 0, "ctHum" 0, )"
          R"("ctMemory" 100, "ctMode" "RAIN", "channel" "CRUNCH", "gain" 3.92, "low" 10, "lowMid" 4.11, )"
          R"("highMid" 6.94, "high" 6.25, "presence" 7.63, "master" 6.63, "cabinet" "6x12 ARCOLOGY", )"
          R"("mic" "BADGER LASER", "micPos" 42.6, "micDist" 79.2, "speaker2" "GREEN SECTOR 7", )"
          R"("cabinet2" "2x12 OPEN DECK", "mic2" "QUANTUM K87", "micPos2" 74.9, "micDist2" 100, "cabBOn" on, )"
          R"("eq500" 2.9, "eq1k" -1.6, "eq2k" -0.7, "eq8k" -2.6, "eq16k" -4.6, "eqHigh" -2.2, "kSynthOn" on, )"
          R"("kSynthMix" 78.8, "kSynth" 26.7, "kOctaveOn" on, "kOctaveMix" 52.9, "kOctave" "+1", "kDetuneOn" on, )"
          R"("kDetuneMix" 49.2, "kDetune" 58.7, "kFmMix" 51.2, "kFm" 38, "kGhostMix" 72.1, "kGhost" 93.3, )"
          R"("kFormant" 39.2, "kGrain" 24.2, "kMemoryMix" 66.7, "kMemory" 20.8, "kTimeMix" 30, "kTime" 520, )"
          R"("kFeedbackMix" 72, "kFeedback" 58, "kMutateMix" 100, "kMutate" 100, "kFilter" 90, "kSizeOn" on, )"
          R"("kSizeMix" 34.8, "kSize" 52, "kDriftOn" on, "kDriftMix" 60.8, "kDrift" 100, "kChaosOn" on, )"
          R"("kChaos" 100, "kCityMix" 100, "kCity" 100, "kSingularityMix" 50.4)" },
    };
    QuentarixProcessor processor;
    // Checked first so indexing the factory table by i below stays in range.
    ASSERT_EQ (std::size (designed), qtx::getFactoryPresets().size());

    for (size_t i = 0; i < std::size (designed); ++i)
    {
        SCOPED_TRACE (designed[i].first);
        EXPECT_STREQ (qtx::getFactoryPresets()[i].name, designed[i].first);
        auto expected = readDesignedValues (processor, designed[i].second);

        // Walks the state's children, one per parameter, so every parameter is checked, listed or
        // not.
        for (const auto& child : processor.presetManager->buildFactoryState ((int) i))
        {
            const auto id = child["id"].toString();
            auto* parameter = processor.apvts.getParameter (id);
            ASSERT_NE (parameter, nullptr) << id;

            const auto designedValue = expected.find (id);
            // A listed id expects its designed value; an unlisted one expects the parameter
            // default, converted from 0..1 to the real range.
            const float want = designedValue != expected.end() ? designedValue->second
                                                              : parameter->convertFrom0to1 (parameter->getDefaultValue());
            // The tolerance scales with size: a want of 520 allows 0.052, while a want of 3.99
            // keeps the absolute 1e-4.
            EXPECT_NEAR ((float) child["value"], want, 1.0e-4f * std::max (1.0f, std::abs (want))) << id;

            // Matched ids are erased, so whatever remains in expected was listed but never
            // appeared in the state.
            if (designedValue != expected.end())
                expected.erase (designedValue);
        }

        for (const auto& missing : expected)
            ADD_FAILURE() << missing.first << " is missing from the state";
    }
}

// Each designed preset changes exactly the parameters it lists, each in its own gesture;
// "Init" takes them all back.
TEST (FactoryPresets, ApplyChangesExactlyTheListedParameters)
{
    QuentarixProcessor processor;
    auto& presets = *processor.presetManager;
    HostLog log;
    // Attached after construction, so only traffic caused by applyPreset is recorded.
    processor.addListener (&log);

    // Starts at 1 because 0 is Init. Each pass ends back at Init, so every preset is applied from
    // the defaults and should touch only the ids it lists.
    for (size_t i = 1; i < qtx::getFactoryPresets().size(); ++i)
    {
        const auto& preset = qtx::getFactoryPresets()[i];
        SCOPED_TRACE (preset.name);
        std::set<juce::String> listed;
        for (const auto& pair : preset.values)
            listed.insert (pair.id);

        // Cleared before each apply, so changedIds sees exactly one preset's traffic.
        log.events.clear();
        presets.applyPreset ((int) i);
        EXPECT_EQ (changedIds (processor, log), listed);
        EXPECT_EQ (presets.getCurrentPresetName(), preset.name);
        // A freshly applied preset matches its own values and so is not reported as modified.
        EXPECT_FALSE (presets.isCurrentPresetModified());

        for (const auto& [id, value] : preset.values)
            EXPECT_NEAR (realValue (processor, id), value, 1.0e-4f) << id;

        log.events.clear();
        // Returning to Init must change back exactly the same set; this also resets the defaults
        // for the next pass.
        presets.applyPreset (0);
        EXPECT_EQ (changedIds (processor, log), listed);
    }

    // Detached before the log goes out of scope, since the log is destroyed before the processor.
    processor.removeListener (&log);
}

TEST (FactoryPresets, LocksKeepInputGainAndLimiter)
{
    QuentarixProcessor processor;
    auto& presets = *processor.presetManager;
    // inLock keeps inGain and limitLock keeps limitOn across preset changes; bypass sits outside
    // every factory state, while preBypass does not.
    setReal (processor, "inGain", 6.0f);
    setReal (processor, "inLock", 1.0f);
    setReal (processor, "limitOn", 0.0f);
    setReal (processor, "limitLock", 1.0f);
    setReal (processor, "bypass", 1.0f);
    setReal (processor, "preBypass", 1.0f);
    // Attached only after setup, so the setReal calls above are not counted.
    HostLog log;
    processor.addListener (&log);

    presets.applyPreset (indexOf (presets, "Off-Worlder"));

    const auto changed = changedIds (processor, log);
    const std::map<juce::String, float> kept { { "inGain", 6.0f }, { "inLock", 1.0f }, { "limitOn", 0.0f },
                                               { "limitLock", 1.0f }, { "bypass", 1.0f } };
    for (const auto& [id, value] : kept)
    {
        EXPECT_EQ (changed.count (id), 0u) << id;
        // Exact equality holds because these values were set directly and the preset left them
        // alone.
        EXPECT_EQ (realValue (processor, id), value) << id;
    }

    EXPECT_EQ (realValue (processor, "preBypass"), 0.0f); // unlisted, so back to its default
    EXPECT_TRUE (presets.isCurrentPresetModified());      // the kept input gain differs from the preset

    // With the lock released, re-applying the current preset lets its own input gain through; 0 is
    // inGain's default, since Off-Worlder does not list it.
    setReal (processor, "inLock", 0.0f);
    presets.applyPreset (presets.currentIndex);
    EXPECT_EQ (realValue (processor, "inGain"), 0.0f);
    processor.removeListener (&log);
}

TEST (FactoryPresets, ApplyClampsTheIndexAndSendsNothingWhenUnchanged)
{
    QuentarixProcessor processor;
    auto& presets = *processor.presetManager;
    const int last = (int) presets.entries.size() - 1;
    ASSERT_EQ (last, 14); // no user folder: only the factory presets

    // An index past the end clamps to the last entry rather than failing.
    presets.applyPreset (99);
    EXPECT_EQ (presets.currentIndex, last);
    EXPECT_EQ (presets.getCurrentPresetName(), "Enforcer's March");

    HostLog log;
    processor.addListener (&log);
    // Re-applying the current, unmodified preset sends no parameter traffic, yet revision still
    // rises by exactly one.
    const int revision = presets.revision;
    presets.applyPreset (last);
    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (presets.revision, revision + 1);
    processor.removeListener (&log);

    // A negative index clamps to 0, which is Init.
    presets.applyPreset (-3);
    EXPECT_EQ (presets.currentIndex, 0);
    EXPECT_EQ (presets.getCurrentPresetName(), "Init");
}

TEST (FactoryPresets, NonFiniteCurrentValueIsReplaced)
{
    // A NaN from the host trips JUCE's range checks wherever it is read: that is the case under test.
    const qtx::test::ScopedJuceAssertionsAllowed nanFromHost;
    QuentarixProcessor processor;
    auto& gain = parameter (processor, "gain");
    // nanf gives a quiet NaN; it passes straight through to the raw value, as the assert below
    // checks.
    gain.setValueNotifyingHost (std::nanf (""));
    ASSERT_TRUE (std::isnan (realValue (processor, "gain")));
    // NaN never equals a preset value, so the current preset counts as modified.
    EXPECT_TRUE (processor.presetManager->isCurrentPresetModified());

    processor.presetManager->applyPreset (0);
    // Compared in 0..1 form, so this holds without converting the default to the real range.
    EXPECT_EQ (gain.getValue(), gain.getDefaultValue());
}

TEST (PresetFolder, DefaultIsInTheUsersDocuments)
{
    // An empty override turns the override off, so getPresetFolder falls back to its built-in
    // location.
    const ScopedPresetFolder noOverride { juce::File() };
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // The default is a fixed relative path under the user's documents directory.
    EXPECT_EQ (qtx::PresetManager::getPresetFolder(), documents.getChildFile ("VARLOK/QUENTARIX-7730H/Presets"));
}

// Each test gets a fresh home, an empty temporary preset folder, and a processor built only once
// both are in place.
class UserPresets : public ::testing::Test
{
protected:
    // The processor is emplaced in the constructor body, after every member above is initialised,
    // so it is built inside the environment they set up.
    UserPresets() { processor.emplace(); }

    qtx::PresetManager& presets() { return *processor->presetManager; }
    // Maps a preset name to its file in the temporary folder, e.g. "Lead" becomes Lead.qtxpreset.
    juce::File presetFile (const juce::String& name) { return temp[name + ".qtxpreset"]; }

    // Non-recursive and counting directories too, so a stray folder or a leftover file shows up in
    // comparisons.
    std::set<juce::String> filesInFolder()
    {
        std::set<juce::String> names;
        for (const auto& f : temp.folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.insert (f.getFileName());
        return names;
    }

    // Writes a minimal state holding only the gain; an ASSERT failing here ends only this helper,
    // not the calling test.
    void writePreset (const juce::String& name, float gain)
    {
        ASSERT_TRUE (presetFile (name).replaceWithText ("<QUENTARIXSTATE><PARAM id=\"gain\" value=\"" + juce::String (gain)
                                                        + "\"/></QUENTARIXSTATE>"));
    }

    // Gives the test its own home, whose trash() folder the delete tests inspect.
    ScopedFreshHome freshHome;
    TemporaryFolder temp;
    // Points the preset folder at temp.folder for the fixture's lifetime and undoes that when the
    // fixture is destroyed.
    ScopedPresetFolder scopedFolder { temp.folder };
    std::optional<QuentarixProcessor> processor;
};

// What a typed name is saved as; an empty result means the save is refused.
TEST_F (UserPresets, TypedNamesBecomeSafeFileNames)
{
    // Sixty characters, beyond the 48 kept.
    const juce::String sixty = juce::String::repeatedString ("n", 60);
    // Forty-seven x's, then a space at index 47: the cut at 48 leaves a trailing space, which is
    // trimmed, so 47 characters are saved.
    const juce::String spaceAtCut = juce::String::repeatedString ("x", 47) + " tail";

    struct Case { juce::String typed, saved; };
    // Factory names in any letter case, blank names and ".." are refused. Slashes and colons are
    // dropped, and leading tildes and dots are stripped. So "../../escape" first becomes
    // "....escape", then "escape", and "~/evil" becomes "evil".
    const Case cases[] {
        { "init", "" },
        { "WHISKEY business", "" },
        { " \t ", "" },
        { "..", "" },
        { "  Lead Tone  ", "Lead Tone" },
        { "a/b:c", "abc" },
        { sixty, sixty.substring (0, 48) },
        { spaceAtCut, spaceAtCut.substring (0, 47) },
        { "~x", "x" },
        { "~/evil", "evil" },
        { ".hidden", "hidden" },
        { "../../escape", "escape" },
    };

    std::set<juce::String> expectedFiles;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // Saving must succeed exactly when a cleaned name is expected.
        EXPECT_EQ (presets().saveUserPreset (c.typed) == SaveResult::saved, c.saved.isNotEmpty());

        if (c.saved.isEmpty())
            continue;

        expectedFiles.insert (c.saved + ".qtxpreset");
        // The file is found under the cleaned name, and its presetName attribute must carry that
        // same cleaned name.
        const auto xml = juce::parseXML (presetFile (c.saved));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("presetName"), c.saved);
        EXPECT_EQ (presets().getCurrentPresetName(), c.saved);
        EXPECT_EQ (presets().entries[(size_t) presets().currentIndex].name, c.saved);
    }

    // Only the expected files exist, so no refused name left anything behind.
    EXPECT_EQ (filesInFolder(), expectedFiles);
}

TEST_F (UserPresets, CleanedNameNeverReplacesAnotherPreset)
{
    ASSERT_EQ (presets().saveUserPreset ("abc"), SaveResult::saved);
    const auto saved = presetFile ("abc").loadFileAsString();
    // Changes gain so a later save writes different content, which line-by-line comparison can
    // detect.
    setReal (*processor, "gain", 1.0f);

    // Moving off "abc" makes it another preset, so "a/b:c", which cleans to "abc", must not
    // overwrite it.
    presets().applyPreset (0);
    EXPECT_EQ (presets().saveUserPreset ("a/b:c"), SaveResult::cleanedNameTaken);
    EXPECT_EQ (presetFile ("abc").loadFileAsString(), saved);

    presets().applyPreset (indexOf (presets(), "abc")); // replacing the current preset is fine
    setReal (*processor, "gain", 1.0f);
    EXPECT_EQ (presets().saveUserPreset ("a/b:c"), SaveResult::saved);
    EXPECT_NE (presetFile ("abc").loadFileAsString(), saved);

    presets().applyPreset (0);
    EXPECT_EQ (presets().saveUserPreset ("abc"), SaveResult::saved); // typed exactly: saving over it is meant
}

// Each case saves the settings of the moment (a gain of its own), in this order.
TEST_F (UserPresets, SaveSaysWhyItRefusesAndWhenItWouldReplaceAnotherPreset)
{
    // Two user presets with distinct gains; rescan lists them, and Lead is made current.
    writePreset ("Lead", 2.0f);
    writePreset ("Clean", 3.0f);
    presets().rescan();
    presets().applyPreset (indexOf (presets(), "Lead"));

    const juce::String sixty = juce::String::repeatedString ("s", 60);

    // Here asks is the expected answer from wouldReplaceAnotherPreset, and savedAs is the file
    // name a successful save must use.
    struct Case { juce::String typed; bool asks; SaveResult result; juce::String savedAs; };
    // The current preset moves with each successful save. After the first "Rhythm", the second
    // targets the current preset. After "  Clean " is saved, "Cle\"an" cleans to the current name
    // and does not ask. "Lead" is by then another preset, so it asks.
    const Case cases[] {
        { "Rhythm", false, SaveResult::saved, "Rhythm" },                  // a new name
        { "Rhythm", false, SaveResult::saved, "Rhythm" },                  // the current preset's name
        { "oFF-wORLDER", false, SaveResult::reservedName, "" },            // a factory name in another case
        { "  ", false, SaveResult::emptyName, "" },
        { "Cle:an", false, SaveResult::cleanedNameTaken, "" },             // cleaning gives another preset's name
        { "  Clean ", true, SaveResult::saved, "Clean" },                  // another preset, typed: replaced after asking
        { "Cle\"an", false, SaveResult::saved, "Clean" },                 // cleaning gives the current preset's name
        { "Lead", true, SaveResult::saved, "Lead" },
        { "~Tilde", false, SaveResult::saved, "Tilde" },
        { ".Dot", false, SaveResult::saved, "Dot" },
        { "~/..", false, SaveResult::emptyName, "" },
        { sixty, false, SaveResult::saved, sixty.substring (0, 48) },
    };

    // A recursive snapshot of relative path to content, so a refused save can be checked byte for
    // byte.
    const auto folderContents = [this]
    {
        std::map<juce::String, juce::String> contents;
        for (const auto& f : temp.folder.findChildFiles (juce::File::findFilesAndDirectories, true))
            contents[f.getRelativePathFrom (temp.folder)] = f.loadFileAsString();
        return contents;
    };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.typed);
        // A distinct gain per case, 1.0 for case 0 up to 6.5 for case 11, so each saved file shows
        // which case wrote it.
        setReal (*processor, "gain", 1.0f + 0.5f * (float) i);
        const auto before = folderContents();
        const auto nameBefore = presets().getCurrentPresetName();

        // Asked before saving, because after a save the target becomes the current preset and
        // would no longer count as another.
        EXPECT_EQ (presets().wouldReplaceAnotherPreset (c.typed), c.asks);
        EXPECT_EQ (presets().saveUserPreset (c.typed), c.result);

        // A refused save must leave both the folder contents and the current name untouched.
        if (c.result != SaveResult::saved)
        {
            EXPECT_EQ (folderContents(), before);
            EXPECT_EQ (presets().getCurrentPresetName(), nameBefore);
            continue;
        }

        const auto xml = juce::parseXML (presetFile (c.savedAs));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("presetName"), c.savedAs);
        const auto* gainParam = xml->getChildByAttribute ("id", "gain");
        ASSERT_NE (gainParam, nullptr);
        // The saved gain must equal the live value at the moment of saving.
        EXPECT_FLOAT_EQ ((float) gainParam->getDoubleAttribute ("value"), realValue (*processor, "gain"));
        EXPECT_EQ (presets().getCurrentPresetName(), c.savedAs);
        EXPECT_EQ (presets().entries[(size_t) presets().currentIndex].name, c.savedAs);
        EXPECT_FALSE (presets().isCurrentPresetModified());
    }

    // User entries come in name order; the long name sorts among the rest as its leading letters
    // place it.
    juce::StringArray userNames;
    for (const auto& entry : presets().entries)
        if (! entry.isFactory)
            userNames.add (entry.name);

    EXPECT_EQ (userNames, juce::StringArray ("Clean", "Dot", "Lead", "Rhythm", sixty.substring (0, 48), "Tilde"));
    EXPECT_EQ (filesInFolder(), (std::set<juce::String> { "Clean.qtxpreset", "Dot.qtxpreset", "Lead.qtxpreset", "Rhythm.qtxpreset",
                                                          sixty.substring (0, 48) + ".qtxpreset", "Tilde.qtxpreset" }));
}

TEST_F (UserPresets, SaveIntoAFolderThatCannotBeMadeIsRefusedAndSaysWhere)
{
    // A plain file named "file" makes "file/Presets" impossible to create.
    ASSERT_TRUE (temp["file"].replaceWithText ("x"));
    const auto folder = temp["file/Presets"];
    const ScopedPresetFolder unwritable { folder };
    const auto nameBefore = presets().getCurrentPresetName();

    // No folder exists, so there is nothing to replace and the question is not asked.
    EXPECT_FALSE (presets().wouldReplaceAnotherPreset ("Lead"));
    EXPECT_EQ (presets().saveUserPreset ("Lead"), SaveResult::notWritable);
    EXPECT_EQ (presets().getCurrentPresetName(), nameBefore);
    EXPECT_EQ (temp["file"].loadFileAsString(), "x");
    // The refusal message must name the folder, so the user can see where the save failed.
    EXPECT_TRUE (qtx::describeSaveRefusal (SaveResult::notWritable, "Lead").contains (folder.getFullPathName()));
}

TEST_F (UserPresets, SaveRefusesToReplaceAnythingButAPlainFile)
{
    // A directory and a symlink both sit at the paths a save would write to.
    temp["dir.qtxpreset"].createDirectory();
    const auto elsewhere = temp["elsewhere.txt"];
    ASSERT_TRUE (elsewhere.replaceWithText ("keep"));
    // The symlink points at a file outside the preset name space; saving through it must not touch
    // that file.
    ASSERT_EQ (symlink (elsewhere.getFullPathName().toRawUTF8(), presetFile ("link").getFullPathName().toRawUTF8()), 0);

    EXPECT_EQ (presets().saveUserPreset ("dir"), SaveResult::notWritable);
    EXPECT_EQ (presets().saveUserPreset ("link"), SaveResult::notWritable);
    EXPECT_TRUE (temp["dir.qtxpreset"].isDirectory());
    EXPECT_EQ (elsewhere.loadFileAsString(), "keep");
}

TEST_F (UserPresets, ScanListsReadablePresetsInNaturalOrder)
{
    // The empty name gives a file called just ".qtxpreset", which is listed under that name.
    for (const auto* name : { "Tone 10", "Tone 2", "B", "a", "" })
        writePreset (name, 2.0f);

    // A fifo, a link to /dev/zero, a directory, unparsable text and a state padded past 2 MiB must
    // all be left out of the list; reading the first two could block or never end.
    ASSERT_EQ (mkfifo (presetFile ("fifo").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (symlink ("/dev/zero", presetFile ("zero").getFullPathName().toRawUTF8()), 0);
    presetFile ("folder").createDirectory();
    presetFile ("junk").replaceWithText ("not xml <<");
    presetFile ("huge").replaceWithText ("<QUENTARIXSTATE><!-- " + juce::String::repeatedString (" ", 2 * 1024 * 1024)
                                         + " --><PARAM id=\"gain\" value=\"2\"/></QUENTARIXSTATE>");
    // Wrong extension, so it is ignored even though it is a valid state.
    temp["other.xml"].replaceWithText ("<QUENTARIXSTATE/>");

    // replaceWithData writes the raw bytes of the std::string unchanged.
    const auto writeText = [this] (const juce::String& name, const std::string& text)
    { ASSERT_TRUE (presetFile (name).replaceWithData (text.data(), text.size())); };
    // An entity that never finishes expanding and a 60000-level nesting must both be rejected
    // rather than parsed.
    writeText ("endless entity", qtx::test::endlessEntityXml);
    writeText ("60000 levels", qtx::test::nestedStateXml (60000));
    // One level past maxOutsideXmlDepth is rejected, while exactly that depth is accepted and
    // listed as "Tone 32".
    writeText ("one level too deep", qtx::test::nestedStateXml (qtx::maxOutsideXmlDepth + 1));
    writeText ("Tone 32", qtx::test::nestedStateXml (qtx::maxOutsideXmlDepth));

    presets().rescan();

    juce::StringArray userNames;
    for (const auto& entry : presets().entries)
        if (! entry.isFactory)
            userNames.add (entry.name);

    // The order is natural: "Tone 2" before "Tone 10" by number, and "a" before "B" regardless of
    // case.
    EXPECT_EQ (userNames, juce::StringArray ({ ".qtxpreset", "a", "B", "Tone 2", "Tone 10", "Tone 32" }));
    // Exactly six user entries follow the factory ones; every rejected file is absent.
    EXPECT_EQ (presets().entries.size(), qtx::getFactoryPresets().size() + 6);
}

TEST_F (UserPresets, SavedPresetAppliesBackAndTracksChanges)
{
    setReal (*processor, "gain", 2.5f);
    setReal (*processor, "channel", 0.0f);
    ASSERT_EQ (presets().saveUserPreset ("Lead"), SaveResult::saved);
    // Saving the same name again replaces the file in place, leaving a single file.
    ASSERT_EQ (presets().saveUserPreset ("Lead"), SaveResult::saved);
    EXPECT_EQ (filesInFolder(), std::set<juce::String> { "Lead.qtxpreset" });
    // The only user preset sits after all the factory entries.
    EXPECT_EQ (indexOf (presets(), "Lead"), (int) presets().entries.size() - 1);

    presets().applyPreset (0);
    // 7.0 is the gain Init gives, its default.
    EXPECT_EQ (realValue (*processor, "gain"), 7.0f);

    presets().applyPreset (indexOf (presets(), "Lead"));
    EXPECT_EQ (realValue (*processor, "gain"), 2.5f);
    EXPECT_EQ (realValue (*processor, "channel"), 0.0f);
    EXPECT_FALSE (presets().isCurrentPresetModified());

    setReal (*processor, "gain", 3.0f);
    EXPECT_TRUE (presets().isCurrentPresetModified());
}

TEST_F (UserPresets, NonFiniteValueInAFileTakesTheDefault)
{
    writePreset ("broken", 1.0f);
    // Swaps the gain value text for "nan", which the file must survive loading.
    presetFile ("broken").replaceWithText (presetFile ("broken").loadFileAsString().replace ("\"1\"", "\"nan\""));
    presets().rescan();
    setReal (*processor, "gain", 2.0f);

    presets().applyPreset (indexOf (presets(), "broken"));

    // The unreadable value falls back to the gain default of 7, and the preset then counts as
    // unmodified.
    EXPECT_EQ (realValue (*processor, "gain"), 7.0f);
    EXPECT_FALSE (presets().isCurrentPresetModified());
}

TEST_F (UserPresets, DeleteMovesTheFileToTheTrashAndKeepsTheSound)
{
    setReal (*processor, "gain", 2.5f);
    ASSERT_EQ (presets().saveUserPreset ("Lead"), SaveResult::saved);
    const auto savedText = presetFile ("Lead").loadFileAsString();
    const int lead = presets().currentIndex;

    // Index 0 is a factory preset, and -1 and size() lie out of range, so all three are refused.
    EXPECT_EQ (presets().deleteUserPreset (0), DeleteResult::failed);
    EXPECT_EQ (presets().deleteUserPreset (-1), DeleteResult::failed);
    EXPECT_EQ (presets().deleteUserPreset ((int) presets().entries.size()), DeleteResult::failed);

    EXPECT_EQ (presets().deleteUserPreset (lead), DeleteResult::trashed);
    EXPECT_FALSE (presetFile ("Lead").exists());
    // The trash keeps the file's bytes under files/ and a matching .trashinfo entry under info/.
    EXPECT_EQ (freshHome.trash().getChildFile ("files/Lead.qtxpreset").loadFileAsString(), savedText);
    EXPECT_TRUE (freshHome.trash().getChildFile ("info/Lead.qtxpreset.trashinfo").existsAsFile());
    EXPECT_EQ (presets().getCurrentPresetName(), "Init");
    EXPECT_EQ (presets().currentIndex, 0);
    EXPECT_EQ (presets().entries.size(), qtx::getFactoryPresets().size());
    // Deleting switches to Init by name only; the live parameters keep the deleted preset's sound.
    EXPECT_EQ (realValue (*processor, "gain"), 2.5f);
}

TEST_F (UserPresets, DeleteWithoutATrashChangesNothingUntilToldToDeletePermanently)
{
    ASSERT_TRUE (temp["not a folder"].replaceWithText ("x"));
    // XDG_DATA_HOME now lies beneath a regular file, so no trash folder can be created there.
    const ScopedEnvironmentVariable noTrash { "XDG_DATA_HOME", temp["not a folder/data"].getFullPathName().toRawUTF8() };
    ASSERT_EQ (presets().saveUserPreset ("Lead"), SaveResult::saved);
    const int lead = presets().currentIndex;
    const int revision = presets().revision;

    // Without a trash, the delete changes nothing: the file, the current name and revision all
    // stay as they were.
    EXPECT_EQ (presets().deleteUserPreset (lead), DeleteResult::trashUnavailable);
    EXPECT_TRUE (presetFile ("Lead").existsAsFile());
    EXPECT_EQ (presets().getCurrentPresetName(), "Lead");
    EXPECT_EQ (presets().revision, revision);

    // The second argument allows removal without the trash, which then clears the entry and falls
    // back to Init.
    EXPECT_EQ (presets().deleteUserPreset (lead, true), DeleteResult::deletedPermanently);
    EXPECT_FALSE (presetFile ("Lead").exists());
    EXPECT_EQ (presets().getCurrentPresetName(), "Init");
    EXPECT_EQ (presets().entries.size(), qtx::getFactoryPresets().size());
}

// A preset file written by version 1.0.0 keeps loading, and saving it again gives the same bytes.
TEST_F (UserPresets, GoldenPresetLoadsAndSavesUnchanged)
{
    // QTX_TEST_DATA_DIR holds the stored reference file, which is copied in so the original is
    // never written.
    const auto golden = juce::File (QTX_TEST_DATA_DIR).getChildFile ("Golden Tone.qtxpreset");
    ASSERT_TRUE (golden.copyFileTo (presetFile ("Golden Tone")));
    presets().rescan();

    presets().applyPreset (indexOf (presets(), "Golden Tone"));
    EXPECT_EQ (realValue (*processor, "gain"), 2.5f);
    EXPECT_EQ (realValue (*processor, "channel"), 1.0f);
    // The impulse referenced by the file is absent, so slot 1 reports it as not found instead of
    // failing the load.
    EXPECT_EQ (processor->getImpulseStatusText (1), "NOT FOUND: Mesa 212");

    // Saving over its own file must reproduce the reference bytes exactly.
    ASSERT_EQ (presets().saveUserPreset ("Golden Tone"), SaveResult::saved);
    EXPECT_EQ (presetFile ("Golden Tone").loadFileAsString(), golden.loadFileAsString());
    // The header, CRLF line ends and blank line are part of the byte-exact format.
    EXPECT_TRUE (presetFile ("Golden Tone").loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QUENTARIXSTATE"));
}
} // namespace
