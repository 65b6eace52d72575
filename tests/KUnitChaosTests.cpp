#include "KUnitTestRig.h"

#include <gtest/gtest.h>

using qtx::KUnitSection;
using namespace kunit;

namespace
{
TEST (KUnitChaos, DriftReadsNeitherFutureNorStaleAudio)
{
    // SINGULARITY at full depth and the chaos modulator at its extreme swing the left read
    // further than its 8 ms centre: it must stop 2 samples short of the newest sample instead of
    // wrapping round the ring. The input is a ramp, so each output sample tells its delay.
    Rig rig;
    rig.set (KUnitSection::driftModule, true, 1.0f, 100.0f);
    auto& section = rig.section;
    section.setParameters (rig.settings);
    section.reset();

    double shortest = 1.0e9, longest = 0.0;
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    const int settle = samples (0.05);

    for (int start = 0; start < samples (30.0); start += blockSize)
    {
        for (int k = 0; k < blockSize; ++k)
        {
            left[(size_t) k] = right[(size_t) k] = (float) ((start + k) / sampleRate);
            section.singularityDepth[(size_t) k] = 1.0f;
            section.modulation[1][(size_t) k] = -1.0f;
        }

        section.processChaosSection (left.data(), right.data(), blockSize);

        for (int k = 0; k < blockSize; ++k)
        {
            if (start + k < settle)
                continue;
            const double delay = (start + k) - left[(size_t) k] * sampleRate;
            shortest = std::min (shortest, delay);
            longest = std::max (longest, delay);
        }
    }

    EXPECT_GE (shortest, 2.0 - 0.25);
    EXPECT_LT (shortest, 2.5) << "the swing should reach the clamp";
    EXPECT_LE (longest, 0.0185 * sampleRate + 1.0);
}

TEST (KUnitChaos, SingularityMixRampsPerSampleAcrossBlockBoundaries)
{
    // FILTER at amount 0 all but silences a 110 Hz tone; SINGULARITY with MIX 0 brings the dry
    // tone back as it fades in, and takes it away again as it fades out.
    const auto input = sine (blockSize * 120, 110.0, 0.5f);
    auto left = input, right = input;
    Rig rig;
    rig.set (KUnitSection::filterModule, true, 1.0f, 0.0f);
    const size_t onAt = blockSize * 40, offAt = blockSize * 80;

    for (size_t pos = 0; pos < input.size(); pos += blockSize)
    {
        rig.set (KUnitSection::singularityModule, pos >= onAt && pos < offAt, 0.0f, 0.0f);
        rig.section.setParameters (rig.settings);
        ASSERT_TRUE (rig.section.process (left.data() + pos, right.data() + pos, blockSize));
    }

    EXPECT_LT (rms (left, onAt - blockSize * 4, onAt), 0.1 * rms (input));
    EXPECT_NEAR (rms (left, offAt - blockSize * 10, offAt), rms (input), 0.02 * rms (input));

    const float toneStep = maxStep (input, 0, input.size());

    const size_t fade = (size_t) samples (0.03);
    EXPECT_LE (maxStep (left, onAt, onAt + fade), 1.2f * toneStep);
    EXPECT_LE (maxStep (left, offAt, offAt + fade), 1.2f * toneStep);
}

TEST (KUnitChaos, CityBedFollowsAmountAndMixOnSilence)
{
    struct Case
    {
        float mix, amount;
        bool sounds;
    };

    // MIX 0: a constant bed; MIX 100: only while playing; amount 0: nothing.
    for (const Case c : { Case { 0.0f, 100.0f, true }, Case { 1.0f, 100.0f, false }, Case { 0.0f, 0.0f, false } })
    {
        Rig rig;
        rig.set (KUnitSection::cityModule, true, c.mix, c.amount);
        std::vector<float> left ((size_t) samples (1.0), 0.0f), right = left;
        rig.run (left, right);

        if (c.sounds)
            EXPECT_GT (rms (left) + rms (right), 1.0e-3) << c.mix << " " << c.amount;
        else
            EXPECT_EQ (rms (left) + rms (right), 0.0) << c.mix << " " << c.amount;
    }
}

} // namespace
