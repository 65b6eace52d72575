/*
 * Checks three space modules of KUnitSection: the four resonance strings ring at their nominal
 * pitch, the filter passes or blocks a 1 kHz tone at the two ends of its amount range, and the
 * reverb starts from silence once SIZE, SHIMMER and SINGULARITY have idled. Pitch is measured by
 * scanning a Hann-windowed DTFT over ±60 cents and then refining the best cent by ternary search.
 * The filter and reverb tests drive a Rig from KUnitTestRig.h, which pushes its settings before
 * every block. runStages applies one list of on/off stages to that Rig and returns the left output
 * of the final stage.
 */
#include "KUnitTestRig.h"

#include <gtest/gtest.h>

#include <complex>

using qtx::KUnitSection;
using namespace kunit;

namespace
{
constexpr double pi = 3.14159265358979323846;

/** |DTFT| of x under a Hann window at one frequency. */
double windowedLevel (const std::vector<float>& x, double frequency, double fs)
{
    // Multiplying the phasor by this rotation once per sample yields e^(-j2πf·i/fs) at sample i,
    // so no trigonometric call is needed inside the loop.
    const std::complex<double> rotation = std::polar (1.0, -2.0 * pi * frequency / fs);
    std::complex<double> phasor = 1.0, sum = 0.0;
    const double n = (double) x.size();

    for (size_t i = 0; i < x.size(); ++i)
    {
        // The Hann weight is 0 at i = 0 and 1 at the midpoint, which tapers the ends of the record
        // and cuts leakage from other components into the probed frequency.
        const double w = 0.5 - 0.5 * std::cos (2.0 * pi * (double) i / n);
        sum += phasor * (w * x[i]);
        phasor *= rotation;
    }

    return std::abs (sum);
}

/** The frequency of the strongest component within 60 cents of `nominal`, to about 0.05 cent. */
double peakFrequency (const std::vector<float>& x, double nominal, double fs)
{
    auto at = [&] (double cents) { return windowedLevel (x, nominal * std::exp2 (cents / 1200.0), fs); };

    // The coarse pass probes 121 points at 1-cent spacing; on a tie the strict comparison keeps
    // the lower cent value.
    double best = -60.0;
    for (double cents = -60.0; cents <= 60.0; cents += 1.0)
        if (at (cents) > at (best))
            best = cents;

    // The search assumes one peak within ±1 cent of the coarse best and shrinks the bracket until
    // it is 0.02 cents wide, so the midpoint is within 0.01 cent of the peak.
    double low = best - 1.0, high = best + 1.0;
    while (high - low > 0.02)
    {
        // The thirds split the bracket, for example [-1, 1] into a = -0.333 and b = 0.333. If the
        // level at a is below the level at b, the peak lies right of a and low moves to a;
        // otherwise high moves to b.
        const double a = low + (high - low) / 3.0, b = high - (high - low) / 3.0;
        (at (a) < at (b) ? low : high) = (at (a) < at (b) ? a : b);
    }

    // Converts the refined cent offset back to Hz: nominal × 2^(cents/1200).
    return nominal * std::exp2 (0.5 * (low + high) / 1200.0);
}

TEST (KUnitSpace, ResonanceStringsSoundAtTheirPitch)
{
    // Each string rings alone: the other three are silenced after the pluck.
    constexpr double stringHz[4] { 164.81, 246.94, 329.63, 493.88 };

    for (const double fs : { 44100.0, 48000.0, 96000.0 })
        for (size_t string = 0; string < 4; ++string)
        {
            SCOPED_TRACE (testing::Message() << fs << " Hz, string " << string);
            KUnitSection section;
            section.prepare (fs, blockSize);
            qtx::KUnitSettings settings;
            settings.modules[KUnitSection::resonanceModule] = { true, 1.0f, 100.0f };
            section.setParameters (settings);
            section.reset();

            std::vector<float> left ((size_t) blockSize, 0.0f), right = left;
            // A single 0.5 impulse on both channels plucks every string; the other three strings
            // are cleared only after this first block has run.
            left[0] = right[0] = 0.5f;
            ASSERT_TRUE (section.process (left.data(), right.data(), blockSize));
            for (size_t other = 0; other < 4; ++other)
                if (other != string)
                    section.resonanceLines[other].clear();

            std::vector<float> ring;
            // Integer division truncates the block count: at 48 kHz, 24000 / 256 gives 93 blocks,
            // or 23808 samples of ring.
            for (int block = 0; block < (int) (0.5 * fs) / blockSize; ++block)
            {
                std::fill (left.begin(), left.end(), 0.0f);
                std::fill (right.begin(), right.end(), 0.0f);
                ASSERT_TRUE (section.process (left.data(), right.data(), blockSize));
                const auto& side = string % 2 == 0 ? left : right; // E strings left, B strings right
                ring.insert (ring.end(), side.begin(), side.end());
            }

            // Converts the measured frequency to cents from the nominal, so a ±2 tolerance is the
            // same relative error at every string and rate.
            const double cents = 1200.0 * std::log2 (peakFrequency (ring, stringHz[string], fs) / stringHz[string]);
            EXPECT_NEAR (cents, 0.0, 2.0);
        }
}

TEST (KUnitSpace, FilterCutoffFollowsAmount)
{
    // Amount 0 sits at 32 Hz, amount 100 at the top of the band.
    struct Case
    {
        float amount;
        double lowest, highest; // 1 kHz tone level out / in
    };

    // Amount 0 must hold the 1 kHz tone at 1 % or below; amount 100 must pass it within ±10 % of
    // the input level.
    for (const Case c : { Case { 0.0f, 0.0, 0.01 }, Case { 100.0f, 0.9, 1.1 } })
    {
        Rig rig;
        rig.set (KUnitSection::filterModule, true, 1.0f, c.amount);
        const auto input = sine (samples (0.5), 1000.0, 0.3f);
        auto left = input, right = input;
        rig.run (left, right);

        // Skipping the first 0.1 s (4800 samples) keeps the filter's start-up transient out of
        // both level measurements.
        const size_t settled = (size_t) samples (0.1);
        const double ratio = toneLevel (left, 1000.0, settled, left.size()) / toneLevel (input, 1000.0, settled, input.size());
        EXPECT_GE (ratio, c.lowest) << "amount " << c.amount;
        EXPECT_LE (ratio, c.highest) << "amount " << c.amount;
    }
}

/** One stretch of a reverb scenario: which of SIZE, SHIMMER and SINGULARITY are on, and the input. */
struct Stage
{
    // Each flag switches the module of the same name for the whole stage.
    bool size, shimmer, singularity;
    // When false, the stage feeds silence.
    bool playing;
    double seconds;
};

// SIZE and SINGULARITY are set to amount 100 and SHIMMER to 80, all at full mix; only the on/off
// flags vary from stage to stage.
std::vector<float> runStages (Rig& rig, const std::vector<Stage>& stages, bool resetBeforeLast = false)
{
    std::vector<float> last;
    size_t index = 0;

    for (const auto& stage : stages)
    {
        rig.set (KUnitSection::sizeModule, stage.size, 1.0f, 100.0f);
        rig.set (KUnitSection::shimmerModule, stage.shimmer, 1.0f, 80.0f);
        rig.set (KUnitSection::singularityModule, stage.singularity, 1.0f, 100.0f);

        // Short-circuit evaluation increments index only when resetBeforeLast is set. The reset
        // lands after the last stage's settings are stored but before its audio runs.
        if (resetBeforeLast && ++index == stages.size())
            rig.section.reset();

        // Every playing stage gets the same default-seeded noise; amplitude 0 yields an all-zero
        // buffer.
        auto left = noise (samples (stage.seconds), stage.playing ? 0.5f : 0.0f), right = left;
        EXPECT_TRUE (rig.run (left, right));
        last = left;
    }

    return last;
}

TEST (KUnitSpace, ReverbStartsFromSilenceOnceItsUsersHaveIdled)
{
    // SINGULARITY at full depth freezes the tail, so only a reset can end it.
    struct Case
    {
        const char* name;
        std::vector<Stage> stages;
        bool resetBeforeLast;
        bool tailExpected;
    };

    const Case cases[] {
        { "frozen tail, all off, SIZE on",
          { { true, false, true, true, 1.0 }, { false, false, false, false, 0.2 }, { true, false, false, false, 1.0 } }, false, false },
        { "SIZE idled, SHIMMER on",
          { { true, false, false, true, 1.0 }, { false, false, false, false, 0.2 }, { false, true, false, false, 1.0 } }, false, false },
        { "SHIMMER idled, SINGULARITY on",
          { { false, true, false, true, 1.0 }, { false, false, false, false, 0.2 }, { false, false, true, false, 1.0 } }, false, false },
        { "section reset while all are off",
          { { true, true, false, true, 1.0 }, { false, false, false, false, 0.01 }, { true, false, false, false, 1.0 } }, true, false },
        { "SIZE back while SHIMMER still sounds",
          { { true, true, false, true, 1.0 }, { false, true, false, false, 0.2 }, { true, true, false, false, 1.0 } }, false, true },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        const auto last = runStages (rig, c.stages, c.resetBeforeLast);

        // An expected tail is judged over the first 0.2 s of the last stage. Otherwise the last
        // stage must be exactly zero throughout, not merely quiet.
        if (c.tailExpected)
            EXPECT_GT (rms (last, 0, (size_t) samples (0.2)), 0.01) << c.name;
        else
            EXPECT_EQ (rms (last), 0.0) << c.name;
    }
}

} // namespace
