/*
 * Checks the graphic EQ's filter output against its own analytic response curve, and that curve
 * against hand-typed analog prototypes. makeEq builds an EQ settled at 48 kHz, and processInBlocks
 * feeds it buffers in 512-sample calls. measuredGainDb derives a gain in dB by correlating a
 * sine's settled output. Further tests cover clamping of out-of-range gains, bit-exact
 * pass-through at flat gains, the fade when the EQ is switched off, and a mono call leaving the
 * right channel's filter state untouched.
 */
#include "dsp/GraphicEq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <vector>

namespace
{
using qtx::GraphicEq;
using Gains = std::array<float, GraphicEq::numGains>;

constexpr double sampleRate = 48000.0;
constexpr double pi = 3.14159265358979323846;
constexpr int blockSize = 512;

// prepare must precede setParameters and reset, because the filters need the sample rate and block
// size first.
GraphicEq makeEq (const Gains& gains)
{
    GraphicEq eq;
    eq.prepare (sampleRate, blockSize);
    eq.setParameters (true, gains.data());
    eq.reset(); // settles gains and the enable fade
    return eq;
}

// A shorter last block covers lengths that are not a multiple of 512. A null right pointer asks
// for mono processing.
void processInBlocks (GraphicEq& eq, std::vector<float>& left, std::vector<float>* right)
{
    for (size_t pos = 0; pos < left.size(); pos += blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, left.size() - pos);
        eq.process (left.data() + pos, right != nullptr ? right->data() + pos : nullptr, n);
    }
}

/** Steady-state gain in dB of the EQ for a sine at f, by correlating its settled output. */
double measuredGainDb (const Gains& gains, double f)
{
    auto eq = makeEq (gains);
    const int total = (int) sampleRate * 2;
    std::vector<float> samples ((size_t) total);
    for (int i = 0; i < total; ++i)
        samples[(size_t) i] = (float) (0.25 * std::sin (2.0 * pi * f * i / sampleRate));

    processInBlocks (eq, samples, nullptr);

    // Correlate over whole cycles of the settled second half, so no leakage skews the figure.
    const int length = (int) std::lround (std::floor (f * total / (2.0 * sampleRate)) * sampleRate / f);
    const int start = total - length;
    double re = 0.0, im = 0.0;
    for (int i = start; i < total; ++i)
    {
        re += samples[(size_t) i] * std::sin (2.0 * pi * f * i / sampleRate);
        im += samples[(size_t) i] * std::cos (2.0 * pi * f * i / sampleRate);
    }

    // Correlating a sine of amplitude a over whole cycles gives a·length/2, so doubling and
    // dividing by length recovers a. The result is in dB relative to the 0.25 input.
    const double amplitude = 2.0 * std::hypot (re, im) / length;
    return 20.0 * std::log10 (amplitude / 0.25);
}

std::vector<double> bandCentresAndMidpoints()
{
    std::vector<double> frequencies;
    for (int band = 0; band < GraphicEq::numBands; ++band)
    {
        frequencies.push_back (GraphicEq::bandFrequencies[band]);
        // Half an octave above each centre, where neighbouring bands overlap the most.
        frequencies.push_back (GraphicEq::bandFrequencies[band] * std::sqrt (2.0));
    }
    // The corners of the two shelves in the band table below.
    frequencies.push_back (90.0);
    frequencies.push_back (6500.0);
    return frequencies;
}

TEST (GraphicEq, ResponseCurveAgreesWithTheMeasuredResponse)
{
    const Gains gains { 6.0f, -4.0f, 3.0f, -12.0f, 9.0f, 12.0f, -7.0f, 2.0f, -10.0f, 5.0f, -8.0f, 10.0f };

    for (double f : bandCentresAndMidpoints())
        EXPECT_NEAR (measuredGainDb (gains, f), GraphicEq::magnitudeDb (gains.data(), f, sampleRate), 0.02) << f << " Hz";

    Gains onlyOneK {};
    onlyOneK[5] = 6.0f;
    // With every other gain at 0 dB, the 1 kHz band must give exactly its own gain at its centre.
    EXPECT_NEAR (GraphicEq::magnitudeDb (onlyOneK.data(), 1000.0, sampleRate), 6.0, 1.0e-9);
}

enum class Shape { peak, lowShelf, highShelf };

/** The analog prototype's gain in dB at w = f / fc (radians normalised to the corner). */
double prototypeDb (Shape shape, double q, double gainDb, double w)
{
    // A is the square root of the linear gain. At w = 1 the peak gives h = (iA/q)/(i/(Aq)) = A²,
    // which is gainDb in full.
    const double A = std::pow (10.0, gainDb / 40.0);
    const std::complex<double> s (0.0, w);
    const double k = std::sqrt (A) / q;
    std::complex<double> h;

    switch (shape)
    {
        case Shape::peak: h = (s * s + s * (A / q) + 1.0) / (s * s + s / (A * q) + 1.0); break;
        // The low shelf tends to A² (the full gain) as w goes to 0 and to 1 (0 dB) as w grows. The
        // high shelf does the reverse.
        case Shape::lowShelf: h = A * (s * s + k * s + A) / (A * s * s + k * s + 1.0); break;
        case Shape::highShelf: h = A * (A * s * s + k * s + 1.0) / (s * s + k * s + A); break;
    }

    return 20.0 * std::log10 (std::abs (h));
}

// The band layout as designed, typed in by hand. Each section is its analog prototype through the
// bilinear transform warped to meet it at the corner, so the response at f is the prototype's at
// tan(pi f / fs) / tan(pi fc / fs); a mistyped centre, Q or corner moves the curve off it.
TEST (GraphicEq, BandsSitWhereTheyWereDesigned)
{
    struct Band { int gainIndex; Shape shape; double corner, q; };
    const Band bands[] {
        { 0, Shape::peak, 31.25, 1.41 }, { 1, Shape::peak, 62.5, 1.41 },   { 2, Shape::peak, 125.0, 1.41 },
        { 3, Shape::peak, 250.0, 1.41 }, { 4, Shape::peak, 500.0, 1.41 },  { 5, Shape::peak, 1000.0, 1.41 },
        { 6, Shape::peak, 2000.0, 1.41 }, { 7, Shape::peak, 4000.0, 1.41 }, { 8, Shape::peak, 8000.0, 1.41 },
        { 9, Shape::peak, 16000.0, 1.41 },
        { GraphicEq::lowShelfIndex, Shape::lowShelf, 90.0, 0.62 },
        { GraphicEq::highShelfIndex, Shape::highShelf, 6500.0, 0.62 },
    };

    for (const auto& band : bands)
    {
        Gains gains {};
        gains[(size_t) band.gainIndex] = 9.0f;

        double worstMisfitDb = 0.0;
        for (double octaves = -2.0; octaves <= 2.0; octaves += 0.25)
        {
            // Two octaves above 16 kHz would be 64 kHz. The cap keeps f below Nyquist, where the
            // tan warping would blow up.
            const double f = std::min (band.corner * std::pow (2.0, octaves), 0.45 * sampleRate);
            const double w = std::tan (pi * f / sampleRate) / std::tan (pi * band.corner / sampleRate);
            const double misfit = GraphicEq::magnitudeDb (gains.data(), f, sampleRate) - prototypeDb (band.shape, band.q, 9.0, w);
            worstMisfitDb = std::max (worstMisfitDb, std::abs (misfit));
        }
        EXPECT_LT (worstMisfitDb, 1.0e-4) << "gain " << band.gainIndex;
    }
}

TEST (GraphicEq, OutOfRangeGainsAreClampedBeforeTheyReachTheFilters)
{
    Gains extreme {};
    // 20 dB above and -30 dB below must act like the 12 and -24 dB limits shown in the clamped
    // set.
    extreme[5] = 20.0f;
    extreme[GraphicEq::lowShelfIndex] = -30.0f;
    Gains clamped {};
    clamped[5] = 12.0f;
    clamped[GraphicEq::lowShelfIndex] = -24.0f;

    for (double f : { 40.0, 1000.0 })
        EXPECT_NEAR (measuredGainDb (extreme, f), GraphicEq::magnitudeDb (clamped.data(), f, sampleRate), 0.02) << f << " Hz";
}

TEST (GraphicEq, FlatGainsPassAudioUnchanged)
{
    const Gains flat {};
    auto eq = makeEq (flat);
    std::vector<float> left ((size_t) blockSize * 8), right (left.size());
    for (size_t i = 0; i < left.size(); ++i)
    {
        // A chirp, so the bit-exact comparison covers many frequencies rather than one tone.
        left[i] = (float) std::sin (0.01 * (double) i * (double) i);
        right[i] = -left[i];
    }
    const auto dryLeft = left, dryRight = right;

    processInBlocks (eq, left, &right);

    // Exact equality, not a tolerance: flat gains must leave every sample bit-identical.
    EXPECT_EQ (left, dryLeft);
    EXPECT_EQ (right, dryRight);
    for (double f : { 20.0, 31.25, 440.0, 6500.0, 16000.0, 23000.0 })
        EXPECT_EQ (GraphicEq::magnitudeDb (flat.data(), f, sampleRate), 0.0) << f << " Hz";
}

TEST (GraphicEq, SwitchingOffFadesToDryThenLeavesAudioAlone)
{
    Gains gains {};
    gains[5] = 12.0f;
    auto eq = makeEq (gains);
    std::vector<float> signal ((size_t) blockSize * 4);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = (float) std::sin (2.0 * pi * 1000.0 * (double) i / sampleRate);

    // Switching off after settling starts a fade back to dry, which the next processing call runs.
    eq.setParameters (false, gains.data());
    auto fading = signal;
    processInBlocks (eq, fading, nullptr); // 2048 samples: the 960-sample fade ends inside
    EXPECT_NE (fading[10], signal[10]);
    // 960 samples is 20 ms at 48 kHz. From there on the output must equal the dry input exactly.
    EXPECT_EQ (std::vector<float> (fading.begin() + 960, fading.end()), std::vector<float> (signal.begin() + 960, signal.end()));

    auto after = signal;
    processInBlocks (eq, after, nullptr);
    // Once faded out, further calls pass audio untouched.
    EXPECT_EQ (after, signal);
}

TEST (GraphicEq, MonoCallLeavesTheRightChannelsStateAlone)
{
    Gains gains {};
    gains[3] = -9.0f;
    auto stereo = makeEq (gains);
    auto monoFirst = makeEq (gains);

    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = right[i] = (float) std::sin (2.0 * pi * 250.0 * (double) i / sampleRate);

    // The right side of an EQ that just ran mono starts from rest, like a fresh one.
    auto monoLeft = left;
    // Only the left filters see this block, so the left state of monoFirst moves ahead of the
    // stereo one.
    monoFirst.process (monoLeft.data(), nullptr, blockSize);
    auto a = left, b = right, c = left, d = right;
    stereo.process (a.data(), b.data(), blockSize);
    monoFirst.process (c.data(), d.data(), blockSize);

    // The right output matches a fresh EQ's because the mono call never touched the right-side
    // state. The left output differs because its state had advanced.
    EXPECT_EQ (d, b);
    EXPECT_NE (c, a);
}

} // namespace
