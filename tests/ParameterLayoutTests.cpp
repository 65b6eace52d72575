/*
 * Checks the processor's parameter list against a hand-written table, and checks its value texts
 * against sample values. expectedLayout builds the table from three helpers that fill
 * ExpectedParameter with each kind's fixed range, then adds three rows for each entry of a module
 * list. The first test walks the processor's parameters in order against that table, so a
 * parameter that is inserted, removed or moved fails at the first row where the order differs. The
 * text tests set the shared qtx::arpSyncFlag for each case and clear it afterwards, so later tests
 * see unsynced arp text.
 */
#include "JuceAssertions.h"
#include "core/QuentarixProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Which JUCE parameter class a row must be; the first test checks it by dynamic_cast.
enum class Kind { boolean, number, choice };

// One expected parameter. The field order must match the brace initialisers used below, since
// reordering the fields would silently change every row.
struct ExpectedParameter
{
    juce::String id, name;
    Kind kind;
    // The range and default are in real units. For a choice, the range counts indexes from 0 to
    // size-1 and defaultValue is an index.
    float start = 0, end = 1, interval = 0, skew = 1, defaultValue = 0;
    juce::String label;
    juce::StringArray choices;
};

ExpectedParameter boolean (const char* id, const char* name, bool on)
{
    // A switch has the range 0 to 1 with step 1 and no skew; its default is 1 when on and 0
    // otherwise.
    return { id, name, Kind::boolean, 0, 1, 1, 1, on ? 1.0f : 0.0f, {}, {} };
}

ExpectedParameter number (const char* id, const char* name, float start, float end, float interval, float def, const char* label = "")
{
    // Numbers made here never skew; the skewed kTime row is built by hand in expectedLayout.
    return { id, name, Kind::number, start, end, interval, 1, def, label, {} };
}

ExpectedParameter choice (const char* id, const char* name, juce::StringArray choices, int def)
{
    // The range end is the last index, so six wave names give 0 to 5; def is the default index.
    return { id, name, Kind::choice, 0, (float) (choices.size() - 1), 1, 1, (float) def, {}, choices };
}

std::vector<ExpectedParameter> expectedLayout()
{
    // These lists are shared by both cabs; Cab B picks other defaults, speaker index 4 and mic
    // index 2.
    const juce::StringArray speakers { "V-7730 ORDAX", "GREEN SECTOR 7", "T-75 OFFWORLD", "CREAM REPLICA", "GRAPHENE K6", "MAGNETAR 15" };
    const juce::StringArray enclosures { "4x12 MONOLITH", "2x12 SPINNER", "2x12 OPEN DECK", "1x12 POD", "6x12 ARCOLOGY" };
    const juce::StringArray mics { "VK-57 EMPATHY", "SPINNER 421", "ION RIBBON 121", "QUANTUM K87", "BADGER LASER", "BALEEN TUBE" };

    // The fixed rows, 72 in all, in the exact order the processor must register them.
    std::vector<ExpectedParameter> rows {
        boolean ("bypass", "Bypass", false),
        number ("inGain", "Input Gain", -24, 24, 0.1f, 0, "dB"),
        boolean ("inLock", "Input Gain Lock", false),
        boolean ("limitOn", "Output Limiter", true),
        boolean ("limitLock", "Output Limiter Lock", false),
        boolean ("gateOn", "Gate", true),
        number ("gateThresh", "Gate Threshold", -90, -20, 0.1f, -52, "dB"),
        boolean ("compOn", "Compressor", false),
        number ("comp", "Compressor Amount", 0, 100, 0.1f, 50, "%"),
        boolean ("doublerOn", "Doubler", false),
        number ("doubler", "Doubler Amount", 0, 100, 0.1f, 70, "%"),
        boolean ("synOn", "Synth", false),
        choice ("synWave", "Synth Wave", { "SAW", "SQUARE", "PULSE", "TRIANGLE", "SINE", "SUPERSAW" }, 0),
        choice ("synOct", "Synth Octave", { "-2 OCT", "-1 OCT", "0", "+1 OCT", "+2 OCT" }, 1),
        number ("synArp", "Synth Arp", 0, 100, 0.1f, 0),
        choice ("synPattern", "Synth Arp Pattern", { "UP OCT", "DOWN OCT", "1-5-8", "RUN", "UP-DOWN", "MINOR 7", "MAJOR 7",
                                                     "SUS 4", "POWER", "OCTAVES", "GALLOP", "TRILL", "BLADE", "RANDOM" }, 0),
        boolean ("synSync", "Synth Arp Sync", false),
        number ("synBraam", "Synth Braam", 0, 100, 0.1f, 0, "%"),
        number ("synMix", "Synth Dry/Wet", 0, 100, 0.1f, 70, "%"),
        choice ("synMode", "Synth Mode", { "HUMAN", "QUENTARIX" }, 0),
        boolean ("cityOn", "City", false),
        number ("ctCutoff", "City Cutoff", 0, 100, 0.1f, 45),
        number ("ctReso", "City Resonance", 0, 100, 0.1f, 45, "%"),
        number ("ctSweep", "City Sweep", 0, 100, 0.1f, 35),
        number ("ctHum", "City Hum", 0, 100, 0.1f, 25, "%"),
        number ("ctMemory", "City Memory", 0, 100, 0.1f, 30, "%"),
        number ("ctMix", "City Mix", 0, 100, 0.1f, 100, "%"),
        number ("ctOutput", "City Output", -24, 12, 0.1f, 0, "dB"),
        choice ("ctMode", "City Mode", { "NIGHT", "RAIN" }, 0),
        boolean ("ampOn", "Amp Power", true),
        boolean ("ampOct", "Amp Octaver", false),
        boolean ("preBypass", "Pre-FX Bypass", false),
        boolean ("cabBypass", "Cab Bypass", false),
        boolean ("postBypass", "Post-FX Bypass", false),
        choice ("channel", "Channel", { "CLEAN", "CRUNCH", "LEAD" }, 2),
        number ("gain", "Gain", 0, 10, 0.01f, 7),
        number ("low", "Low", 0, 10, 0.01f, 5.5f),
        number ("lowMid", "Low Mid", 0, 10, 0.01f, 4),
        number ("highMid", "High Mid", 0, 10, 0.01f, 6.5f),
        number ("high", "High", 0, 10, 0.01f, 5.5f),
        number ("presence", "Presence", 0, 10, 0.01f, 6),
        number ("master", "Master", 0, 10, 0.01f, 5),
        choice ("cabMode", "Cab A Mode", { "SIM", "IR" }, 0),
        choice ("speaker", "Cab A Speaker", speakers, 0),
        choice ("cabinet", "Cab A Cabinet", enclosures, 0),
        choice ("mic", "Cab A Mic", mics, 0),
        number ("micPos", "Cab A Mic Position", 0, 100, 0.1f, 38),
        number ("micDist", "Cab A Mic Distance", 0, 100, 0.1f, 8),
        number ("cabLevelA", "Cab A Level", -24, 6, 0.1f, 0, "dB"),
        number ("cabPanA", "Cab A Pan", -100, 100, 1, 0),
        choice ("cabMode2", "Cab B Mode", { "SIM", "IR" }, 0),
        choice ("speaker2", "Cab B Speaker", speakers, 4),
        choice ("cabinet2", "Cab B Cabinet", enclosures, 0),
        choice ("mic2", "Cab B Mic", mics, 2),
        number ("micPos2", "Cab B Mic Position", 0, 100, 0.1f, 62),
        number ("micDist2", "Cab B Mic Distance", 0, 100, 0.1f, 18),
        number ("cabLevelB", "Cab B Level", -24, 6, 0.1f, 0, "dB"),
        number ("cabPanB", "Cab B Pan", -100, 100, 1, 0),
        boolean ("cabBOn", "Cab B", false),
        boolean ("eqOn", "EQ", true),
        number ("eq31", "EQ 31 Hz", -12, 12, 0.1f, 0, "dB"),
        number ("eq62", "EQ 62 Hz", -12, 12, 0.1f, 0, "dB"),
        number ("eq125", "EQ 125 Hz", -12, 12, 0.1f, 0, "dB"),
        number ("eq250", "EQ 250 Hz", -12, 12, 0.1f, 0, "dB"),
        number ("eq500", "EQ 500 Hz", -12, 12, 0.1f, 0, "dB"),
        number ("eq1k", "EQ 1 kHz", -12, 12, 0.1f, 0, "dB"),
        number ("eq2k", "EQ 2 kHz", -12, 12, 0.1f, 0, "dB"),
        number ("eq4k", "EQ 4 kHz", -12, 12, 0.1f, 0, "dB"),
        number ("eq8k", "EQ 8 kHz", -12, 12, 0.1f, 0, "dB"),
        number ("eq16k", "EQ 16 kHz", -12, 12, 0.1f, 0, "dB"),
        number ("eqLow", "EQ Low Shelf", -24, 24, 0.1f, 0, "dB"),
        number ("eqHigh", "EQ High Shelf", -24, 24, 0.1f, 0, "dB"),
    };

    // stem is the start of the parameter IDs and word the display name; amount and mix are the
    // defaults of the amount and mix rows.
    struct Module { const char* stem; const char* word; float amount, mix; };
    const Module modules[] {
        { "kSynth", "Synth", 55, 50 }, { "kOctave", "Octave", 0, 60 }, { "kDetune", "Detune", 35, 50 },
        { "kFm", "Fm", 30, 35 }, { "kGhost", "Ghost", 45, 40 }, { "kFormant", "Formant", 40, 45 },
        { "kGrain", "Grain", 45, 35 }, { "kMemory", "Memory", 40, 35 }, { "kTime", "Time", 420, 28 },
        { "kFeedback", "Feedback", 45, 60 }, { "kMutate", "Mutate", 35, 40 }, { "kFilter", "Filter", 70, 100 },
        { "kResonance", "Resonance", 35, 25 }, { "kSmear", "Smear", 45, 35 }, { "kSize", "Size", 55, 30 },
        { "kShimmer", "Shimmer", 40, 35 }, { "kDrift", "Drift", 30, 60 }, { "kChaos", "Chaos", 30, 40 },
        { "kCity", "City", 35, 50 }, { "kSingularity", "Singularity", 30, 100 },
    };

    // Each module adds three rows in order: the On switch, the Mix at 0-100 %, then the amount
    // row. The 20 modules add 60 rows after the 72 fixed ones, for 132 in all.
    for (const auto& m : modules)
    {
        const juce::String stem (m.stem), name = juce::String ("K ") + m.word;
        rows.push_back ({ stem + "On", name, Kind::boolean, 0, 1, 1, 1, 0, {}, {} });
        rows.push_back ({ stem + "Mix", name + " Mix", Kind::number, 0, 100, 0.1f, 1, m.mix, "%", {} });

        // Three stems replace the generic 0-100 % amount row. kOctave is a three-way choice with
        // default index 0 ("-1"), kTime runs from 20 to 2000 ms in 1 ms steps with skew 0.4, and
        // kFeedback reaches 120 %.
        if (stem == "kOctave")
            rows.push_back ({ stem, name, Kind::choice, 0, 2, 1, 1, 0, {}, { "-1", "0", "+1" } });
        else if (stem == "kTime")
            rows.push_back ({ stem, name, Kind::number, 20, 2000, 1, 0.4f, 420, "ms", {} });
        else if (stem == "kFeedback")
            rows.push_back ({ stem, name, Kind::number, 0, 120, 0.1f, 1, 45, "%", {} });
        else
            rows.push_back ({ stem, name, Kind::number, 0, 100, 0.1f, 1, m.amount, "%", {} });
    }

    return rows;
}
} // namespace

TEST (ParameterLayout, MatchesTheGoldenTableInOrder)
{
    QuentarixProcessor processor;
    const auto& parameters = processor.getParameters();
    const auto expected = expectedLayout();
    // Both counts are asserted before the loop, so a count mismatch stops the test instead of
    // indexing past either list.
    ASSERT_EQ (parameters.size(), 132);
    ASSERT_EQ (expected.size(), 132u);

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& e = expected[i];
        // Every parameter must be a ranged one; the cast result is checked before it is used.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i]);
        // Tags each failure with a 1-based row number and the id, for example "row 36 gain".
        SCOPED_TRACE ("row " + std::to_string (i + 1) + " " + e.id.toStdString());
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), e.id);
        // The 100-character limit keeps any name from being shortened before it is compared.
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_EQ (p->getLabel(), e.label);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());

        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, e.start);
        EXPECT_FLOAT_EQ (range.end, e.end);
        EXPECT_FLOAT_EQ (range.interval, e.interval);
        EXPECT_FLOAT_EQ (range.skew, e.skew);
        // The default is stored normalised, so it is mapped back to real units first; channel's
        // default maps back to index 2, LEAD.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), e.defaultValue, 1.0e-4f);

        switch (e.kind)
        {
            case Kind::boolean: EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr); break;
            case Kind::number: EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr); break;
            case Kind::choice:
                ASSERT_NE (dynamic_cast<juce::AudioParameterChoice*> (p), nullptr);
                // Choice lists must match name for name and in the same order, since the index is
                // what gets stored.
                EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (p)->choices, e.choices);
                break;
        }
    }
}

TEST (ParameterLayout, ValueTextsFollowTheirRules)
{
    QuentarixProcessor processor;

    // synced picks the arp text mode through the global flag before the lookup.
    struct Case { const char* id; float value; const char* text; bool synced = false; };
    // The expected texts pin the formatting rules. Halves such as 50.5 and 51.5 show the even
    // neighbour, and signed dB values get an explicit plus. Values that round to zero show 0.0 dB
    // with no sign. synArp below 2 and ctSweep below 1 read OFF, and ctCutoff switches from Hz to
    // kHz at 49.5. micPos reads CAP below 8 and EDGE above 92, and pans read L or R, with C at the
    // centre.
    const Case cases[] {
        { "comp", 50, "50 %" }, { "comp", 50.5f, "50 %" }, { "comp", 51.5f, "52 %" },
        { "eq1k", 3.5f, "+3.5 dB" }, { "eq1k", -12, "-12.0 dB" }, { "eq1k", -0.04f, "0.0 dB" }, { "eq1k", 0.04f, "0.0 dB" },
        { "gain", 6.5f, "6.5" }, { "master", 0, "0.0" },
        { "inGain", 0, "0.0 dB" }, { "inGain", 0.1f, "+0.1 dB" }, { "inGain", -24, "-24.0 dB" },
        { "gateThresh", -52, "-52.0 dB" },
        { "synArp", 1.9f, "OFF" }, { "synArp", 2, "2.0 /s" }, { "synArp", 50, "6.0 /s" }, { "synArp", 100, "18.0 /s" },
        { "synArp", 2, "1/2", true }, { "synArp", 50, "1/8T", true }, { "synArp", 100, "1/32T", true },
        { "synArp", 14.2f, "1/2", true }, { "synArp", 14.3f, "1/4", true },
        { "ctCutoff", 0, "60 Hz" }, { "ctCutoff", 49.4f, "994 Hz" }, { "ctCutoff", 49.5f, "1.0 kHz" }, { "ctCutoff", 100, "17.6 kHz" },
        { "ctSweep", 0.9f, "OFF" }, { "ctSweep", 1, "0.07 Hz" }, { "ctSweep", 100, "4.48 Hz" },
        { "micPos", 7.9f, "CAP" }, { "micPos", 8, "8 %" }, { "micPos", 92, "92 %" }, { "micPos", 92.1f, "EDGE" },
        { "micDist", 0, "1.0 cm" }, { "micDist", 100, "30.0 cm" },
        { "cabPanA", -25, "L25" }, { "cabPanB", 100, "R100" }, { "cabPanA", 0, "C" },
        { "kTime", 420, "420 ms" }, { "kFeedback", 120, "120 %" },
        { "channel", 0, "CLEAN" }, { "bypass", 1, "On" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " " + std::to_string (c.value));
        qtx::arpSyncFlag = c.synced;
        auto* p = processor.apvts.getParameter (c.id);
        ASSERT_NE (p, nullptr);
        // The value goes through convertTo0to1 first, so the text shown is for the value as the
        // parameter maps it.
        EXPECT_EQ (p->getText (p->convertTo0to1 (c.value), 100), juce::String (c.text));
    }

    // Cleared so that later tests don't inherit synced text from the last case.
    qtx::arpSyncFlag = false;
}

TEST (ParameterLayout, ArpTextOfANaNIsOff)
{
    QuentarixProcessor processor;
    auto* arp = processor.apvts.getParameter ("synArp");
    const qtx::test::ScopedJuceAssertionsAllowed nanFromHost; // JUCE's range asserts on it first

    for (const bool synced : { false, true })
    {
        qtx::arpSyncFlag = synced;
        // The NaN is passed directly as the normalised value; both text modes must still read OFF.
        EXPECT_EQ (arp->getText (std::numeric_limits<float>::quiet_NaN(), 100), "OFF");
    }

    qtx::arpSyncFlag = false;
}

TEST (ParameterLayout, TimeUsesItsSkewAndOctaveIsAChoice)
{
    QuentarixProcessor processor;
    auto* time = processor.apvts.getParameter ("kTime");
    // With skew 0.4, JUCE maps a proportion p to start + (end-start) * p^(1/0.4). At p = 0.5 that
    // is 20 + 1980 * 0.1768, about 370 ms rather than the linear midpoint of 1010 ms, checked to
    // within 1 ms.
    EXPECT_NEAR (time->convertFrom0to1 (0.5f), 20.0f + 1980.0f * std::pow (0.5f, 2.5f), 1.0f);
    EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("kOctave")), nullptr);
    // Stems are indexed from zero in the module order of expectedLayout: 3 is kFm, and 19, the
    // last, is kSingularity.
    EXPECT_EQ (qtx::kUnitParameterStem (3), "kFm");
    EXPECT_EQ (qtx::kUnitParameterStem (19), "kSingularity");
}
