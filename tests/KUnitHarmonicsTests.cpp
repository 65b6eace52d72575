/*
 * Runs single pitch-following modules of a KUnitSection through a Rig on sines or silence and
 * measures what they add. Taking the difference from the input isolates the added voice, toneLevel
 * weighs that voice at candidate frequencies, and exact comparisons catch any change to the dry
 * path or to shared tracker state. rig.set takes a module, its on flag, MIX as a fraction and the
 * module's own amount.
 */
#include "KUnitTestRig.h"

#include <gtest/gtest.h>

using qtx::KUnitSection;
using namespace kunit;

namespace
{
TEST (KUnitHarmonics, TrackerModulesAddNothingToSilence)
{
    // These modules follow the played pitch, so with nothing to track they must output exact zeros
    // rather than merely quiet noise.
    for (const int module : { (int) KUnitSection::synthModule, (int) KUnitSection::octaveModule, (int) KUnitSection::fmModule })
    {
        Rig rig;
        // OCTAVE's amount is a choice from 0 to 2, so its top setting is 2 rather than 100.
        rig.set (module, true, 1.0f, module == KUnitSection::octaveModule ? 2.0f : 100.0f);
        std::vector<float> left ((size_t) samples (0.5), 0.0f), right = left;
        rig.run (left, right);
        EXPECT_EQ (rms (left) + rms (right), 0.0) << module;
    }
}

TEST (KUnitHarmonics, SynthMixLowersOnlyTheDrySignal)
{
    // At brightness 0 the voice is silent, so what is left is the dry signal: 10 % at MIX 100.
    Rig rig;
    // MIX 1 with amount 0 silences the voice, so the output is the dry signal alone.
    rig.set (KUnitSection::synthModule, true, 1.0f, 0.0f);
    const auto input = sine (samples (0.5), 196.0, 0.4f);
    auto left = input, right = input;
    rig.run (left, right);

    // The first 0.1 s is skipped while the module fades in; after that, every sample must be one
    // tenth of the input to within rounding.
    for (size_t i = (size_t) samples (0.1); i < input.size(); ++i)
        ASSERT_NEAR (left[i], 0.1f * input[i], 1.0e-6f) << i;
}

TEST (KUnitHarmonics, OctaveChoiceSelectsTheOctave)
{
    struct Case
    {
        float choice;
        double expectedHz;
    };
    const double played = 220.0;
    // For a played 220 Hz, choices 0, 1 and 2 should give 110, 220 and 440 Hz.
    const Case cases[] { { 0.0f, played / 2.0 }, { 1.0f, played }, { 2.0f, played * 2.0 } };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.set (KUnitSection::octaveModule, true, 1.0f, c.choice);
        const auto input = sine (samples (1.0), played, 0.5f);
        auto left = input, right = input;
        rig.run (left, right);

        // OCTAVE alone keeps the dry signal: what it adds is the voice.
        const auto voice = difference (left, input);
        // Measuring starts at 0.2 s, so the tracker has locked onto the pitch before the voice is
        // weighed.
        const size_t from = (size_t) samples (0.2), to = input.size();
        const double wanted = toneLevel (voice, c.expectedHz, from, to);
        for (const double other : { played / 2.0, played, played * 2.0 })
        {
            if (other != c.expectedHz)
                EXPECT_GT (wanted, 2.0 * toneLevel (voice, other, from, to)) << c.choice << " vs " << other << " Hz";
        }
    }
}

TEST (KUnitHarmonics, OctaveWakingUnderARunningSynthLeavesItsNoteAlone)
{
    // OCTAVE at MIX 0 changes nothing audible, so only a reset of the shared tracker could differ.
    const auto input = sine (samples (1.0), 147.0, 0.4f);
    // Both rigs run the same synth settings; only the rig named both also has OCTAVE switched on,
    // from block 80.
    Rig synthOnly, both;
    for (auto* rig : { &synthOnly, &both })
        rig->set (KUnitSection::synthModule, true, 0.5f, 70.0f);

    auto left = input, right = input, bothLeft = input, bothRight = input;
    const size_t wakeAt = (size_t) blockSize * 80;
    for (size_t pos = 0; pos < input.size(); pos += blockSize)
    {
        // OCTAVE at MIX 0 and choice 0 adds nothing audible, so any difference in the output can
        // only come from the shared tracker.
        both.set (KUnitSection::octaveModule, pos >= wakeAt, 0.0f, 0.0f);
        // n shortens a last block that would otherwise run past the end of the input.
        const int n = (int) std::min<size_t> (blockSize, input.size() - pos);
        for (auto* rig : { &synthOnly, &both })
            rig->section.setParameters (rig->settings);
        ASSERT_TRUE (synthOnly.section.process (left.data() + pos, right.data() + pos, n));
        ASSERT_TRUE (both.section.process (bothLeft.data() + pos, bothRight.data() + pos, n));
    }

    // Confirms that OCTAVE really woke, so the equality below is not trivial.
    EXPECT_FALSE (both.section.slots[KUnitSection::octaveModule].idle);
    // Whole-vector equality: the synth's note must match bit for bit, not merely closely.
    EXPECT_EQ (left, bothLeft);
}

TEST (KUnitHarmonics, GhostSwitchesFromTheFifthToTheTwelfthAbove55Percent)
{
    const double played = 200.0;
    // 55 % must still favour the fifth and 56 % the twelfth, which pins the switch point between
    // them.
    for (const auto& [amount, fifthWins] : { std::pair { 55.0f, true }, std::pair { 56.0f, false } })
    {
        Rig rig;
        rig.set (KUnitSection::ghostModule, true, 1.0f, amount);
        const auto input = sine (samples (1.5), played, 0.4f);
        auto left = input, right = input;
        rig.run (left, right);

        const auto added = difference (left, input);
        const size_t from = (size_t) samples (0.5);
        // 1.4983 is the equal-tempered fifth, 2^(7/12); 2.9966 is that fifth an octave higher, the
        // twelfth.
        const double fifth = toneLevel (added, played * 1.4983, from, added.size());
        const double twelfth = toneLevel (added, played * 2.9966, from, added.size());
        EXPECT_EQ (fifth > twelfth, fifthWins) << amount << "%: fifth " << fifth << ", twelfth " << twelfth;
    }
}

TEST (KUnitHarmonics, DetuneAtZeroStillSpreadsThePair)
{
    Rig rig;
    rig.set (KUnitSection::detuneModule, true, 1.0f, 0.0f);
    const auto input = sine (samples (1.0), 330.0, 0.4f);
    auto left = input, right = input;
    rig.run (left, right);
    // Measured from 0.5 s on: left and right must differ even at amount 0.
    EXPECT_GT (rms (difference (left, right), (size_t) samples (0.5)), 0.01);
}

TEST (KUnitHarmonics, FormantSitsOnTheVowelTheAmountSelects)
{
    struct Case
    {
        float amount;
        double expected[3];
    };
    // Amount 100 is clamped to position 3.996: 99.6 % of the way from the fourth vowel to the fifth.
    const Case cases[] {
        { 0.0f, { 730.0, 1090.0, 2440.0 } },
        { 100.0f, { 570.0 + (300.0 - 570.0) * 0.996, 840.0 + (870.0 - 840.0) * 0.996, 2410.0 + (2240.0 - 2410.0) * 0.996 } },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.set (KUnitSection::formantModule, true, 1.0f, c.amount);
        // One block of silence is enough, because only the filter coefficients are read, not any
        // audio.
        std::vector<float> left ((size_t) blockSize, 0.0f), right = left;
        rig.run (left, right);

        for (size_t n = 0; n < 3; ++n)
        {
            // g = tan(pi f / fs) is the prewarped cutoff coefficient of a bilinear-transform
            // filter; for case 0 the first formant gives tan(pi x 730 / sampleRate), and the check
            // allows an error of one part in 10,000.
            const double g = std::tan (3.14159265358979323846 * c.expected[n] / sampleRate);
            EXPECT_NEAR (rig.section.formantFilters[0][n].coefficients.g, g, g * 1.0e-4) << c.amount << " formant " << n;
        }
    }
}
} // namespace
