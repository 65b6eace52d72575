/*
 * Drives qtx::CityPedal through process in fixed-size blocks and checks what comes out. It
 * measures steady-state filter gains in NIGHT and RAIN, the published cutoff and hum readouts, and
 * exact silence. It also checks bounded ringing at full resonance, ambience level against the hum
 * knob, click-free mode changes, bypass and output scaling, and the clearing of state on
 * switch-off and on NaN input. Each case calls the fixture's start, which prepares, applies
 * settings and resets the shared pedal, then run feeds the buffer in place. Signals are 48 kHz
 * sines or noise, measured with rms and peak.
 */
#include "dsp/CityPedal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double fs = 48000.0;

std::vector<float> sine (double f, double amplitude, double seconds)
{
    // Length is truncated to whole samples: 1.0 s gives 48000 samples, 0.2 s gives 9600; the phase
    // starts at zero.
    std::vector<float> x ((size_t) (seconds * fs));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float) (amplitude * std::sin (2.0 * pi * f * (double) i / fs));
    return x;
}

// Callers pass a later start so onset transients are left out; from must be below x.size(), since
// the remaining count is the divisor.
double rms (const std::vector<float>& x, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) (x.size() - from));
}

// Returns 0 for silence or an empty range, which the silence tests compare exactly.
float peak (const std::vector<float>& x, size_t from = 0)
{
    float p = 0.0f;
    for (size_t i = from; i < x.size(); ++i)
        p = std::max (p, std::abs (x[i]));
    return p;
}

/** A plain filter: no sweep, no memory, no ambience, fully wet. */
qtx::CitySettings filterOnly (bool rain, float cutoff, float resonance)
{
    qtx::CitySettings s;
    s.on = true;
    s.cutoff = cutoff;
    s.resonance = resonance;
    s.sweep = 0.0f;
    s.hum = 0.0f;
    s.memory = 0.0f;
    s.mix = 1.0f;
    s.rain = rain;
    return s;
}

struct CityPedalTest : ::testing::Test
{
    qtx::CityPedal city;

    void start (const qtx::CitySettings& settings)
    {
        city.prepare (fs);
        city.setParameters (settings);
        // Reset comes last so nothing from an earlier loop iteration on the same pedal carries
        // into the next case.
        city.reset();
    }

    void run (std::vector<float>& x, int block = 256)
    {
        // The last block may be short: 48000 samples are 187 blocks of 256 plus one of 128.
        for (size_t pos = 0; pos < x.size(); pos += (size_t) block)
            city.process (x.data() + pos, (int) std::min<size_t> ((size_t) block, x.size() - pos));
    }

    /** Steady-state gain of a quiet sine, in dB. */
    double gainDb (const qtx::CitySettings& settings, double f)
    {
        start (settings);
        const double amplitude = 0.05;
        auto x = sine (f, amplitude, 1.0);
        run (x);
        // The output RMS of the second half is compared with the input sine's RMS, 0.05 / sqrt(2)
        // = 0.0354; an output RMS of 0.0177 would read about -6.0 dB.
        return 20.0 * std::log10 (rms (x, x.size() / 2) / (amplitude / std::sqrt (2.0)));
    }
};

struct ResponseCase
{
    bool rain;
    float cutoff, resonance;
    double frequency;
    double expectedDb, toleranceDb;
};

// NIGHT: four poles at fc = 60 x 2^(8.2 cutoff) (1029 Hz at 0.5): -12 dB at fc, 24 dB per octave above,
// a pass band that sinks as the resonance rises (0.9 (1 + 0.3 k) 1.05 / (1 + k)).
// RAIN: 0.25 low + 0.75 band + 0.45 high, x 1.25, with +5 dB above 3 kHz; the band peaks at 1.15 fc.
TEST_F (CityPedalTest, FilterResponse)
{
    // 1029 Hz is 60 x 2^4.1, the NIGHT fc at cutoff 0.5, and 4116 Hz is two octaves above it. 1183
    // Hz is 1.15 x 1029, the RAIN band peak. The last row moves cutoff to 0.2 (fc about 187 Hz,
    // peak about 215 Hz) and expects the same 10.4 dB as at 0.5.
    const ResponseCase cases[] = {
        { false, 0.5f, 0.0f, 100.0, -0.8, 0.5 },    { false, 0.5f, 0.0f, 1029.0, -12.5, 1.0 },
        { false, 0.5f, 0.0f, 4116.0, -49.0, 2.0 },  { false, 0.5f, 0.45f, 100.0, -4.4, 0.5 },
        { false, 0.5f, 0.9f, 1029.0, 0.0, 1.5 },    { false, 0.0f, 0.0f, 480.0, -72.0, 4.0 },
        { false, 1.0f, 0.0f, 4000.0, -0.6, 0.5 },   { true, 0.5f, 0.0f, 60.0, -10.2, 0.5 },
        { true, 0.5f, 0.0f, 12000.0, 0.0, 0.5 },    { true, 0.5f, 0.45f, 1183.0, 10.4, 1.0 },
        { true, 0.5f, 1.0f, 1183.0, 19.0, 1.5 },    { true, 0.2f, 0.45f, 1.15 * 60.0 * std::exp2 (0.2 * 8.2), 10.4, 1.0 },
    };

    // Every row goes through gainDb, which restarts the pedal, so the rows do not affect one
    // another.
    for (const auto& c : cases)
        EXPECT_NEAR (gainDb (filterOnly (c.rain, c.cutoff, c.resonance), c.frequency), c.expectedDb, c.toleranceDb)
            << (c.rain ? "RAIN" : "NIGHT") << " cutoff " << c.cutoff << " resonance " << c.resonance << " at "
            << c.frequency << " Hz";
}

TEST_F (CityPedalTest, CutoffDisplaySpansSixtyHertzToSeventeenKilohertz)
{
    for (const float cutoff : { 0.0f, 0.5f, 1.0f })
    {
        start (filterOnly (false, cutoff, 0.45f));
        std::vector<float> x (512, 0.0f);
        run (x);
        // With sweep and memory at zero nothing moves the cutoff, so the published display must
        // read back the knob itself.
        EXPECT_NEAR (city.cutoffDisplay.load(), cutoff, 1.0e-4f);
    }
}

// Without hum nothing excites the filters: silence stays exact silence at every setting.
TEST_F (CityPedalTest, SilenceInGivesSilenceOut)
{
    // Eighteen combinations, with sweep and memory at full, so modulation alone must not create
    // any signal.
    for (const bool rain : { false, true })
        for (const float resonance : { 0.0f, 0.5f, 1.0f })
            for (const float cutoff : { 0.0f, 0.5f, 1.0f })
            {
                auto settings = filterOnly (rain, cutoff, resonance);
                settings.sweep = 1.0f;
                settings.memory = 1.0f;
                start (settings);
                std::vector<float> x ((size_t) fs, 0.0f);
                run (x);
                EXPECT_EQ (peak (x), 0.0f) << rain << " " << resonance << " " << cutoff;
            }
}

// A loud note rings out below the NIGHT ladder's self-oscillation point (which at resonance 1 lies near
// cutoff 0.68, about 2.9 kHz) and in RAIN everywhere; above it the ladder sings, but bounded.
TEST_F (CityPedalTest, LoudNotesRingOutOrStayBoundedAtExtremeResonance)
{
    for (const bool rain : { false, true })
        for (const float memory : { 0.0f, 1.0f })
            for (const float cutoff : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
            {
                SCOPED_TRACE (::testing::Message() << (rain ? "RAIN" : "NIGHT") << " memory " << memory << " cutoff " << cutoff);
                auto settings = filterOnly (rain, cutoff, 1.0f);
                settings.memory = memory;
                start (settings);

                // A 4 s, 110 Hz full-scale note shaped by a 0.15 s (7200-sample) decay and cut off
                // at 0.5 s, leaving 3.5 s to ring out.
                auto x = sine (110.0, 1.0, 4.0);
                for (size_t i = 0; i < x.size(); ++i)
                    x[i] *= i < (size_t) (0.5 * fs) ? (float) std::exp (-(double) i / (0.15 * fs)) : 0.0f;
                run (x);

                EXPECT_TRUE (std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); }));
                // RAIN is allowed a higher ceiling than NIGHT, since its band peak adds gain.
                EXPECT_LT (peak (x), rain ? 8.0f : 2.0f);

                // MEMORY opens the cutoff by up to two octaves while the slow envelope falls (4.2 s).
                const bool belowSelfOscillation = rain || cutoff <= (memory > 0.0f ? 0.25f : 0.5f);
                if (belowSelfOscillation)
                {
                    // From 3 s on, 2.5 s after the note ends, the output must have fallen below
                    // 1e-4, which is -80 dB.
                    EXPECT_LT (peak (x, (size_t) (3.0 * fs)), 1.0e-4f);
                }
            }
}

TEST_F (CityPedalTest, FullScaleNoiseStaysFiniteAndBounded)
{
    // A fixed seed keeps the noise repeatable; the state runs on from NIGHT into RAIN, so the two
    // modes get different noise.
    uint32_t state = 1;
    for (const bool rain : { false, true })
    {
        auto settings = filterOnly (rain, 0.8f, 1.0f);
        settings.sweep = 1.0f;
        settings.memory = 1.0f;
        settings.hum = 1.0f;
        start (settings);

        std::vector<float> x ((size_t) (2 * fs));
        for (auto& v : x)
        {
            state = state * 1664525u + 1013904223u;
            // The top 24 bits of the state divided by 2^23 span [0, 2); subtracting 1 gives
            // full-scale noise in [-1, 1).
            v = (float) (state >> 8) / 8388608.0f - 1.0f;
        }
        run (x);
        EXPECT_TRUE (std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); }));
        EXPECT_LT (peak (x), 8.0f);
    }
}

// The ambience scales with HUM squared in both modes; at HUM 0 it is gone entirely.
TEST_F (CityPedalTest, HumAndRainFollowTheHumKnob)
{
    for (const bool rain : { false, true })
    {
        double level[3] {};
        float published[3] {};
        const float hums[] = { 0.25f, 0.5f, 1.0f };

        // HUM doubles from 0.25 to 0.5 to 1, so a level following HUM squared should rise 4 times
        // per step, checked to within 0.5.
        for (int k = 0; k < 3; ++k)
        {
            auto settings = filterOnly (rain, 0.6f, 0.45f);
            settings.hum = hums[k];
            start (settings);
            std::vector<float> x ((size_t) (2 * fs), 0.0f);
            run (x);
            // Only the second of the two seconds is measured, skipping the start of the ambience.
            level[k] = rms (x, (size_t) fs);
            published[k] = city.humLevel.load();
        }

        EXPECT_GT (level[0], 1.0e-4);
        EXPECT_NEAR (level[1] / level[0], 4.0, 0.5) << rain;
        EXPECT_NEAR (level[2] / level[1], 4.0, 0.5) << rain;
        EXPECT_GT (published[0], 0.0f);
        // The published level at HUM 1 must exceed 80% of four times the level at HUM 0.5.
        EXPECT_GT (published[2], 4.0f * published[1] * 0.8f);
    }

    auto settings = filterOnly (true, 0.6f, 0.45f);
    // Even this tiny nonzero HUM must give exact silence and a zero readout.
    settings.hum = 0.0005f;
    start (settings);
    std::vector<float> x ((size_t) fs, 0.0f);
    run (x);
    EXPECT_EQ (peak (x), 0.0f);
    EXPECT_EQ (city.humLevel.load(), 0.0f);
}

// Mains hum sits on 50 Hz and its harmonics; rain noise is broadband hiss with crackles.
TEST_F (CityPedalTest, HumIsMainsAndRainIsNoise)
{
    // Goertzel detector: after the recursion, the last two states give the magnitude at f, scaled
    // by the length; 50, 75, 100 and 125 Hz all complete whole cycles in one second at 48 kHz.
    const auto bandEnergy = [] (const std::vector<float>& x, double f) {
        const double coefficient = 2.0 * std::cos (2.0 * pi * f / fs);
        double s1 = 0.0, s2 = 0.0;
        for (const float v : x)
        {
            const double s0 = v + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return std::sqrt (s1 * s1 + s2 * s2 - coefficient * s1 * s2) / (double) x.size();
    };

    double mains[2] {}, offMains[2] {};
    for (const bool rain : { false, true })
    {
        auto settings = filterOnly (rain, 0.9f, 0.2f);
        settings.hum = 1.0f;
        start (settings);
        std::vector<float> x ((size_t) fs, 0.0f);
        run (x);
        // The bool indexes the arrays, 0 for NIGHT and 1 for RAIN.
        mains[rain] = bandEnergy (x, 50.0) + bandEnergy (x, 100.0);
        offMains[rain] = bandEnergy (x, 75.0) + bandEnergy (x, 125.0);
    }

    // NIGHT hum must sit on 50 and 100 Hz at more than 20 times the in-between bins; RAIN noise
    // must be spread so those bins differ by less than 5 times.
    EXPECT_GT (mains[0], 20.0 * offMains[0]);
    EXPECT_LT (mains[1], 5.0 * offMains[1]);
}

TEST_F (CityPedalTest, ModeChangeCrossfadesWithoutAClick)
{
    auto settings = filterOnly (false, 0.5f, 0.45f);
    start (settings);
    auto x = sine (220.0, 0.3, 1.0);

    float steadyStep = 0.0f, switchStep = 0.0f;
    // With half = 24000 the mode switches at the block starting at 23808 (24000 - 24000 % 256).
    const size_t half = x.size() / 2;
    run (x);
    // The baseline is the largest sample-to-sample step over the 2000 samples before the halfway
    // point, without any switch.
    for (size_t i = half - 2000; i < half; ++i)
        steadyStep = std::max (steadyStep, std::abs (x[i] - x[i - 1]));

    start (settings);
    x = sine (220.0, 0.3, 1.0);
    for (size_t pos = 0; pos < x.size(); pos += 256)
    {
        if (pos == half - half % 256)
        {
            settings.rain = true;
            city.setParameters (settings);
        }
        city.process (x.data() + pos, (int) std::min<size_t> (256, x.size() - pos));
    }

    // The window starts at 23744, before the switch block, and runs 2000 samples past halfway.
    for (size_t i = half - 256; i < half + 2000; ++i)
        switchStep = std::max (switchStep, std::abs (x[i] - x[i - 1]));

    // The RAIN band peak lifts the level about 2.5 times; a click would jump far beyond that.
    EXPECT_LT (switchStep, 4.0f * steadyStep);
}

TEST_F (CityPedalTest, OffPassesExactlyAndOutputScalesTheDryPart)
{
    const auto dry = sine (330.0, 0.4, 0.2);

    auto settings = filterOnly (false, 0.3f, 0.9f);
    settings.on = false;
    settings.hum = 1.0f;
    start (settings);
    auto x = dry;
    run (x);
    // When off, even full hum must leave the buffer bit for bit unchanged.
    EXPECT_EQ (x, dry);

    settings.on = true;
    settings.mix = 0.0f;
    settings.outputDb = -6.0f;
    start (settings);
    x = dry;
    run (x);
    // Mix 0 leaves only the dry part, scaled by 10^(-6/20) = 0.501187.
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR (x[i], dry[i] * 0.501187f, 1.0e-6f);
}

// Switching off ends in a reset, so the echo of earlier playing never returns at the next switch-on.
TEST_F (CityPedalTest, SwitchingOffForgetsTheEcho)
{
    auto settings = filterOnly (false, 0.6f, 0.3f);
    settings.memory = 1.0f;
    start (settings);
    auto x = sine (196.0, 0.5, 0.2);
    run (x);

    settings.on = false;
    city.setParameters (settings);
    // 2400 samples processed while off give the switch-off time to finish with its reset.
    std::vector<float> silence ((size_t) (0.05 * fs), 0.0f);
    run (silence);

    settings.on = true;
    city.setParameters (settings);
    silence.assign ((size_t) (0.5 * fs), 0.0f);
    run (silence);
    EXPECT_EQ (peak (silence), 0.0f);
}

TEST_F (CityPedalTest, NanInputGivesZeroAndResets)
{
    auto settings = filterOnly (false, 0.6f, 0.5f);
    settings.memory = 1.0f;
    start (settings);
    auto x = sine (196.0, 0.5, 0.2);
    run (x);

    float bad[2] = { std::numeric_limits<float>::quiet_NaN(), 0.0f };
    // The NaN sample must come out as 0, and the following zero input must stay 0 despite 0.2 s of
    // earlier sine with memory at full, showing that the state was cleared.
    city.process (bad, 2);
    EXPECT_EQ (bad[0], 0.0f);
    EXPECT_EQ (bad[1], 0.0f) << "filters and echo are cleared";
}
} // namespace
