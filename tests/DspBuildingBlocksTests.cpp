/*
 * Unit tests for the DSP building blocks: smoothing, filter design, a multi-lane biquad bank, a
 * biquad that skips silence, a delay line and a pitch shifter. magnitudeDb evaluates designed
 * coefficients on the unit circle, so the response is checked without running any audio.
 * isIdentity demands the exact pass-through coefficients that the designers return for negligible
 * gains. The bank and skippable tests compare each output sample with plain Biquad objects using
 * exact equality, so any change in rounding or in operation order breaks them.
 */
#include "dsp/BiquadBank.h"
#include "dsp/FilterDesign.h"
#include "dsp/LinearSmoother.h"
#include "dsp/PitchShifter.h"
#include "dsp/SkippableBiquad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

double magnitudeDb (const qtx::BiquadCoefficients& c, double f, double fs)
{
    // This z is e^{-jω}, that is z^-1, so h = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2)
    // with a0 taken as 1. Example: at f = fs / 4, z = -j.
    const auto z = std::polar (1.0, -2.0 * pi * f / fs);
    const auto h = (c.b0 + c.b1 * z + c.b2 * z * z) / (1.0 + c.a1 * z + c.a2 * z * z);
    // -3.01 dB here is half power.
    return 20.0 * std::log10 (std::abs (h));
}

bool isIdentity (const qtx::BiquadCoefficients& c)
{
    // The comparisons are exact: nearly flat coefficients do not pass.
    return c.b0 == 1.0 && c.b1 == 0.0 && c.b2 == 0.0 && c.a1 == 0.0 && c.a2 == 0.0;
}
} // namespace

TEST (LinearSmoother, ReachesItsTargetExactlyOnTheLastTick)
{
    qtx::LinearSmoother s;
    // Starting from 0, each tick adds 0.3 / 7. Summed steps may miss 0.3f by rounding, yet the
    // seventh tick must equal it exactly.
    s.length = 7;
    s.setTarget (0.3f);
    for (int i = 0; i < 6; ++i)
        EXPECT_NE (s.tick(), 0.3f);
    EXPECT_EQ (s.tick(), 0.3f);
    EXPECT_EQ (s.remaining, 0);
}

TEST (LinearSmoother, ResendingTheSameTargetDoesNotRestartTheRamp)
{
    qtx::LinearSmoother s;
    s.length = 10;
    s.setTarget (1.0f);
    for (int i = 0; i < 5; ++i)
    {
        s.tick();
        s.setTarget (1.0f);
    }
    // Resending the same target left the count alone: 5 of the 10 ticks are still to go.
    EXPECT_EQ (s.remaining, 5);

    // A new target restarts a full 10-tick ramp from the current value, which is 0.5 after 5 of 10
    // ticks toward 1.
    s.setTarget (0.5f);
    EXPECT_EQ (s.remaining, 10);
    // The start is 0.5 and the target is 0.5, so the step must be zero.
    EXPECT_NEAR (s.step, (0.5f - 0.5f) / 10.0f, 1.0e-6f);
}

TEST (LinearSmoother, BlockTicksLandOnTheTarget)
{
    qtx::LinearSmoother s;
    s.length = 100;
    s.setTarget (1.0f);
    // tick(32) advances 32 ticks at once: 32 of 100 toward 1 gives 0.32.
    EXPECT_NEAR (s.tick (32), 0.32f, 1.0e-6f);
    s.tick (32);
    s.tick (32);
    // After 96 ticks, this block of 32 would overshoot to 128. It must stop exactly on 1 with
    // nothing remaining.
    EXPECT_EQ (s.tick (32), 1.0f);
    EXPECT_EQ (s.remaining, 0);
}

TEST (FilterDesign, OnePoleClampsItsCorner)
{
    double a = 0.0;
    // A corner of 0 Hz is raised to 1 Hz: exp(-2π · 1 / 48000).
    qtx::FilterDesign::onePoleCoefficient (a, 48000.0, 0.0);
    EXPECT_DOUBLE_EQ (a, std::exp (-2.0 * pi / 48000.0));
    // 40 kHz is above Nyquist and is lowered to 0.49 · fs, so the exponent is -2π · 0.49.
    qtx::FilterDesign::onePoleCoefficient (a, 48000.0, 40000.0);
    EXPECT_DOUBLE_EQ (a, std::exp (-2.0 * pi * 0.49));
    // The sub-hertz variant floors a 0.1 Hz corner at 0.5 Hz.
    qtx::FilterDesign::onePoleCoefficientSubHertz (a, 48000.0, 0.1);
    EXPECT_DOUBLE_EQ (a, std::exp (-2.0 * pi * 0.5 / 48000.0));
}

TEST (FilterDesign, BiquadsHaveTheirTextbookResponse)
{
    constexpr double fs = 48000.0;
    qtx::BiquadCoefficients c;

    // With Q 0.7071 the corner sits at -3.01 dB. 10 kHz is over three octaves higher, so a
    // second-order low pass is below -35 dB there.
    qtx::FilterDesign::lowPass (c, fs, 1000.0, 0.7071);
    EXPECT_NEAR (magnitudeDb (c, 1000.0, fs), -3.01, 0.02);
    EXPECT_NEAR (magnitudeDb (c, 20.0, fs), 0.0, 0.01);
    EXPECT_LT (magnitudeDb (c, 10000.0, fs), -35.0);

    qtx::FilterDesign::highPass (c, fs, 1000.0, 0.7071);
    EXPECT_NEAR (magnitudeDb (c, 1000.0, fs), -3.01, 0.02);
    EXPECT_NEAR (magnitudeDb (c, 20000.0, fs), 0.0, 0.05);

    // A peaking filter reaches its full gain at the centre and is near 0 dB far from it.
    qtx::FilterDesign::peaking (c, fs, 2000.0, 1.0, 6.0);
    EXPECT_NEAR (magnitudeDb (c, 2000.0, fs), 6.0, 0.01);
    EXPECT_NEAR (magnitudeDb (c, 50.0, fs), 0.0, 0.05);

    // Each shelf reaches half its dB gain at the corner: -9 gives -4.5, and 12 gives 6. The high
    // shelf at 20 kHz gets a looser 0.2 dB tolerance.
    qtx::FilterDesign::lowShelf (c, fs, 200.0, 0.7071, -9.0);
    EXPECT_NEAR (magnitudeDb (c, 10.0, fs), -9.0, 0.05);
    EXPECT_NEAR (magnitudeDb (c, 200.0, fs), -4.5, 0.05);
    EXPECT_NEAR (magnitudeDb (c, 15000.0, fs), 0.0, 0.05);

    qtx::FilterDesign::highShelf (c, fs, 4000.0, 0.7071, 12.0);
    EXPECT_NEAR (magnitudeDb (c, 20000.0, fs), 12.0, 0.2);
    EXPECT_NEAR (magnitudeDb (c, 4000.0, fs), 6.0, 0.05);
    EXPECT_NEAR (magnitudeDb (c, 50.0, fs), 0.0, 0.05);
}

TEST (FilterDesign, GainsBelowATenThousandthOfADecibelAreIdentity)
{
    using Designer = void (*) (qtx::BiquadCoefficients&, double, double, double, double) noexcept;
    for (Designer design : { Designer (qtx::FilterDesign::peaking), Designer (qtx::FilterDesign::lowShelf),
                             Designer (qtx::FilterDesign::highShelf) })
    {
        qtx::BiquadCoefficients c;
        // 0.00009 dB is under the threshold and must yield identity; exactly 0.0001 dB must not.
        design (c, 48000.0, 1000.0, 0.7, 0.00009);
        EXPECT_TRUE (isIdentity (c));
        design (c, 48000.0, 1000.0, 0.7, 0.0001);
        EXPECT_FALSE (isIdentity (c));
    }
}

TEST (FilterDesign, StateVariableClampsFrequencyAndQ)
{
    qtx::SvfCoefficients c;
    // 5 Hz is raised to 10 Hz. A zero Q must not blow up: k comes out exactly 20.
    qtx::FilterDesign::svf (c, 48000.0, 5.0, 0.0);
    EXPECT_DOUBLE_EQ (c.k, 20.0);
    EXPECT_DOUBLE_EQ (c.g, std::tan (pi * 10.0 / 48000.0));
    // 30 kHz is lowered to 0.47 · fs before the tangent.
    qtx::FilterDesign::svf (c, 48000.0, 30000.0, 1.0);
    EXPECT_NEAR (c.g, std::tan (pi * 0.47), 1.0e-9);
}

TEST (FilterDesign, EnvelopeOfZeroMillisecondsUsesAHundredthOfOne)
{
    qtx::EnvelopeCoefficients c;
    // An attack of 0 ms is taken as 0.01 ms, giving exp(-1 / 0.48). The 10 ms release gives exp(-1
    // / 480).
    qtx::FilterDesign::envelope (c, 48000.0, 0.0, 10.0);
    EXPECT_FLOAT_EQ (c.attack, (float) std::exp (-1.0 / (0.00001 * 48000.0)));
    EXPECT_FLOAT_EQ (c.release, (float) std::exp (-1.0 / (0.01 * 48000.0)));
}

TEST (BiquadBank, EachLanePlaysExactlyWhatTwoSeparateBiquadsWould)
{
    // Its AVX2 build must round as the portable one and as Biquad itself: the first stage's output
    // goes through float, and no sum is fused.
    struct Design { int lane; double frequency, q, gainDb; };
    // The lanes include the first and the last. A nonzero gain picks a peaking design; zero picks
    // a low pass.
    const Design designs[] { { 0, 41.2, 3.2, 0.0 }, { 5, 880.0, 7.0, 0.0 }, { 62, 2600.0, 0.54, 0.0 },
                             { 70, 1200.0, 1.3, 9.0 }, { qtx::BiquadBank::maxLanes - 1, 300.0, 0.7, -6.0 } };
    constexpr double fs = 12000.0;

    qtx::BiquadBank bank;
    // Each lane is matched by two plain Biquads in series with the same coefficients, the first
    // stage's float output feeding the second.
    std::vector<qtx::Biquad> first, second;

    for (const auto& d : designs)
    {
        qtx::BiquadCoefficients c;
        if (d.gainDb != 0.0)
            qtx::FilterDesign::peaking (c, fs, d.frequency, d.q, d.gainDb);
        else
            qtx::FilterDesign::lowPass (c, fs, d.frequency, d.q);
        bank.setLane (d.lane, c);
        first.push_back ({ c });
        second.push_back ({ c });
    }

    // maxLanes is one past the last lane: the call must change nothing.
    bank.setLane (qtx::BiquadBank::maxLanes, {}); // out of range: ignored
    // out starts zeroed, so a lane the bank never writes still reads a defined 0.
    float out[qtx::BiquadBank::maxLanes] {};

    for (int i = 0; i < 3000; ++i)
    {
        // At sample 2000 the bank and all the Biquads are cleared together, so clear must reset
        // the lane state exactly as Biquad::clear does.
        if (i == 2000)
        {
            bank.clear();
            for (size_t k = 0; k < first.size(); ++k)
                first[k].clear(), second[k].clear();
        }

        // A sine plus a sine of i², whose frequency rises, so every lane sees a changing input.
        const auto x = (float) (0.5 * std::sin (0.031 * i) + 0.3 * std::sin (0.77 * i * i * 1.0e-3));
        bank.process (x, out);

        for (size_t k = 0; k < first.size(); ++k)
            ASSERT_EQ (out[designs[k].lane], second[k].process (first[k].process (x))) << "lane " << designs[k].lane << ", sample " << i;
    }

    EXPECT_EQ (out[1], 0.0f); // a lane never set stays silent
}

TEST (SkippableBiquad, PlaysExactlyWhatABiquadWouldAcrossSkips)
{
    // Each case is a run of segments: the design in force (a peaking boost, or flat: the exact
    // identity) and whether the input plays or is silent.
    enum Design { flat, boost };
    struct Segment { Design design; bool playing; int length; };
    struct Case { const char* name; std::vector<Segment> segments; };
    const Case cases[] {
        { "silence then signal", { { flat, false, 64 }, { flat, true, 64 }, { boost, true, 500 } } },
        { "a boosted tail decays after the gain goes flat", { { boost, true, 300 }, { flat, false, 200 } } },
        { "flat mid-signal, then boosted in silence", { { boost, true, 300 }, { flat, true, 100 }, { boost, false, 50 }, { boost, true, 300 } } },
        { "boosted again while the tail still rings", { { boost, true, 200 }, { flat, false, 1 }, { boost, false, 300 } } },
    };

    qtx::BiquadCoefficients boosted;
    qtx::FilterDesign::peaking (boosted, 48000.0, 500.0, 1.41, 9.0);

    for (const auto& c : cases)
    {
        qtx::SkippableBiquad skippable;
        qtx::Biquad plain;
        int i = 0;

        for (const auto& segment : c.segments)
        {
            // Default coefficients are the flat case, the exact identity.
            const auto coefficients = segment.design == boost ? boosted : qtx::BiquadCoefficients {};
            // Both filters change design at the same sample, so a skip across a change must keep
            // the same state as the plain filter.
            skippable.setCoefficients (coefficients);
            plain.c = coefficients;

            for (int k = 0; k < segment.length; ++k, ++i)
            {
                // A silent segment feeds zeros; any output there is the filter's ringing tail,
                // which skipping must not cut short.
                const float x = segment.playing ? (float) std::sin (0.065 * i) : 0.0f;
                ASSERT_EQ (skippable.process (x), plain.process (x)) << c.name << ", sample " << i;
            }
        }
    }
}

TEST (DelayLine, ReadsInterpolatedSamplesBehindTheNewest)
{
    qtx::DelayLine line;
    // A request of 10 samples yields a ring of 16, the next power of two.
    line.prepare (10);
    EXPECT_EQ (line.buffer.size(), 16u);
    // After 20 writes the ring holds values 5 to 20, with 20 the newest.
    for (int i = 1; i <= 20; ++i)
        line.write ((float) i);

    EXPECT_EQ (line.readLinear (0.0), 20.0f);
    EXPECT_EQ (line.readLinear (3.0), 17.0f);
    // 2.25 samples back lies between 18 (2 back) and 17 (3 back): 18 - 0.25 = 17.75.
    EXPECT_FLOAT_EQ (line.readLinear (2.25), 17.75f);
    EXPECT_EQ (line.read (3), 17.0f);
    // 15 back from 20 is 5.
    EXPECT_EQ (line.read (15), 5.0f); // the oldest sample the ring still holds
}

TEST (PitchShifter, SizesItsRingFromTheWindow)
{
    struct Case { double ms; double window; size_t ring; };
    // The window is ms · fs / 1000 samples: 10 ms gives 480 and 45 ms gives 2160. 1 ms would give
    // 48, yet 64 is expected, so short windows are raised.
    for (const auto& c : { Case { 10.0, 480.0, 1024 }, Case { 1.0, 64.0, 128 }, Case { 45.0, 2160.0, 4096 } })
    {
        qtx::PitchShifter shifter;
        shifter.prepare (48000.0, c.ms);
        EXPECT_DOUBLE_EQ (shifter.window, c.window);
        EXPECT_EQ (shifter.line.buffer.size(), c.ring);
    }
}

TEST (PitchShifter, ShiftsASineByItsRatio)
{
    constexpr double fs = 48000.0;
    for (double ratio : { 0.5, 1.0, 2.0 })
    {
        qtx::PitchShifter shifter;
        shifter.prepare (fs, 45.0);
        int crossings = 0;
        float previous = 0.0f;
        const int n = (int) fs;

        for (int i = 0; i < n; ++i)
        {
            const float y = shifter.processSample ((float) std::sin (2.0 * pi * 440.0 * i / fs), ratio);
            // Only upward zero crossings in the second half second are counted, after the start-up
            // has passed. Doubling them gives Hz: 0.5 expects about 110 crossings (220 Hz).
            if (i > n / 2 && previous <= 0.0f && y > 0.0f)
                ++crossings;
            previous = y;
        }

        EXPECT_NEAR (crossings * 2.0, 440.0 * ratio, 440.0 * ratio * 0.05) << "ratio " << ratio;
    }
}
