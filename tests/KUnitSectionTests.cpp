/*
 * Tests a KUnitSection as a whole through Rig. A parameterised suite puts each of the twenty
 * modules, at audible settings, through the same properties: it changes noise without silencing
 * it, it survives and reports NaN input, it fades in and out without clicks and then idles
 * bit-exact, and a reset leaves no trace of the past. Single tests pin down the bypass, the fade
 * time, the mono path, block limits, the soft limit, range clamping, the modulators, a minute of
 * extreme settings without allocation, and the processor's recovery. rig.set only edits
 * rig.settings; the settings reach the section through setParameters, which the block-by-block
 * loops call before each process.
 */
#include "AllocationCounter.h"
#include "KUnitTestRig.h"

#include "core/QuentarixProcessor.h"

#include <gtest/gtest.h>

#include <limits>

using qtx::KUnitSection;
using namespace kunit;

namespace
{
/** One module with settings that make it clearly audible; FEEDBACK and MUTATE need TIME to act on. */
struct ModuleCase
{
    const char* name;
    int module;
    float mix, amount;
    // A second module switched on beside the tested one at MIX 0.8 and amount 120, or -1 for none;
    // FEEDBACK and MUTATE use TIME.
    int companion = -1;
};

// Lets gtest print a case by its name in failure messages.
std::ostream& operator<< (std::ostream& os, const ModuleCase& c) { return os << c.name; }

constexpr int noCompanion = -1;

const ModuleCase moduleCases[] {
    { "Synth", KUnitSection::synthModule, 0.5f, 80.0f, noCompanion },
    { "Octave", KUnitSection::octaveModule, 1.0f, 0.0f, noCompanion },
    { "Detune", KUnitSection::detuneModule, 1.0f, 60.0f, noCompanion },
    { "Fm", KUnitSection::fmModule, 1.0f, 60.0f, noCompanion },
    { "Ghost", KUnitSection::ghostModule, 1.0f, 70.0f, noCompanion },
    { "Formant", KUnitSection::formantModule, 1.0f, 40.0f, noCompanion },
    { "Grain", KUnitSection::grainModule, 1.0f, 70.0f, noCompanion },
    { "Memory", KUnitSection::memoryModule, 1.0f, 100.0f, noCompanion },
    { "Time", KUnitSection::timeModule, 0.8f, 120.0f, noCompanion },
    { "Feedback", KUnitSection::feedbackModule, 0.8f, 90.0f, KUnitSection::timeModule },
    { "Mutate", KUnitSection::mutateModule, 1.0f, 80.0f, KUnitSection::timeModule },
    { "Filter", KUnitSection::filterModule, 0.8f, 70.0f, noCompanion },
    { "Resonance", KUnitSection::resonanceModule, 1.0f, 80.0f, noCompanion },
    { "Smear", KUnitSection::smearModule, 1.0f, 50.0f, noCompanion },
    { "Size", KUnitSection::sizeModule, 0.8f, 60.0f, noCompanion },
    { "Shimmer", KUnitSection::shimmerModule, 0.8f, 70.0f, noCompanion },
    { "Drift", KUnitSection::driftModule, 1.0f, 80.0f, noCompanion },
    { "Chaos", KUnitSection::chaosModule, 0.6f, 100.0f, noCompanion },
    { "City", KUnitSection::cityModule, 0.5f, 100.0f, noCompanion },
    { "Singularity", KUnitSection::singularityModule, 1.0f, 100.0f, noCompanion },
};

class KUnitModuleProperties : public ::testing::TestWithParam<ModuleCase>
{
protected:
    // The companion is always switched on; the on flag only switches the module under test.
    void configure (Rig& rig, bool on) const
    {
        const auto& c = GetParam();
        if (c.companion != noCompanion)
            rig.set (c.companion, true, 0.8f, 120.0f);
        rig.set (c.module, on, c.mix, c.amount);
    }
};

TEST_P (KUnitModuleProperties, ChangesNoiseWithoutSilencingIt)
{
    const auto& c = GetParam();
    const auto input = noise (samples (8.0), 0.3f);

    Rig module, reference;
    configure (module, true);
    // The reference rig gets the same companion, so the difference measures the tested module
    // alone.
    if (c.companion != noCompanion)
        reference.set (c.companion, true, 0.8f, 120.0f);

    // The right channel uses a different seed, 999, so the two channels are not identical.
    auto left = input, right = noise (samples (8.0), 0.3f, 999);
    auto refLeft = left, refRight = right;
    EXPECT_TRUE (module.run (left, right));
    reference.run (refLeft, refRight);

    // Not silenced: the output keeps more than 30 % of the input's level.
    EXPECT_GT (rms (left), 0.3 * rms (input));
    EXPECT_GT (rms (difference (left, refLeft)) + rms (difference (right, refRight)), 1.0e-3);
    // Either the published meter or the internal peak must have registered the module working.
    EXPECT_GT (module.section.publishedMeters.read().moduleActivity[(size_t) c.module] + module.section.activityPeak[(size_t) c.module], 0.0f);
}

TEST_P (KUnitModuleProperties, NonFiniteInputIsSilencedReportedAndRecoveredByReset)
{
    Rig rig;
    configure (rig, true);
    auto left = noise (samples (0.5), 0.3f), right = left;
    ASSERT_TRUE (rig.run (left, right));

    // A block held at 0.2, with a single NaN at sample 10 of the left channel.
    std::vector<float> badLeft ((size_t) blockSize, 0.2f), badRight = badLeft;
    badLeft[10] = std::numeric_limits<float>::quiet_NaN();
    rig.section.setParameters (rig.settings);
    // process returns false to report the non-finite input, and sample 10 is zeroed on both
    // channels.
    EXPECT_FALSE (rig.section.process (badLeft.data(), badRight.data(), blockSize));
    EXPECT_EQ (badLeft[10], 0.0f);
    EXPECT_EQ (badRight[10], 0.0f);
    for (size_t i = 0; i < badLeft.size(); ++i)
        ASSERT_TRUE (std::isfinite (badLeft[i]) && std::isfinite (badRight[i])) << i;

    rig.section.reset(); // what the processor does on the report
    auto after = noise (samples (1.0), 0.3f, 77), afterRight = after;
    EXPECT_TRUE (rig.run (after, afterRight));
    // After the reset the module sounds again: the second half of the run has an RMS above 0.05.
    EXPECT_GT (rms (after, (size_t) samples (0.5)), 0.05);
}

TEST_P (KUnitModuleProperties, FadesInAndOutWithoutClicksThenIdlesBitExact)
{
    const auto& c = GetParam();
    // 113 Hz is far from a zero crossing where the module wakes and where its first echoes arrive.
    const size_t onAt = blockSize * 94, offAt = blockSize * 282, fade = (size_t) samples (0.06);
    const auto input = sine ((int) offAt + blockSize * 94, 113.0, 0.3f);
    auto left = input, right = input;
    Rig rig;

    if (c.companion != noCompanion)
        rig.set (c.companion, true, 0.8f, 120.0f);

    for (size_t pos = 0; pos < left.size(); pos += blockSize)
    {
        rig.set (c.module, pos >= onAt && pos < offAt, c.mix, c.amount);
        rig.section.setParameters (rig.settings);
        ASSERT_TRUE (rig.section.process (left.data() + pos, right.data() + pos, blockSize));

        // Once the fade has passed, a module without a companion must be idle and pass its input
        // unchanged; companion cases are skipped, because the companion keeps processing.
        if (pos >= offAt + fade && c.companion == noCompanion)
        {
            ASSERT_TRUE (rig.section.slots[(size_t) c.module].idle);
            for (size_t i = pos; i < pos + blockSize; ++i)
                ASSERT_EQ (left[i], input[i]) << i;
        }
    }

    // The largest sample-to-sample steps in 0.2 s of steady dry sound, and in the steady on
    // stretch starting 0.4 s after waking.
    const float steadyOff = maxStep (left, onAt - (size_t) samples (0.2), onAt);
    const float steadyOn = maxStep (left, onAt + (size_t) samples (0.4), offAt);
    // Steps at each switch may reach 1.5 times the larger steady step plus 0.002; a click shows up
    // as a larger step.
    const float allowed = 1.5f * std::max (steadyOff, steadyOn) + 0.002f;
    EXPECT_LE (maxStep (left, onAt, onAt + (size_t) samples (0.3)), allowed); // the fade and the first echoes
    EXPECT_LE (maxStep (left, offAt, offAt + fade), allowed);
}

TEST_P (KUnitModuleProperties, ResetMakesAUsedUnitSoundLikeANewOne)
{
    // Both a reset while the module is on and a wake-up after a reset while it is off must leave
    // nothing of the past audible, even when the old buffers are poisoned. The new unit lives
    // through the same stretch in silence, so the random generators that are deliberately never
    // reseeded (the shared noise, the modulators, the reverb's and the smear's) stand where the
    // used unit's do.
    const auto& c = GetParam();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    for (const bool onDuringReset : { true, false })
    {
        SCOPED_TRACE (onDuringReset ? "reset while on" : "woken after reset");
        Rig used, fresh;
        configure (used, true);
        configure (fresh, true);
        auto historyLeft = noise (samples (3.0), 0.4f, 5), historyRight = noise (samples (3.0), 0.4f, 6);
        used.run (historyLeft, historyRight);
        // The fresh rig runs silence for the same 3 s, so its never-reseeded generators advance as
        // far as those of the used rig.
        std::vector<float> silence ((size_t) samples (3.0), 0.0f), silenceRight = silence;
        fresh.run (silence, silenceRight);

        auto& s = used.section;
        // Filling the buffers with NaN means any value the reset leaves behind makes the output
        // non-finite and different from the fresh rig's.
        s.grainBuffer.clear();
        s.grainBuffer.applyGain (nan); // 0 x NaN: every sample NaN
        s.memoryBuffer.clear();
        s.memoryBuffer.applyGain (nan);
        // The delay lines of TIME, GHOST, RESONANCE and DRIFT are filled with NaN as well.
        for (auto* line : { &s.timeLines[0], &s.timeLines[1], &s.ghostLines[0], &s.ghostLines[1], &s.resonanceLines[0],
                            &s.resonanceLines[1], &s.resonanceLines[2], &s.resonanceLines[3], &s.driftLines[0], &s.driftLines[1] })
            std::fill (line->buffer.begin(), line->buffer.end(), nan);

        for (auto* rig : { &used, &fresh })
        {
            // Both rigs get the same sequence: the module on or off while reset runs, then
            // switched on again so the next run wakes it.
            configure (*rig, onDuringReset);
            rig->section.setParameters (rig->settings);
            rig->section.reset();
            configure (*rig, true);
        }
        used.section.noiseState = fresh.section.noiseState; // the generator is deliberately never reseeded

        auto usedLeft = noise (samples (6.0), 0.3f, 8), usedRight = noise (samples (6.0), 0.3f, 9);
        auto freshLeft = usedLeft, freshRight = usedRight;
        EXPECT_TRUE (used.run (usedLeft, usedRight));
        fresh.run (freshLeft, freshRight);

        // Compares every sample over the whole 6 s for exact equality, so a failure names the
        // sample that differs.
        for (size_t i = 0; i < usedLeft.size(); ++i)
            ASSERT_TRUE (usedLeft[i] == freshLeft[i] && usedRight[i] == freshRight[i]) << c.name << " sample " << i;
    }
}

// Test names come from the case names, such as
// EveryModule/KUnitModuleProperties.ChangesNoiseWithoutSilencingIt/Synth.
INSTANTIATE_TEST_SUITE_P (EveryModule, KUnitModuleProperties, ::testing::ValuesIn (moduleCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (KUnitSection, AllModulesOffPassesAudioBitExactAndKeepsMeters)
{
    Rig rig;
    // DETUNE runs first, so the meters hold a non-zero value before every module is switched off.
    rig.set (KUnitSection::detuneModule, true, 1.0f, 50.0f);
    auto left = noise (blockSize * 20, 0.5f), right = left;
    rig.run (left, right);
    const auto activity = rig.section.publishedMeters.read().moduleActivity;
    ASSERT_GT (activity[KUnitSection::detuneModule], 0.0f);

    rig.set (KUnitSection::detuneModule, false, 1.0f, 50.0f);
    // These blocks let the fade-out run before the bypass is checked.
    auto fade = noise (blockSize * 10, 0.5f, 3), fadeRight = fade;
    rig.run (fade, fadeRight);
    const auto settled = rig.section.publishedMeters.read().moduleActivity;

    const auto input = noise (blockSize * 4, 0.5f, 4);
    auto outLeft = input, outRight = input;
    rig.run (outLeft, outRight);
    EXPECT_EQ (outLeft, input);
    EXPECT_EQ (outRight, input);
    // The meters stay frozen at their settled values while every module is off.
    EXPECT_EQ (rig.section.publishedMeters.read().moduleActivity, settled);
}

TEST (KUnitSection, SwitchedOnModuleFadesInOver25Milliseconds)
{
    Rig rig;
    rig.set (KUnitSection::detuneModule, true, 1.0f, 50.0f);
    auto left = noise (600, 0.3f), right = left;
    rig.run (left, right);
    // The fade is halfway after 600 samples and at exactly 1 after 1200, so the fade the test name
    // puts at 25 ms spans 1200 samples.
    EXPECT_NEAR (rig.section.slots[KUnitSection::detuneModule].on.current, 0.5f, 1.0e-4f);

    left.assign (600, 0.0f);
    right = left;
    rig.run (left, right);
    EXPECT_EQ (rig.section.slots[KUnitSection::detuneModule].on.current, 1.0f);
}

TEST (KUnitSection, MonoCallReturnsTheAverageOfTheProcessedPair)
{
    Rig stereo, mono;
    for (auto* rig : { &stereo, &mono })
        rig->set (KUnitSection::detuneModule, true, 1.0f, 80.0f);

    const auto input = sine (samples (0.5), 220.0, 0.4f);
    // single goes through the mono call, while left and right go through the stereo call of an
    // identical rig.
    auto left = input, right = input, single = input;
    stereo.run (left, right);
    mono.runMono (single);

    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_FLOAT_EQ (single[i], 0.5f * (left[i] + right[i])) << i;
    EXPECT_GT (rms (difference (left, right)), 1.0e-3); // the pair really differed
}

TEST (KUnitSection, ProcessesAtMostMaxBlockSamples)
{
    // A rig whose section handles at most 64 samples per call.
    Rig rig (64);
    rig.set (KUnitSection::fmModule, true, 1.0f, 100.0f);
    rig.section.setParameters (rig.settings);

    const auto input = sine (100, 300.0, 0.5f);
    auto left = input, right = input;
    // Asked for 100 samples, the section processes the first 64, leaves samples 64 to 99 as they
    // were, and still returns true.
    ASSERT_TRUE (rig.section.process (left.data(), right.data(), 100));
    EXPECT_NE (left[63], input[63]);
    for (size_t i = 64; i < 100; ++i)
        EXPECT_EQ (left[i], input[i]) << i;
}

TEST (KUnitSection, SoftLimitsLoudSamples)
{
    Rig rig;
    rig.set (KUnitSection::memoryModule, true, 1.0f, 50.0f); // dry passes unchanged until a recall
    std::vector<float> left ((size_t) blockSize, 3.0f), right ((size_t) blockSize, -3.0f);
    rig.run (left, right);

    const float expected = 1.0f + 2.0f * 31.0f / 63.0f; // 1 + s(2)
    // Worked through: 2 x 31/63 is about 0.984, so 3 comes out at about 1.984 and -3 at -1.984.
    EXPECT_FLOAT_EQ (left.back(), expected);
    EXPECT_FLOAT_EQ (right.back(), -expected);
}

TEST (KUnitSection, ClampsSettingsToEachModulesRange)
{
    struct Case
    {
        int module;
        float amount, expected;
    };
    // Out-of-range amounts clamp to each module's own limits: GRAIN 0 to 100, TIME 20 to 2000,
    // FEEDBACK up to 120, OCTAVE up to 2.
    const Case cases[] {
        { KUnitSection::grainModule, 500.0f, 100.0f }, { KUnitSection::grainModule, -5.0f, 0.0f },
        { KUnitSection::timeModule, 5.0f, 20.0f },     { KUnitSection::timeModule, 9000.0f, 2000.0f },
        { KUnitSection::feedbackModule, 200.0f, 120.0f }, { KUnitSection::octaveModule, 7.0f, 2.0f },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.set (c.module, true, 1.7f, c.amount);
        rig.section.setParameters (rig.settings);
        EXPECT_EQ (rig.section.slots[(size_t) c.module].amount.target, c.expected) << c.module << " " << c.amount;
        // A MIX of 1.7 is clamped to 1 for every module.
        EXPECT_EQ (rig.section.slots[(size_t) c.module].mix.target, 1.0f);
    }
}

TEST (KUnitSection, ModulationRunsOnlyWithChaosOrSingularity)
{
    Rig rig;
    rig.set (KUnitSection::detuneModule, true, 1.0f, 50.0f);
    auto left = noise (samples (0.5), 0.3f), right = left;
    rig.run (left, right);
    // Without CHAOS or SINGULARITY, every published modulator value stays exactly zero.
    EXPECT_EQ (rig.section.publishedMeters.read().modulatorValue, (std::array<float, 4> {}));

    // CHAOS's MIX is its speed: 0.05 Hz at 0, 0.05 x 2^7.5 Hz at 100.
    for (const auto& [mix, hz] : { std::pair { 0.0f, 0.05 }, std::pair { 1.0f, 0.05 * std::pow (2.0, 7.5) } })
    {
        Rig chaos;
        chaos.set (KUnitSection::chaosModule, true, mix, 100.0f);
        auto l = noise (samples (2.0), 0.3f), r = l;
        chaos.run (l, r);
        // increment is per sample, so multiplying by sampleRate gives Hz: at MIX 1 that is 0.05 x
        // 181.02, about 9.05 Hz.
        EXPECT_NEAR (chaos.section.modulators[0].increment * sampleRate, hz, hz * 1.0e-4);
        EXPECT_GT (chaos.section.activityPeak[KUnitSection::chaosModule], 0.0f);
        if (mix > 0.5f)
        {
            EXPECT_GT (std::abs (chaos.section.publishedMeters.read().modulatorValue[0]), 0.0f);
        }
    }
}

TEST (KUnitSection, SingularityMixZeroReturnsTheDryInput)
{
    Rig rig;
    rig.set (KUnitSection::detuneModule, true, 1.0f, 80.0f);
    // SINGULARITY at MIX 0 must undo everything before it: the audible DETUNE at 80 is gone after
    // 0.1 s.
    rig.set (KUnitSection::singularityModule, true, 0.0f, 0.0f);
    const auto input = sine (samples (0.5), 220.0, 0.4f);
    auto left = input, right = input;
    rig.run (left, right);

    const size_t settled = (size_t) samples (0.1);
    for (size_t i = settled; i < input.size(); ++i)
        ASSERT_NEAR (left[i], input[i], 1.0e-6f) << i;
}

TEST (KUnitSection, EveryModuleAtExtremeSettingsForAMinuteStaysFiniteBoundedAndAllocationFree)
{
    // Full-scale noise with gaps, every module on, the settings swapped between both ends of
    // their ranges every 10 s (SINGULARITY at full depth freezes the reverb and the smear).
    for (const bool mono : { false, true })
    {
        SCOPED_TRACE (mono ? "mono" : "stereo");
        Rig rig;
        double energy = 0.0;
        int allocations = 0;

        for (int second = 0; second < 60; ++second)
        {
            // The settings flip every 10 s, seconds 0 to 9 high and 10 to 19 low; second 15 gives
            // 15 / 10 = 1, which is odd, so it runs low.
            const bool high = (second / 10) % 2 == 0;
            for (int module = 0; module < KUnitSection::numModules; ++module)
            {
                // Most modules span 0 to 100; OCTAVE, TIME and FEEDBACK get their own limits.
                float amount = high ? 100.0f : 0.0f;
                if (module == KUnitSection::octaveModule)
                    amount = high ? 2.0f : 0.0f;
                else if (module == KUnitSection::timeModule)
                    amount = high ? 2000.0f : 20.0f;
                else if (module == KUnitSection::feedbackModule)
                    amount = high ? 120.0f : 0.0f;
                rig.set (module, true, high ? 1.0f : 0.0f, amount);
            }

            // Every seventh second (6, 13, 20, ...) the input is silent, which makes the gaps;
            // each second uses its own seeds.
            auto left = noise (samples (1.0), second % 7 == 6 ? 0.0f : 1.0f, (uint32_t) second + 1);
            auto right = noise (samples (1.0), second % 7 == 6 ? 0.0f : 1.0f, (uint32_t) second + 500);

            // Counts allocations only around the run, so building the test buffers is not counted.
            qtx::test::ScopedAllocationCounter counter;
            const bool finite = mono ? rig.runMono (left) : rig.run (left, right);
            allocations += counter.allocations();
            ASSERT_TRUE (finite) << "second " << second;

            for (const float v : left)
                energy += (double) v * v;
        }

        EXPECT_EQ (allocations, 0);
        // Behind the soft limit, which holds any output near 2: all twenty modules reach about
        // 2.3 on full-scale noise; a loop that runs away goes far beyond.
        EXPECT_LE (rig.largestLimiterInput, 3.0f);
        // A mean square above 0.01 over the minute shows the output still carries sound.
        EXPECT_GT (energy, 0.01 * samples (60.0)); // it still sounds
        for (const float activity : rig.section.publishedMeters.read().moduleActivity)
            EXPECT_TRUE (std::isfinite (activity));
    }
}

TEST (RandomGlide, GlidesSmoothlyWithinPlusMinusOne)
{
    // A glide constructed with 3, moving at rate 9 for 20 s.
    qtx::RandomGlide glide (3);
    glide.prepare (sampleRate);
    glide.setRate (9.0);

    float lowest = 0.0f, highest = 0.0f, previous = 0.0f, largestStep = 0.0f;
    for (int i = 0; i < samples (20.0); ++i)
    {
        const float v = glide.next();
        largestStep = std::max (largestStep, std::abs (v - previous));
        lowest = std::min (lowest, v);
        highest = std::max (highest, v);
        previous = v;
    }

    EXPECT_GE (lowest, -1.0f);
    EXPECT_LE (highest, 1.0f);
    // The glide must also reach beyond ±0.8 rather than staying close to zero.
    EXPECT_LT (lowest, -0.8f);
    EXPECT_GT (highest, 0.8f);
    EXPECT_LT (largestStep, 0.01f); // a glide, not a jump
}

TEST (KUnitProcessor, NonFiniteStateInsideTheUnitSilencesOneSliceThenRecovers)
{
    QuentarixProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    auto setParameter = [&] (const char* id, float value)
    {
        // Each parameter is given in plain units and converted to the 0-to-1 range, the way a host
        // sends it.
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    setParameter ("kTimeOn", 1.0f);
    setParameter ("kTimeMix", 100.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto input = sine (samples (2.0), 220.0, 0.3f);
    size_t pos = 0;
    auto processNextBlock = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input.data() + pos, blockSize);
        pos += blockSize;
        processor.processBlock (buffer, midi);
        return (double) buffer.getRMSLevel (0, 0, blockSize);
    };

    for (int i = 0; i < samples (0.6) / blockSize; ++i) // past the 420 ms delay, so the taps read written audio
        processNextBlock();
    ASSERT_GT (processNextBlock(), 0.01);

    // Filling the post section's TIME delay lines with NaN puts non-finite state into the unit
    // mid-stream.
    for (auto& line : processor.postSection.timeLines)
        std::fill (line.buffer.begin(), line.buffer.end(), std::numeric_limits<float>::quiet_NaN());

    // The processor silences exactly one block.
    EXPECT_EQ (processNextBlock(), 0.0);
    // The following blocks sound again, showing the unit recovered on its own instead of staying
    // silent.
    EXPECT_GT (processNextBlock(), 0.01);
    EXPECT_GT (processNextBlock(), 0.01);
}

} // namespace
