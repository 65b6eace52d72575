#include "KUnitTestRig.h"

#include <gtest/gtest.h>

#include <random>

using qtx::KUnitSection;
using namespace kunit;

namespace
{
TEST (KUnitTime, DelayTimesLandOneSampleAfterTheirLength)
{
    // The tap is read before the sample is written, so an echo of d samples arrives at d + 1.
    for (const float ms : { 20.0f, 100.0f, 420.0f, 2000.0f })
    {
        Rig rig;
        rig.set (KUnitSection::timeModule, true, 0.5f, ms);
        std::vector<float> settle ((size_t) samples (0.1), 0.0f), settleRight = settle;
        rig.run (settle, settleRight);

        const int delay = (int) std::lround (ms * 0.001 * sampleRate);
        std::vector<float> left ((size_t) delay + 2 * blockSize, 0.0f), right = left;
        left[0] = right[0] = 1.0f;
        rig.run (left, right);

        const auto peak = std::max_element (left.begin() + 1, left.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
        EXPECT_EQ (peak - left.begin(), delay + 1) << ms << " ms";
        EXPECT_NEAR (*peak, 0.55f * (1.0f - 0.5f * 0.35f), 1.0e-4f) << ms << " ms"; // wet 1.1 x mix, cross-fed input
    }
}

TEST (KUnitTime, FeedbackAt120PercentStaysBoundedOverAMinute)
{
    // With SINGULARITY at full depth the loop asks for a gain of 1.55 and is held at 1.35;
    // the saturation keeps every line below about 1.016 plus the input it receives.
    for (const bool singularity : { false, true })
    {
        Rig rig;
        rig.set (KUnitSection::timeModule, true, 1.0f, 60.0f);
        rig.set (KUnitSection::feedbackModule, true, 1.0f, 120.0f);
        rig.set (KUnitSection::singularityModule, singularity, 1.0f, 100.0f);

        float largest = 0.0f;
        for (int second = 0; second < 60; ++second)
        {
            auto left = noise (samples (1.0), 0.5f, (uint32_t) second + 1), right = noise (samples (1.0), 0.5f, (uint32_t) second + 100);
            ASSERT_TRUE (rig.run (left, right));
            for (const auto& line : rig.section.timeLines)
                for (const float v : line.buffer)
                    largest = std::max (largest, std::abs (v));
        }

        EXPECT_LE (largest, 1.02f + 0.5f) << "singularity " << singularity;
        EXPECT_GT (largest, 1.0f) << "the loop should really be driven into the saturation";
    }
}

/** A tone gliding slowly between 90 and 150 Hz: smooth, yet never the same a few seconds later,
    so a read that jumps to other audio shows as a step. */
std::vector<float> glidingTone (int n)
{
    std::vector<float> x ((size_t) n);
    double phase = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double t = i / sampleRate;
        phase += 2.0 * 3.14159265358979323846 * (120.0 + 30.0 * std::sin (2.0 * 3.14159265358979323846 * 0.13 * t)) / sampleRate;
        x[(size_t) i] = 0.3f * (float) std::sin (phase);
    }
    return x;
}

/** The largest sample step over a long run with the module's settings redrawn every two seconds;
    with rewake the module is also switched off and on again each time (a fresh, filling buffer). */
float largestStepOverRandomRun (int module, uint32_t seed, double seconds, bool rewake)
{
    Rig rig;
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    auto left = glidingTone (samples (seconds)), right = left;
    const size_t chunk = (size_t) samples (2.0), offPart = rewake ? (size_t) samples (0.1) : 0;

    for (size_t pos = 0; pos + chunk <= left.size(); pos += chunk)
    {
        const float mix = 0.5f + 0.5f * unit (random), amount = 100.0f * std::sqrt (unit (random));
        for (size_t k = pos; k < pos + chunk; k += blockSize)
        {
            rig.set (module, k >= pos + offPart, mix, amount);
            rig.section.setParameters (rig.settings);
            EXPECT_TRUE (rig.section.process (left.data() + k, right.data() + k, blockSize));
        }
    }
    return maxStep (left, 0, left.size());
}

TEST (KUnitTime, GrainAndMemoryRecallsStayClickFree)
{
    // The tone itself moves at most 0.3 x 2 pi x 150 / 48000 = 0.006 per sample; layered grains
    // and recalls add a little (about 0.012 and 0.017 here); a grain cut to silence or a recall
    // that runs into the newest audio adds a step of 0.035 to 0.15.
    EXPECT_LT (largestStepOverRandomRun (KUnitSection::grainModule, 1, 120.0, true), 0.025f);
    EXPECT_LT (largestStepOverRandomRun (KUnitSection::memoryModule, 2, 300.0, false), 0.025f);
}

TEST (KUnitTime, GrainAmountShapesPitchAndDirection)
{
    struct Seen
    {
        int grains = 0, reversed = 0, repitched = 0;
    };
    auto observe = [] (float amount)
    {
        Rig rig;
        rig.set (KUnitSection::grainModule, true, 1.0f, amount);
        Seen seen;
        for (int block = 0; block < samples (10.0) / blockSize; ++block)
        {
            auto left = noise (blockSize, 0.3f, (uint32_t) block + 1), right = left;
            rig.run (left, right);
            for (const auto& voice : rig.section.grains)
            {
                if (! voice.active || voice.age > blockSize)
                    continue; // count each grain once, in the block it started
                ++seen.grains;
                seen.reversed += voice.ratio < 0.0 ? 1 : 0;
                seen.repitched += std::abs (voice.ratio) != 1.0 ? 1 : 0;
            }
        }
        return seen;
    };

    const auto still = observe (0.0f);
    EXPECT_NEAR (still.grains, 2.5 * 10.0, 4.0);
    EXPECT_EQ (still.reversed + still.repitched, 0);

    const auto wild = observe (100.0f);
    EXPECT_GT (wild.grains, 300);
    EXPECT_NEAR ((double) wild.reversed / wild.grains, 0.25, 0.08);
    EXPECT_NEAR ((double) wild.repitched / wild.grains, 0.455, 0.1);
}

TEST (KUnitTime, GrainRecordsShowNoGrainOnceGrainIsOff)
{
    for (const bool reset : { true, false })
    {
        SCOPED_TRACE (reset ? "switched off and reset" : "switched off and faded out");
        Rig rig;
        rig.set (KUnitSection::grainModule, true, 1.0f, 70.0f);
        auto left = noise (samples (1.0), 0.3f), right = left;
        rig.run (left, right);
        const auto playing = [&rig]
        {
            const auto& grains = rig.section.publishedMeters.read().grainRecords;
            return std::count_if (grains.begin(), grains.end(), [] (const auto& g) { return g.level > 0.0f; });
        };
        ASSERT_GT (playing(), 0);

        // Another module stays on, so the unit goes on publishing.
        rig.set (KUnitSection::grainModule, false, 1.0f, 70.0f);
        rig.set (KUnitSection::detuneModule, true, 1.0f, 50.0f);
        rig.section.setParameters (rig.settings);
        if (reset)
        {
            rig.section.reset();
            EXPECT_EQ (playing(), 0) << "right after the reset";
        }

        left = noise (samples (0.1), 0.3f), right = left;
        rig.run (left, right);
        EXPECT_EQ (playing(), 0) << "once the unit has run on";
    }
}

TEST (KUnitTime, MemoryRecallsOnlyOnceThreeSecondsAreRecorded)
{
    Rig rig;
    rig.set (KUnitSection::memoryModule, true, 1.0f, 100.0f);
    bool recalled = false;

    for (int block = 0; block < samples (10.0) / blockSize; ++block)
    {
        auto left = noise (blockSize, 0.3f, (uint32_t) block + 1), right = left;
        rig.run (left, right);
        const bool active = rig.section.memoryHeads[0].active || rig.section.memoryHeads[1].active;
        if (active)
        {
            EXPECT_GE (rig.section.memoryRecorded, samples (3.0) - blockSize) << block;
        }
        recalled = recalled || active;
    }
    EXPECT_TRUE (recalled);
}

TEST (KUnitTime, FeedbackAndMutateWithoutTimeChangeNothing)
{
    Rig rig;
    rig.set (KUnitSection::feedbackModule, true, 1.0f, 120.0f);
    rig.set (KUnitSection::mutateModule, true, 1.0f, 100.0f);
    const auto input = noise (samples (0.5), 0.5f);
    auto left = input, right = input;
    rig.run (left, right);

    EXPECT_EQ (left, input);
    EXPECT_EQ (right, input);
    EXPECT_EQ (rig.section.publishedMeters.read().moduleActivity[KUnitSection::feedbackModule], 0.0f);
    EXPECT_EQ (rig.section.publishedMeters.read().moduleActivity[KUnitSection::mutateModule], 0.0f);
}

TEST (KUnitTime, RandomExtremeSettingsOverAMinuteStayFiniteAndBounded)
{
    // Every harmonics and time module plus the modulation (CHAOS) and depth (SINGULARITY) that
    // push them, each switched and set to an extreme at random twice a second.
    std::mt19937 random (2024);
    std::uniform_int_distribution<int> coin (0, 1);
    const int modules[] { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, KUnitSection::chaosModule, KUnitSection::singularityModule };
    const float highest[] { 100, 2, 100, 100, 100, 100, 100, 100, 2000, 120, 100, 100, 100 };
    Rig rig;

    for (int step = 0; step < 120; ++step)
    {
        for (size_t i = 0; i < std::size (modules); ++i)
        {
            const float lowest = modules[i] == KUnitSection::timeModule ? 20.0f : 0.0f;
            rig.set (modules[i], coin (random) == 1, (float) coin (random), coin (random) == 1 ? highest[i] : lowest);
        }

        auto left = noise (samples (0.5), 1.0f, (uint32_t) step + 1), right = noise (samples (0.5), 1.0f, (uint32_t) step + 500);
        ASSERT_TRUE (rig.run (left, right)) << step;
    }

    // The soft limit holds every output near 2 whatever comes in, so look before it: full-scale
    // noise through resonant formants, FM and pitch layers stacked reaches about 28 here; a
    // loop that runs away goes far beyond.
    EXPECT_LE (rig.largestLimiterInput, 40.0f);
}
} // namespace
