/*
 * Tests the synth pedal, which tracks notes from a guitar signal and voices them with a selectable
 * wave, arpeggiator and low braam layer. Synthetic plucked strings go through process in fixed
 * blocks. The fixture then reads public internals directly, such as the voices, the tracked
 * frequencies, the step counter, the arpeggio note and the braam state. Checks cover note tracking
 * and snapping per mode, analysis decimation, release to silence, every wave, exact dry
 * passthrough, recovery from NaN, the arpeggiator clock and patterns, and the braam pitch and
 * layer. Arpeggiator tests often hold voices by hand and call startArpStep directly, bypassing the
 * tracker and the clock.
 */
#include "dsp/SynthPedal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

/** A plucked string: harmonics at 1/n up to 8 kHz, a 2 ms attack and a slow decay. */
std::vector<float> pluck (double f, double sampleRate, double seconds, double amplitude = 0.3)
{
    // The length in samples is truncated, so 0.8 s at 44.1 kHz gives 35280 samples.
    std::vector<float> out ((size_t) (seconds * sampleRate));
    // Harmonics run up to the lower of 8 kHz and 0.45 of the sample rate, and there is always at
    // least one. For 110 Hz at 48 kHz: 8000 / 110 = 72.7, so 72 harmonics.
    const int harmonics = std::max (1, (int) (std::min (0.45 * sampleRate, 8000.0) / f));

    for (size_t i = 0; i < out.size(); ++i)
    {
        const double t = (double) i / sampleRate;
        double s = 0.0;
        for (int k = 1; k <= harmonics; ++k)
            s += std::sin (2.0 * pi * k * f * t) / k;
        // Harmonic k has amplitude 1/k, giving a sawtooth-like tone. The envelope ramps linearly
        // to 1 over 2 ms and then decays with a 1.2 s time constant.
        out[i] = (float) (amplitude * std::min (1.0, t / 0.002) * std::exp (-t / 1.2) * s);
    }

    return out;
}

double cents (double f, double reference)
{
    // Positive when f is sharp of the reference; for example 30 cents above 110 Hz reads 30.
    return 1200.0 * std::log2 (f / reference);
}

/** Goertzel magnitude of one frequency, normalised so a unit sine reads 1. */
double toneMagnitude (const float* x, size_t n, double f, double sampleRate)
{
    // Goertzel recurrence s0 = x + c·s1 − s2 with c = 2cos(2πf/fs). After n samples, s1² + s2² −
    // c·s1·s2 is the squared bin magnitude, and the factor 2/n turns it into an amplitude.
    const double coefficient = 2.0 * std::cos (2.0 * pi * f / sampleRate);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double s0 = x[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The max with 0 keeps rounding error from passing a small negative value to sqrt.
    return 2.0 * std::sqrt (std::max (0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2)) / (double) n;
}

struct SynthPedalTest : ::testing::Test
{
    qtx::SynthPedal synth;

    /** Prepares, applies the settings and lands every ramp on its target. */
    void start (double sampleRate, qtx::SynthSettings settings)
    {
        synth.prepare (sampleRate);
        settings.on = true;
        synth.setParameters (settings);
        synth.reset();
    }

    void run (std::vector<float>& x, int block = 256)
    {
        // The last block may be short: 35280 samples in blocks of 256 give 137 full blocks and one
        // of 208.
        for (size_t pos = 0; pos < x.size(); pos += (size_t) block)
            synth.process (x.data() + pos, (int) std::min<size_t> ((size_t) block, x.size() - pos));
    }

    std::vector<float> heldNotes() const
    {
        // Sized for every voice; the call fills the first count entries and returns count.
        float f[qtx::SynthPedal::numVoices];
        const int count = synth.activeVoiceFrequencies (f);
        return { f, f + count };
    }

    /** Holds tracked notes directly, for the arpeggiator's note walk. */
    void holdNotes (std::initializer_list<double> frequencies)
    {
        // Fills voices from index 0 in the given order, marking each active and tracked. There
        // must be no more frequencies than voices.
        size_t k = 0;
        for (const double f : frequencies)
        {
            auto& voice = synth.voices[k++];
            voice.active = voice.tracked = true;
            voice.frequency = f;
        }
    }
};

struct TrackerCase
{
    double sampleRate;
    double frequency;
};

class TrackerNoteTable : public SynthPedalTest, public ::testing::WithParamInterface<TrackerCase>
{
};

// A plucked note is held by one voice at its pitch: within 5 cents as played in the HUMAN mode, on the
// exact equal-tempered pitch in the QUENTARIX mode. C1 lies below the lowest band: it is tracked, but
// its harmonics have no band to be recognised as harmonics of, so only its lowest voice is checked.
TEST_P (TrackerNoteTable, TracksThePluckedNote)
{
    const auto [sampleRate, f] = GetParam();
    // The nearest equal-tempered pitch: for 329.6 Hz, 12·log2(329.6/440) ≈ −5.0 rounds to −5,
    // giving 440·2^(−5/12) ≈ 329.63 Hz.
    const double equalTempered = 440.0 * std::exp2 (std::round (12.0 * std::log2 (f / 440.0)) / 12.0);
    // A freshly constructed pedal is asked for its lowest band's centre. Notes above 97% of it
    // count as inside the bank.
    const bool insideBank = f > qtx::SynthPedal().bandCentreFrequency (0) * 0.97;

    for (const int mode : { 0, 1 })
    {
        SCOPED_TRACE (mode == 0 ? "HUMAN" : "QUENTARIX");
        qtx::SynthSettings settings;
        settings.mode = mode;
        start (sampleRate, settings);

        auto x = pluck (f, sampleRate, 0.8);
        run (x);

        const auto notes = heldNotes();
        ASSERT_FALSE (notes.empty());
        if (insideBank)
        {
            // Inside the bank, the pluck's harmonics must not be held as separate notes.
            EXPECT_EQ (notes.size(), 1u);
        }

        const double lowest = *std::min_element (notes.begin(), notes.end());
        // Mode 0 must stay within 5 cents of the played pitch, while mode 1 must land on the
        // equal-tempered pitch to within 1e-4 cents.
        EXPECT_NEAR (cents (lowest, mode == 0 ? f : equalTempered), 0.0, mode == 0 ? 5.0 : 1.0e-4);
    }
}

std::vector<TrackerCase> trackerCases()
{
    std::vector<TrackerCase> cases;
    // 3 sample rates × 9 pitches give 27 cases.
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (const double f : { 32.7, 41.2, 82.4, 110.0, 196.0, 329.6, 440.0, 659.0, 1318.5 })
            cases.push_back ({ sampleRate, f });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (SynthPedal, TrackerNoteTable, ::testing::ValuesIn (trackerCases()));

TEST_F (SynthPedalTest, AnalysisRunsNearTwelveKilohertz)
{
    // Each pair is a sample rate and its expected decimation: 44100/4 and 22050/2 give 11025 Hz,
    // 48000/4 and 96000/8 give 12000 Hz, and 16 kHz is not decimated at all.
    const std::pair<double, int> rates[] = { { 44100.0, 4 }, { 48000.0, 4 }, { 96000.0, 8 }, { 22050.0, 2 }, { 16000.0, 1 } };

    for (const auto& [sampleRate, decimation] : rates)
    {
        synth.prepare (sampleRate);
        EXPECT_EQ (synth.decimation, decimation) << sampleRate;
        EXPECT_DOUBLE_EQ (synth.analysisRate, sampleRate / decimation);
    }
}

TEST_F (SynthPedalTest, SharpNoteSnapsOnlyInQuentarixMode)
{
    // 30 cents above A2: 110·2^(30/1200) ≈ 111.92 Hz.
    const double sharpA2 = 110.0 * std::exp2 (30.0 / 1200.0);

    for (const int mode : { 0, 1 })
    {
        qtx::SynthSettings settings;
        settings.mode = mode;
        start (48000.0, settings);
        auto x = pluck (sharpA2, 48000.0, 0.6);
        run (x);

        const auto notes = heldNotes();
        ASSERT_EQ (notes.size(), 1u);
        const double expected = mode == 0 ? sharpA2 : 110.0;
        EXPECT_NEAR (cents (notes[0], expected), 0.0, mode == 0 ? 3.0 : 1.0e-4);
    }
}

// An ended note releases and falls silent: nothing drones on once the guitar stops.
TEST_F (SynthPedalTest, EndedNoteReleasesToSilence)
{
    qtx::SynthSettings settings;
    settings.mix = 1.0f;
    start (48000.0, settings);

    auto x = pluck (110.0, 48000.0, 0.5);
    // Appends 2 s of silence at 48 kHz after the 0.5 s pluck. The check then takes the largest
    // magnitude in the last 0.5 s (24000 samples).
    x.resize (x.size() + 96000, 0.0f);
    run (x);

    for (const auto& voice : synth.voices)
        EXPECT_FALSE (voice.active);

    const float tail = *std::max_element (x.end() - 24000, x.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
    EXPECT_LT (std::abs (tail), 1.0e-4f);
}

// Every wave plays the tracked note, an octave down by default, at a sane level.
TEST_F (SynthPedalTest, EveryWavePlaysTheTrackedNote)
{
    // Waves 0 to 5 each play a 220 Hz pluck. The default octave setting should put the tone at 110
    // Hz.
    for (int wave = 0; wave <= 5; ++wave)
    {
        SCOPED_TRACE (wave);
        qtx::SynthSettings settings;
        settings.wave = wave;
        settings.mix = 1.0f;
        start (48000.0, settings);

        auto x = pluck (220.0, 48000.0, 0.6);
        run (x);

        const float* tail = x.data() + x.size() - 12000;
        const double note = toneMagnitude (tail, 12000, 110.0, 48000.0);
        // 110 × 1.41 ≈ 155 Hz is not a harmonic of the note, so it probes stray energy; the note
        // must be at least ten times stronger.
        const double between = toneMagnitude (tail, 12000, 110.0 * 1.41, 48000.0);
        EXPECT_GT (note, 0.05);
        EXPECT_GT (note, 10.0 * between);
        // The largest positive sample over the whole run must stay below 1.5.
        EXPECT_LT (*std::max_element (x.begin(), x.end()), 1.5f);
        EXPECT_GT (synth.synthLevel.load(), 0.1f);
    }
}

TEST_F (SynthPedalTest, OffOrMixZeroPassesTheGuitarExactly)
{
    const auto dry = pluck (196.0, 48000.0, 0.5);

    qtx::SynthSettings settings;
    // With mix at 0, the output must be bit-for-bit the input even with braam and the arpeggiator
    // active, while the tracker keeps running.
    settings.mix = 0.0f;
    settings.braam = 1.0f;
    settings.arp = 0.5f;
    start (48000.0, settings);
    auto x = dry;
    run (x);
    EXPECT_EQ (x, dry);
    EXPECT_FALSE (heldNotes().empty()) << "the pedal is on and tracking";

    // Switching the pedal off must pass the input exactly even at full mix.
    settings.on = false;
    settings.mix = 1.0f;
    synth.setParameters (settings);
    synth.reset();
    x = dry;
    run (x);
    EXPECT_EQ (x, dry);
}

TEST_F (SynthPedalTest, NanInputGivesZeroAndResets)
{
    qtx::SynthSettings settings;
    settings.mix = 1.0f;
    settings.braam = 1.0f;
    start (48000.0, settings);

    auto x = pluck (110.0, 48000.0, 0.5);
    run (x);
    ASSERT_FALSE (heldNotes().empty());

    // Only the first sample is NaN. It must come out as 0, and the samples after it must be
    // finite.
    float bad[3] = { std::numeric_limits<float>::quiet_NaN(), 0.1f, 0.0f };
    synth.process (bad, 3);

    EXPECT_EQ (bad[0], 0.0f);
    EXPECT_TRUE (std::isfinite (bad[1]) && std::isfinite (bad[2]));
    // The NaN clears the held voices, the braam root and the analysis band state, shown here by
    // band 20's last crossing returning to −1.
    EXPECT_TRUE (heldNotes().empty());
    EXPECT_EQ (synth.braamRoot, 0.0);
    EXPECT_EQ (synth.bands[20].lastCrossing, -1.0);
}

struct ArpClockCase
{
    float arp;
    bool sync;
    double bpm;
    int stepsIn10Seconds;
};

// Steps advanced in 10 s: free rate 2 + 16 arp^2 per second, or the synced note value at the tempo.
TEST_F (SynthPedalTest, ArpeggiatorClock)
{
    // Worked free cases: arp 0.5 gives 2 + 16·0.25 = 6 steps/s, so 60 in 10 s; arp 1 gives 18
    // steps/s, so 180. Synced steps scale with tempo: arp 1 gives 240 at 120 BPM and 800 at 400
    // BPM.
    const ArpClockCase cases[] = {
        { 0.021f, false, 120.0, 20 }, { 0.5f, false, 120.0, 60 },  { 1.0f, false, 120.0, 180 },
        { 0.03f, true, 120.0, 10 },   { 0.5f, true, 120.0, 60 },   { 1.0f, true, 120.0, 240 },
        { 0.55f, true, 60.0, 40 },    { 1.0f, true, 400.0, 800 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.arp << (c.sync ? " sync " : " free ") << c.bpm);
        qtx::SynthSettings settings;
        settings.arp = c.arp;
        settings.sync = c.sync;
        start (48000.0, settings);
        // Set after start so that its reset cannot overwrite them.
        synth.bpm = c.bpm;
        synth.beatPhase = 0.0;
        synth.lastStep = -1;

        std::vector<float> silence (16);
        int steps = 0;
        int counter = synth.stepCounter;

        // 480000 samples are 10 s at 48 kHz, fed in 16-sample blocks. A step is counted when
        // stepCounter changes between blocks, so at most one step per block can be seen. The
        // silence is refilled each block because process writes in place.
        for (int block = 0; block < 480000 / 16; ++block)
        {
            std::fill (silence.begin(), silence.end(), 0.0f);
            synth.process (silence.data(), 16);
            steps += synth.stepCounter != counter ? 1 : 0;
            counter = synth.stepCounter;
        }

        // A tolerance of one step allows for where the clock's phase falls at the start and end of
        // the run.
        EXPECT_NEAR (steps, c.stepsIn10Seconds, 1);
    }
}

TEST_F (SynthPedalTest, ArpWalksOneHeldNoteThroughThePattern)
{
    start (48000.0, {});
    // Set directly after start so that it overrides the default pattern from the settings.
    synth.pattern = 0; // note, octave, note, octave
    holdNotes ({ 146.8 });

    const int offsets[] = { 0, 12, 0, 12 };
    for (int s = 0; s < 4; ++s)
    {
        // The step counter is set by hand, so each startArpStep computes that step's note and
        // offset without the clock.
        synth.stepCounter = s;
        synth.startArpStep();
        EXPECT_FLOAT_EQ ((float) synth.arpNote, 146.8f);
        EXPECT_EQ (synth.stepOffset, offsets[s]) << s;
        EXPECT_EQ (synth.stepFlash, 1.0f);
    }
}

TEST_F (SynthPedalTest, ArpWalksThreeHeldNotesUpwardsAndAdvancesThePatternPerPass)
{
    start (48000.0, {});
    synth.pattern = 2; // 0, 7, 12, 7
    // Held out of order: the walk must sort them upwards to 110, 146.8, 196.
    holdNotes ({ 196.0, 110.0, 146.8 });

    const float notes[] = { 110.0f, 146.8f, 196.0f };
    const int offsets[] = { 0, 7, 12, 7 };
    for (int s = 0; s < 12; ++s)
    {
        synth.stepCounter = s;
        synth.startArpStep();
        EXPECT_FLOAT_EQ ((float) synth.arpNote, notes[s % 3]) << s;
        // The pattern advances once per full pass over the held notes. For example, step 4 is the
        // second note of the second pass: 146.8 Hz with offset 7.
        EXPECT_EQ (synth.stepOffset, offsets[(s / 3) % 4]) << s;
    }
}

/** The pattern offsets of the first steps of an arpeggio, one startArpStep per step. */
std::vector<int> arpOffsets (qtx::SynthPedal& pedal, int steps)
{
    std::vector<int> offsets;
    for (int s = 0; s < steps; ++s)
    {
        pedal.stepCounter = s;
        pedal.startArpStep();
        offsets.push_back (pedal.stepOffset);
    }
    return offsets;
}

// The fourteen patterns as designed, typed in by hand: one held note walks a pattern one entry per
// step, twice round; the random pattern draws from its six offsets and nothing else.
TEST_F (SynthPedalTest, EveryPatternStepsThroughItsDesignedOffsets)
{
    // Thirteen fixed patterns, indices 0..12. Index 13 is the random one, checked separately
    // below.
    const std::vector<std::vector<int>> patterns {
        { 0, 12 },          { 0, -12 },         { 0, 7, 12, 7 },    { 0, 7, 12, 15, 19, 15, 12, 7 },
        { 0, 3, 7, 12, 7, 3 }, { 0, 3, 7, 10 }, { 0, 4, 7, 11 },    { 0, 5, 7, 12 },
        { 0, 7, 0, -5 },    { 0, 12, 24, 12 },  { 0, 0, 12, 0, 0, 7 }, { 0, 1, 0, 12 },
        { 0, 12, 7, 15, 10, 19, 12, 24 },
    };
    auto walk = [this] (int pattern, int steps) {
        qtx::SynthSettings settings;
        settings.pattern = pattern;
        start (48000.0, settings);
        holdNotes ({ 220.0 });
        return arpOffsets (synth, steps);
    };

    for (size_t p = 0; p < patterns.size(); ++p)
    {
        auto twice = patterns[p];
        // Each pattern is doubled, so the walk must also wrap back to its first entry.
        twice.insert (twice.end(), patterns[p].begin(), patterns[p].end());
        EXPECT_EQ (walk ((int) p, (int) twice.size()), twice) << "pattern " << p;
    }

    // 200 draws from the random pattern must use its six offsets, each at least once, and nothing
    // else.
    const auto drawn = walk (13, 200);
    EXPECT_EQ (std::set<int> (drawn.begin(), drawn.end()), (std::set<int> { 0, 3, 7, 10, 12, 15 }));
}

TEST_F (SynthPedalTest, ArpKeepsItsLastNoteWhenNothingIsHeld)
{
    start (48000.0, {});
    holdNotes ({ 220.0 });
    synth.startArpStep();
    // Releasing the only voice before the next step leaves nothing held, so the arpeggio must keep
    // 220 Hz and offset 0.
    synth.voices[0].active = false;
    synth.stepCounter = 1;
    synth.startArpStep();
    EXPECT_DOUBLE_EQ (synth.arpNote, 220.0);
    EXPECT_EQ (synth.stepOffset, 0);
}

TEST_F (SynthPedalTest, RandomPatternRepeatsFromConstructionAndRunsOnAcrossResets)
{
    // Two freshly constructed pedals must draw the same random walk. A reset must not restart that
    // sequence, so the walk after it differs.
    qtx::SynthPedal a, b;
    for (auto* pedal : { &a, &b })
    {
        pedal->prepare (48000.0);
        pedal->pattern = 13;
        pedal->voices[0].active = pedal->voices[0].tracked = true;
    }

    const auto first = arpOffsets (a, 16);
    EXPECT_EQ (first, arpOffsets (b, 16));
    EXPECT_GT (std::set<int> (first.begin(), first.end()).size(), 3u);

    a.reset();
    // The voice is held again after the reset, so the second walk has a note to step through.
    a.voices[0].active = a.voices[0].tracked = true;
    EXPECT_NE (arpOffsets (a, 16), first);
}

TEST_F (SynthPedalTest, BraamPitchSitsAnOctaveOrTwoBelowTheRoot)
{
    // Pairs of root and expected braam pitch. For example, 110 gives 55, 1318.5 gives 82.407, and
    // 330 gives 82.407 instead of 330/4 = 82.5, because results land on equal-tempered pitches
    // within 0.001 Hz.
    const std::pair<double, double> roots[] = {
        { 330.0, 82.407 }, { 50.0, 48.999 }, { 110.0, 55.0 }, { 82.4, 41.203 },
        { 41.2, 41.203 },  { 1318.5, 82.407 }, { 40.0, 77.782 }, { 440.0 * std::exp2 (0.4 / 12.0), 110.0 },
    };

    for (const auto& [root, expected] : roots)
        EXPECT_NEAR (qtx::SynthPedal::braamPitch (root), expected, 0.001) << root;
}

TEST_F (SynthPedalTest, BraamAddsALowLayerUnderTheNote)
{
    qtx::SynthSettings settings;
    settings.mix = 1.0f;
    settings.braam = 1.0f;
    // Octave 0 keeps the voice at the played pitch, so energy at 41.2 and 82.4 Hz must come from
    // the braam layer.
    settings.octave = 0;
    start (48000.0, settings);

    auto x = pluck (164.8, 48000.0, 1.0);
    run (x);

    // Measures over the last 0.5 s (24000 samples at 48 kHz) of the 1 s run.
    const float* tail = x.data() + x.size() - 24000;
    EXPECT_GT (toneMagnitude (tail, 24000, 41.2, 48000.0), 0.01); // sub: braam root 82.4, half-ratio saw
    EXPECT_GT (toneMagnitude (tail, 24000, 82.4, 48000.0), 0.01);
    EXPECT_GT (synth.braamEnvelope, 0.1f);
}
} // namespace
