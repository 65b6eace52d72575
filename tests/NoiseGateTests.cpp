/*
 * Drives the gate with square waves of chosen levels and lengths, then checks its open flag,
 * envelope, hold count and gain. The checks cover the open and close levels, a hold measured from
 * the moment the envelope drops below the close level, and silencing when closed against untouched
 * audio when disabled. Every test starts from the gate SetUp prepared, and the table test resets
 * it between cases so one case's state cannot leak into the next.
 */
#include "dsp/NoiseGate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr float silence = -1000.0f;

/** A square wave of the given level: |x| is constant, so the peak envelope settles on it exactly. */
std::vector<float> squareWave (float levelDb, double ms)
{
    // At or below the silence level the amplitude is exactly 0; otherwise -50 dB gives 10^(-2.5),
    // about 0.0032.
    const float amplitude = levelDb <= silence ? 0.0f : std::pow (10.0f, levelDb / 20.0f);
    // The length rounds down: 100 ms gives 4800 samples at 48 kHz.
    std::vector<float> samples ((size_t) (ms * 0.001 * sampleRate));

    // The sign flips every 40 samples, an 80-sample period.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i / 40) % 2 == 0 ? amplitude : -amplitude;

    return samples;
}

struct Step
{
    float levelDb;
    double ms;
};

struct GateCase
{
    const char* what;
    std::vector<Step> steps;
    bool openAtEnd;
};

class NoiseGateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gate.prepare (sampleRate);
        gate.setThreshold (-52.0f); // opens at -52 dBFS, closes below -58 dBFS
    }

    void feed (float levelDb, double ms)
    {
        auto samples = squareWave (levelDb, ms);
        gate.process (samples.data(), (int) samples.size());
    }

    qtx::NoiseGate gate;
};

TEST_F (NoiseGateTest, OpensAboveTheOpenThresholdAndClosesOnlyBelowTheCloseThresholdAfterTheHold)
{
    // The two hold cases place the time from the start of silence to closing between 30 and 40 ms,
    // which includes the envelope's fall as well as the 12 ms hold.
    const GateCase cases[] = {
        { "silence closes the gate", { { silence, 100 } }, false },
        { "-50 dB opens a closed gate", { { silence, 100 }, { -50, 5 } }, true },
        { "-53 dB does not open a closed gate", { { silence, 100 }, { -53, 200 } }, false },
        { "-55 dB keeps an open gate open", { { -50, 50 }, { -55, 300 } }, true },
        { "-61 dB closes an open gate", { { -50, 50 }, { -61, 300 } }, false },
        { "within the hold a quiet gate stays open", { { -50, 50 }, { silence, 30 } }, true },
        { "after the hold it closes", { { -50, 50 }, { silence, 40 } }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        gate.reset();

        for (const auto& step : c.steps)
            feed (step.levelDb, step.ms);

        EXPECT_EQ (gate.open, c.openAtEnd);
    }
}

TEST_F (NoiseGateTest, ClosesExactlyTheHoldTimeAfterTheEnvelopeFallsBelowTheCloseThreshold)
{
    feed (-50, 50);
    ASSERT_TRUE (gate.open);

    int fellBelowAt = -1;
    int closedAt = -1;

    // Processed one sample at a time so both crossings are found to the sample; the loop ends at
    // the first closed sample or after one second.
    for (int i = 0; i < (int) sampleRate && closedAt < 0; ++i)
    {
        float x = 0.0f;
        gate.process (&x, 1);

        if (fellBelowAt < 0 && gate.envelope < gate.closeThreshold)
            fellBelowAt = i;
        if (! gate.open)
            closedAt = i;
    }

    ASSERT_GE (fellBelowAt, 0);
    EXPECT_EQ (closedAt - fellBelowAt, gate.holdSamples);
    EXPECT_EQ (gate.holdSamples, 576); // 12 ms at 48 kHz
}

TEST_F (NoiseGateTest, ClosedGateSilencesAndADisabledGateGlidesBackToUntouchedAudio)
{
    feed (silence, 1000); // closed after the hold, then a 35 ms glide down to exactly 0
    ASSERT_FALSE (gate.open);
    EXPECT_EQ (gate.gain, 0.0f);

    // At -70 dB the wave stays below the close level, so the gate stays shut and its zero gain
    // blanks the block.
    auto quiet = squareWave (-70, 10);
    const auto original = quiet;
    gate.process (quiet.data(), (int) quiet.size());
    EXPECT_EQ (quiet.back(), 0.0f);

    gate.enabled = false;
    feed (-70, 5); // 0.3 ms glide: far past unity within 5 ms
    EXPECT_EQ (gate.gain, 1.0f);

    quiet = original;
    gate.process (quiet.data(), (int) quiet.size());
    // Exact equality: at unity gain the disabled gate must leave every sample bit for bit as it
    // was.
    EXPECT_EQ (quiet, original);
}

} // namespace
