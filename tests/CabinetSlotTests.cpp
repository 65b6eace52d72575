/*
 * Tests for the cabinet stage. They check the curve helpers and the hand-typed speaker, enclosure
 * and microphone models, the FFT, and the synthesised impulse's shape, normalisation and minimum
 * phase. They then drive a CabinetSlot the way a host would: prepare it, feed blocks of at most
 * blockSize to process, load files of several formats, and switch between the simulated and the
 * loaded impulse. The helpers at the top measure gain with a direct transform at any frequency,
 * write test files through JUCE's formats, and push audio block by block through the slot. After a
 * rebuild or load, settle must run before measuring, so the crossfade has ended and the old
 * impulse no longer contributes.
 */
#include "TestFiles.h"
#include "dsp/CabinetImpulse.h"
#include "dsp/CabinetSlot.h"
#include "dsp/ComplexFft.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <functional>
#include <numeric>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
using qtx::CabinetSlot;
using qtx::CabSimSettings;

constexpr double pi = juce::MathConstants<double>::pi;

// Sums x[i]·e^(-j2πfi/fs) directly, so any frequency can be measured, not just FFT bins, at O(n)
// per frequency. For a unit impulse at index 0 the sum is exactly 1, which is 0 dB in gainDbAt.
std::complex<double> dftAt (const float* x, int n, double fs, double f)
{
    std::complex<double> sum;
    for (int i = 0; i < n; ++i)
        sum += (double) x[i] * std::polar (1.0, -2.0 * pi * f * i / fs);
    return sum;
}

// Magnitude of dftAt in dB on one channel. A silent channel gives log10(0), which is minus
// infinity.
double gainDbAt (const juce::AudioBuffer<float>& impulse, double fs, double f, int channel = 0)
{
    return 20.0 * std::log10 (std::abs (dftAt (impulse.getReadPointer (channel), impulse.getNumSamples(), fs, f)));
}

enum class Format { wav, aiff, flac, ogg };

// The wav case breaks out of the switch to the shared return, so every enumerator yields a format.
std::unique_ptr<juce::AudioFormat> makeFormat (Format format)
{
    switch (format)
    {
        case Format::aiff: return std::make_unique<juce::AiffAudioFormat>();
        case Format::flac: return std::make_unique<juce::FlacAudioFormat>();
        case Format::ogg: return std::make_unique<juce::OggVorbisAudioFormat>();
        case Format::wav: break;
    }
    return std::make_unique<juce::WavAudioFormat>();
}

/** A decaying noise burst: a plausible impulse with energy across the band. */
juce::AudioBuffer<float> makeImpulse (int channels, int length, float peak = 0.5f)
{
    juce::AudioBuffer<float> buffer (channels, length);
    // The fixed seed gives the same samples on every call. Tests can therefore rebuild an
    // identical impulse and compare it with what was written or loaded.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int i = 0; i < length; ++i)
    {
        // The envelope e^(-i/400) is about 0.37 at sample 400 and about 4.5e-5 at sample 4000, so
        // long buffers end near silence.
        const float x = peak * noise (random) * std::exp (-(float) i / 400.0f);
        for (int ch = 0; ch < channels; ++ch)
            buffer.setSample (ch, i, ch == 1 ? 0.5f * x : x);
    }
    return buffer;
}

bool writeAudioFile (const juce::File& file, Format format, const juce::AudioBuffer<float>& buffer,
                     double rate, int bits)
{
    // JUCE's file output stream writes from the end of an existing file, so the old file is
    // removed first to make the writer start an empty one.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;

    // The writer gets the raw stream pointer. If creation fails, the unique_ptr still owns the
    // stream and frees it on the early return.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        makeFormat (format)->createWriterFor (stream.get(), rate, (unsigned int) buffer.getNumChannels(), bits, {}, 0));
    if (writer == nullptr)
        return false;

    // Ownership moves to the writer only once it exists. Its destructor, at the end of this
    // function, finishes the header and deletes the stream.
    stream.release();
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

/** Runs silence through the slot until the crossfade to the newest impulse is over, then
    clears the convolution's history. */
void settle (CabinetSlot& slot)
{
    // Plays at least one second of silence in whole blocks, for example 188 blocks of 256 at 48
    // kHz. The crossfade must therefore be shorter than a second for this to help.
    juce::AudioBuffer<float> silence (2, slot.blockSize);
    for (int played = 0; played < (int) slot.sampleRate; played += slot.blockSize)
    {
        // process writes its output into the buffer, so it is cleared again before each block.
        silence.clear();
        slot.process (silence, slot.blockSize);
    }
    // Clears the convolution history so the next measurement starts from silence rather than from
    // the tail of the settling run.
    slot.reset();
}

/** The slot's response to a unit impulse on every channel, over length samples. */
juce::AudioBuffer<float> impulseResponseOf (CabinetSlot& slot, int length)
{
    // A unit impulse at sample 0 on both channels, convolved in place. For length 4096 and
    // blockSize 256 that is 16 full blocks; other sizes end with a shorter final block.
    juce::AudioBuffer<float> out (2, length);
    out.clear();
    out.setSample (0, 0, 1.0f);
    out.setSample (1, 0, 1.0f);
    for (int start = 0; start < length; start += slot.blockSize)
    {
        // The last block is cut to the samples that remain, so process never gets more than
        // blockSize samples or runs past the buffer.
        const int n = std::min (slot.blockSize, length - start);
        // This constructor refers to the existing channel memory at the given offset, so the
        // slot's output lands directly in out.
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, start, n);
        slot.process (view, n);
    }
    return out;
}

float maxDifference (const float* a, const float* b, int n)
{
    // Starts at zero, so n of zero reports no difference.
    float worst = 0.0f;
    for (int i = 0; i < n; ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));
    return worst;
}

//==============================================================================
TEST (CabinetSynthesis, CurveFunctionsHitTheirDefiningPoints)
{
    // At the centre the bump gives its full 4 dB. One width away, 0.3 octave, it gives 4·e^-0.5,
    // so the width acts as a standard deviation in octaves.
    EXPECT_NEAR (qtx::logGaussianBump (1000.0, 1000.0, 4.0, 0.3), 4.0, 1e-12);
    EXPECT_NEAR (qtx::logGaussianBump (1000.0 * std::pow (2.0, 0.3), 1000.0, 4.0, 0.3), 4.0 * std::exp (-0.5), 1e-12);
    // The step gives half its gain, -4 of -8 dB, at the centre and close to the full gain six
    // octaves (64×) above it.
    EXPECT_NEAR (qtx::logisticStep (2200.0, 2200.0, -8.0, 0.4), -4.0, 1e-12);
    EXPECT_NEAR (qtx::logisticStep (2200.0 * 64.0, 2200.0, -8.0, 0.4), -8.0, 1e-5);
    // At its corner the roll-off is about -0.173 × 18 ≈ -3.1 dB. Far below, it falls 18 dB per
    // octave, which is the difference between corner/16 and corner/8. Four octaves above, it is
    // nearly 0.
    EXPECT_NEAR (qtx::softRollOffBelow (72.0, 72.0, 18.0), -0.173 * 18.0, 0.01);
    EXPECT_NEAR (qtx::softRollOffBelow (72.0 / 16.0, 72.0, 18.0) - qtx::softRollOffBelow (72.0 / 8.0, 72.0, 18.0), -18.0, 0.01);
    EXPECT_NEAR (qtx::softRollOffBelow (72.0 * 16.0, 72.0, 18.0), 0.0, 1e-5);
    EXPECT_NEAR (qtx::softRollOffAbove (5200.0 * 16.0, 5200.0, 30.0) - qtx::softRollOffAbove (5200.0 * 8.0, 5200.0, 30.0), -30.0, 0.01);
    EXPECT_NEAR (qtx::softPlus (1000.0, 0.25), 1000.0, 1e-9);   // no overflow
    // The lift is 1 dB at 150 Hz and reaches 4 × 0.5 = 2 dB at 10 Hz.
    EXPECT_NEAR (CabinetSlot::proximityGain (150.0, 4.0, 0.5), 1.0, 1e-12);
    EXPECT_NEAR (CabinetSlot::proximityGain (10.0, 4.0, 0.5), 2.0, 0.01);
}

// The model curves as designed, typed in by hand, rebuilt from the curve functions above and compared
// on a 1/24-octave grid: a mistyped corner, width or gain shows as a misfit somewhere on the grid.
struct ModelRow
{
    // The low corner and depth feed softRollOffBelow, which modelDb always applies.
    double lowCorner, lowDepth;
    std::vector<std::array<double, 3>> bumps; // centre Hz, width in octaves, gain dB
    // A highDepth of zero means no top roll-off, because modelDb then skips it. The enclosure rows
    // leave it at zero.
    double highCorner = 0.0, highDepth = 0.0;
    double proximity = 0.0;
    // The step only counts when its gain is non-zero. Its order is centre, gain, width, unlike the
    // bumps' centre, width, gain.
    std::array<double, 3> step {};            // centre Hz, gain dB, width in octaves
};

double modelDb (const ModelRow& m, double f, double proximityAmount)
{
    // Every term is a gain in dB, so the curves combine by addition. This matches multiplying
    // their linear gains.
    double db = qtx::softRollOffBelow (f, m.lowCorner, m.lowDepth) + CabinetSlot::proximityGain (f, m.proximity, proximityAmount);
    if (m.highDepth > 0.0)
        db += qtx::softRollOffAbove (f, m.highCorner, m.highDepth);
    if (m.step[1] != 0.0)
        db += qtx::logisticStep (f, m.step[0], m.step[1], m.step[2]);
    for (const auto& [centre, width, gain] : m.bumps)
        db += qtx::logGaussianBump (f, centre, gain, width);
    return db;
}

TEST (CabinetSynthesis, ModelCurvesFollowTheirDesign)
{
    // Row m must describe model index m. Each row is lowCorner, lowDepth, bumps, highCorner,
    // highDepth, in that order.
    const std::vector<ModelRow> speakers {
        { 72, 18, { { 650, 0.25, -1.0 }, { 1100, 0.3, -1.5 }, { 1700, 0.12, 1.5 }, { 2300, 0.35, 4.0 }, { 3400, 0.22, 6.0 },
                    { 4600, 0.15, 4.0 }, { 5400, 0.12, -3.0 }, { 7200, 0.06, 3.0 } }, 5200, 30 },
        { 76, 18, { { 500, 0.6, 1.0 }, { 1600, 0.45, 3.5 }, { 2600, 0.25, 2.0 }, { 3600, 0.2, -2.5 }, { 4400, 0.15, 2.0 },
                    { 6300, 0.07, 3.0 } }, 4600, 32 },
        { 80, 18, { { 700, 0.6, -2.5 }, { 2400, 0.3, 3.5 }, { 3600, 0.15, -1.0 }, { 5000, 0.25, 5.0 } }, 6200, 30 },
        { 72, 20, { { 120, 0.4, 1.5 }, { 1300, 0.4, 1.0 }, { 2600, 0.3, 4.0 }, { 3800, 0.2, 2.5 } }, 5300, 32 },
        { 82, 24, { { 140, 0.3, 1.0 }, { 450, 0.5, -2.5 }, { 1400, 0.3, 0.8 }, { 2800, 0.3, 5.0 }, { 4300, 0.25, 3.0 },
                    { 6800, 0.2, 4.0 } }, 7600, 26 },
        { 55, 18, { { 90, 0.45, 3.5 }, { 300, 0.6, 1.5 }, { 900, 0.5, -1.5 }, { 1900, 0.35, 2.5 }, { 3100, 0.2, 1.0 } }, 3900, 30 },
    };
    const std::vector<ModelRow> enclosures {
        { 62, 24, { { 105, 0.32, 3.5 }, { 330, 0.45, -2.0 } } },
        { 75, 24, { { 125, 0.32, 3.0 }, { 400, 0.4, -1.5 } } },
        { 70, 18, { { 95, 0.4, 1.5 }, { 170, 0.3, -3.0 }, { 3000, 0.6, 1.0 } } },
        { 85, 18, { { 110, 0.3, 1.0 }, { 200, 0.35, -3.5 }, { 650, 0.4, 1.5 } } },
        { 50, 24, { { 88, 0.35, 5.0 }, { 260, 0.5, -2.5 }, { 2200, 0.6, -1.0 } } },
    };
    // Microphone rows also fill proximity and, for the third and sixth, a logistic step. For
    // example, the third steps -6 dB at 4500 Hz over 0.5 octave.
    const std::vector<ModelRow> microphones {
        { 85, 12, { { 2200, 0.5, 1.0 }, { 5600, 0.35, 5.0 } }, 12000, 18, 3.5 },
        { 60, 12, { { 1200, 0.5, -1.0 }, { 4000, 0.5, 3.0 } }, 15000, 18, 3.0 },
        { 35, 12, { { 2500, 0.6, -1.0 } }, 14000, 12, 5.0, { 4500, -6.0, 0.5 } },
        { 40, 12, { { 9000, 0.5, 3.0 } }, 18000, 18, 3.0 },
        { 110, 14, { { 700, 0.6, -2.0 }, { 3600, 0.45, 5.5 }, { 7500, 0.4, 2.0 } }, 13000, 20, 2.0 },
        { 45, 12, { { 250, 0.6, 2.0 }, { 1800, 0.6, -1.5 }, { 11000, 0.4, 2.0 } }, 16000, 14, 4.0, { 6000, -3.5, 0.5 } },
    };
    // Only the microphones get a proximity amount; speakers and enclosures are compared with 0.
    constexpr double proximityAmount = 0.7;

    // The grid is 20·2^(k/24) for k from 0 to 240, ten octaves from 20 Hz to 20480 Hz. A 1e-9
    // tolerance demands the same formula, not an approximation of it.
    auto worstMisfit = [] (const ModelRow& row, double proximity, const std::function<double (double)>& curve) {
        double worst = 0.0;
        for (int k = 0; k <= 240; ++k)
        {
            const double f = 20.0 * std::pow (2.0, k / 24.0);
            worst = std::max (worst, std::abs (curve (f) - modelDb (row, f, proximity)));
        }
        return worst;
    };

    // The model's name is streamed into the failure message, so a misfit reports which model
    // differs.
    for (int m = 0; m < (int) speakers.size(); ++m)
        EXPECT_LT (worstMisfit (speakers[(size_t) m], 0.0, [m] (double f) { return CabinetSlot::speakerResponseDb (m, f); }), 1.0e-9)
            << CabinetSlot::speakerNames()[m];
    for (int m = 0; m < (int) enclosures.size(); ++m)
        EXPECT_LT (worstMisfit (enclosures[(size_t) m], 0.0, [m] (double f) { return CabinetSlot::enclosureResponseDb (m, f); }), 1.0e-9)
            << CabinetSlot::enclosureNames()[m];
    for (int m = 0; m < (int) microphones.size(); ++m)
        EXPECT_LT (worstMisfit (microphones[(size_t) m], proximityAmount,
                                [m] (double f) { return CabinetSlot::micResponseDb (m, f, proximityAmount); }), 1.0e-9)
            << CabinetSlot::microphoneNames()[m];
}

TEST (CabinetSynthesis, ModelIndicesOutsideTheListsSelectTheFirstModel)
{
    for (double f : { 50.0, 440.0, 3400.0, 9000.0 })
    {
        // Indices 6 and -1 past either end both fall back to model 0, and so does 5 for the five
        // enclosures.
        EXPECT_EQ (CabinetSlot::speakerResponseDb (6, f), CabinetSlot::speakerResponseDb (0, f));
        EXPECT_EQ (CabinetSlot::speakerResponseDb (-1, f), CabinetSlot::speakerResponseDb (0, f));
        EXPECT_EQ (CabinetSlot::enclosureResponseDb (5, f), CabinetSlot::enclosureResponseDb (0, f));
        EXPECT_EQ (CabinetSlot::micResponseDb (6, f, 0.5), CabinetSlot::micResponseDb (0, f, 0.5));
        // Models 0 and 1 differ, so the equalities above could not pass merely because every model
        // is the same.
        EXPECT_NE (CabinetSlot::speakerResponseDb (1, f), CabinetSlot::speakerResponseDb (0, f));
    }
    EXPECT_EQ (CabinetSlot::speakerNames().size(), 6);
    EXPECT_EQ (CabinetSlot::enclosureNames().size(), 5);
    EXPECT_EQ (CabinetSlot::microphoneNames().size(), 6);
}

TEST (CabinetSynthesis, MicPositionAndDistanceShapeTheTop)
{
    // Each setting starts from the defaults and changes one field, so every difference below comes
    // from micPos or micDist alone.
    CabSimSettings cap, edge, close, far;
    cap.micPos = 0.0f;
    edge.micPos = 1.0f;
    close.micDist = 0.0f;
    far.micDist = 1.0f;

    // The cap against the cone edge: +3 dB against -8 dB well above 2.2 kHz, plus the presence bump.
    const double top = 2200.0 * 64.0;
    // 2200 × 64 is six octaves above the step's centre, where the earlier test shows a logistic
    // step has all but reached its full gain.
    EXPECT_NEAR (CabinetSlot::simMagnitudeDb (cap, top) - CabinetSlot::simMagnitudeDb (edge, top), 11.0, 0.01);
    // Far away: no proximity lift in the bass and 3 dB of air loss at the top.
    EXPECT_NEAR (CabinetSlot::simMagnitudeDb (close, 20.0) - CabinetSlot::simMagnitudeDb (far, 20.0), 3.5, 0.3);
    EXPECT_NEAR (CabinetSlot::simMagnitudeDb (close, top) - CabinetSlot::simMagnitudeDb (far, top), 3.0, 0.01);
}

TEST (CabinetSynthesis, FftMatchesADirectTransformAndInvertsIt)
{
    // 64 complex samples with normally distributed real and imaginary parts. A fixed seed makes
    // any failing bin repeatable.
    std::mt19937 random (3);
    std::normal_distribution<double> noise;
    std::vector<std::complex<double>> data (64);
    for (auto& x : data)
        x = { noise (random), noise (random) };
    const auto input = data;

    // The forward transform must equal the O(n²) sum with a negative exponent, bin by bin.
    qtx::fftInPlace (data, false);
    for (size_t k = 0; k < data.size(); ++k)
    {
        std::complex<double> expected;
        for (size_t i = 0; i < input.size(); ++i)
            expected += input[i] * std::polar (1.0, -2.0 * pi * (double) (k * i) / 64.0);
        EXPECT_LT (std::abs (data[k] - expected), 1e-10) << "bin " << k;
    }

    // The inverse restores the input to 1e-12, so it includes the 1/N scaling.
    qtx::fftInPlace (data, true);
    for (size_t i = 0; i < data.size(); ++i)
        EXPECT_LT (std::abs (data[i] - input[i]), 1e-12);

    // A one-point transform must leave its value unchanged.
    std::vector<std::complex<double>> single { { 2.0, 1.0 } };
    qtx::fftInPlace (single, true);
    EXPECT_EQ (single[0], std::complex<double> (2.0, 1.0));
}

struct SynthesisCase
{
    CabSimSettings settings;
    double sampleRate;
    // Number of samples the synthesised impulse should have. The three rates below all give 0.085
    // s: 4080 at 48 kHz, 3748.5 rounding to 3749 at 44.1 kHz, and 8160 at 96 kHz.
    int expectedLength;
};

class CabinetImpulseCases : public ::testing::TestWithParam<SynthesisCase> {};

TEST_P (CabinetImpulseCases, FollowsTheTargetCurveAndIsMinimumPhase)
{
    const auto& c = GetParam();
    const auto impulse = CabinetSlot::synthesizeImpulse (c.settings, c.sampleRate);
    const double fs = c.sampleRate;

    ASSERT_EQ (impulse.getNumChannels(), 1);
    ASSERT_EQ (impulse.getNumSamples(), c.expectedLength);
    const float* x = impulse.getReadPointer (0);
    for (int i = 0; i < impulse.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (x[i]));

    // The synthesised impulse arrives already normalised to a mid-band level of 1.
    EXPECT_NEAR (CabinetSlot::midBandLevel (x, impulse.getNumSamples(), fs), 1.0, 1e-5);

    // The target curve, combed by the one grille reflection, up to one overall gain.
    const double d = juce::jlimit (0.0, 1.0, (double) c.settings.micDist);
    const double delay = std::round ((2.0 * d + 0.35) * 0.001 * fs);
    const double g = 0.3 * d + 0.12;
    std::vector<double> error;
    // Steps of 1.19× from 100 Hz to 12 kHz give 28 points. Each point's error is the measured gain
    // minus the model curve minus the comb.
    for (double f = 100.0; f <= 12000.0; f *= 1.19)
    {
        const double comb = 20.0 * std::log10 (std::abs (1.0 + g * std::polar (1.0, -2.0 * pi * f * delay / fs)));
        error.push_back (gainDbAt (impulse, fs, f) - CabinetSlot::simMagnitudeDb (c.settings, f) - comb);
    }
    // Normalisation fixes the mid-band level, not the curve's 0 dB, so the mean error is taken as
    // the overall gain. Every point must lie within 0.05 dB of it.
    const double offset = std::accumulate (error.begin(), error.end(), 0.0) / (double) error.size();
    for (size_t i = 0; i < error.size(); ++i)
        EXPECT_NEAR (error[i], offset, 0.05) << "point " << i;

    // Minimum phase: the energy arrives at once.
    double total = 0.0, early = 0.0;
    // The first 5 ms, 240 samples at 48 kHz, must carry over 90% of the energy.
    const int earlyEnd = (int) (0.005 * fs);
    for (int i = 0; i < impulse.getNumSamples(); ++i)
    {
        total += (double) x[i] * x[i];
        if (i < earlyEnd)
            early += (double) x[i] * x[i];
    }
    EXPECT_GT (early / total, 0.9);
}

// The last case uses a speaker, cabinet, mic position and distance outside their ranges. It
// expects the same 4080-sample, normalised result as any valid model.
INSTANTIATE_TEST_SUITE_P (Models, CabinetImpulseCases, ::testing::Values (
    SynthesisCase { { 0, 0, 0, 0.5f, 0.1f }, 48000.0, 4080 },
    SynthesisCase { { 1, 2, 2, 0.0f, 0.0f }, 44100.0, 3749 },
    SynthesisCase { { 4, 4, 5, 1.0f, 1.0f }, 96000.0, 8160 },
    SynthesisCase { { 5, 3, 4, 0.3f, 0.6f }, 48000.0, 4080 },
    SynthesisCase { { 9, -2, 3, 2.0f, -1.0f }, 48000.0, 4080 }),
    [] (const auto& testCase)
    {
        // The names take absolute values because test names allow only letters, digits and
        // underscores. So a cabinet of -2 is named cab2.
        const auto& s = testCase.param.settings;
        return "speaker" + std::to_string (std::abs (s.speaker)) + "cab" + std::to_string (std::abs (s.cabinet))
             + "mic" + std::to_string (s.mic) + "at" + std::to_string ((int) testCase.param.sampleRate);
    });

TEST (CabinetSynthesis, NormaliseScalesToUnitMidBandAndLeavesSilence)
{
    // Both channels must end with an average level of 1 while keeping their 2:1 ratio, so one gain
    // scales both.
    auto stereo = makeImpulse (2, 2000);
    CabinetSlot::normaliseImpulse (stereo, 44100.0);
    const double left = CabinetSlot::midBandLevel (stereo.getReadPointer (0), 2000, 44100.0);
    const double right = CabinetSlot::midBandLevel (stereo.getReadPointer (1), 2000, 44100.0);
    EXPECT_NEAR ((left + right) * 0.5, 1.0, 1e-5);
    EXPECT_NEAR (left / right, 2.0, 1e-4);   // one gain for both channels

    juce::AudioBuffer<float> silence (1, 500);
    silence.clear();
    // A silent buffer has no level to scale to and must stay at zero, with no NaN from a division.
    CabinetSlot::normaliseImpulse (silence, 48000.0);
    EXPECT_EQ (silence.getMagnitude (0, 500), 0.0f);
}

//==============================================================================
TEST (CabinetSlot, PlaysItsImpulseFromTheFirstBlockAtMidBandUnity)
{
    CabinetSlot slot;
    // Before prepare there is no impulse to show, and process leaves the buffer untouched.
    EXPECT_EQ (slot.copyImpulseResponse().getNumSamples(), 0);

    juce::AudioBuffer<float> untouched (2, 64);
    untouched.clear();
    untouched.setSample (0, 3, 0.7f);
    slot.process (untouched, 64);   // not prepared: passes through
    EXPECT_EQ (untouched.getSample (0, 3), 0.7f);

    // prepare builds the simulated impulse at once, so nothing waits on a background build.
    slot.prepare (48000.0, 256, 2);
    const auto shown = slot.copyImpulseResponse();
    ASSERT_EQ (shown.getNumChannels(), 1);
    ASSERT_EQ (shown.getNumSamples(), 4080);
    EXPECT_EQ (slot.displaySampleRate, 48000.0);
    EXPECT_FALSE (slot.isImpulsePending());

    // No trimming, no normalising by JUCE, no wait for the loader.
    const auto response = impulseResponseOf (slot, 4096);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT (maxDifference (response.getReadPointer (ch), shown.getReadPointer (0), 4080), 1e-5f) << "channel " << ch;

    // A 1 kHz sine comes out at the impulse's gain there, which the normalisation keeps near 0 dB.
    slot.reset();
    // 188 blocks of 256 are 48128 samples, just over a second. The RMS is taken from sample 24000
    // to 48000, long after the 85 ms impulse has filled in.
    const int length = 256 * 188;
    juce::AudioBuffer<float> sine (2, length);
    for (int i = 0; i < length; ++i)
        for (int ch = 0; ch < 2; ++ch)
            sine.setSample (ch, i, 0.25f * (float) std::sin (2.0 * pi * 1000.0 * i / 48000.0));
    for (int start = 0; start < length; start += 256)
    {
        juce::AudioBuffer<float> view (sine.getArrayOfWritePointers(), 2, start, 256);
        slot.process (view, 256);
    }
    // A sine of amplitude 0.25 has an RMS of 0.25/√2, so the ratio gives the slot's gain at 1 kHz
    // in dB.
    const double outputDb = juce::Decibels::gainToDecibels (sine.getRMSLevel (0, 24000, 24000) / (0.25 / std::sqrt (2.0)));
    EXPECT_NEAR (outputDb, gainDbAt (shown, 48000.0, 1000.0), 0.05);
    EXPECT_NEAR (outputDb, 0.0, 6.0);
}

struct FileCase
{
    const char* name;
    Format format;
    int channels;
    int bits;
    double rate;
    int length;
    // The expected values after loading. An expectedLength of 0 marks a file the slot must refuse.
    int expectedChannels;
    int expectedLength;
};

class CabinetFileCases : public ::testing::TestWithParam<FileCase> {};

TEST_P (CabinetFileCases, LoadsTheFirstTwoSecondsAndTwoChannels)
{
    const auto& c = GetParam();
    qtx::test::TemporaryFolder folder;
    const auto file = folder[c.name];
    // makeImpulse gives the sound; the format, bit depth and rate come from the case.
    ASSERT_TRUE (writeAudioFile (file, c.format, makeImpulse (c.channels, c.length), c.rate, c.bits));

    CabinetSlot slot;
    const bool loaded = slot.loadImpulseFile (file);
    // A load must succeed exactly when the case expects a non-empty buffer.
    ASSERT_EQ (loaded, c.expectedLength > 0);

    if (! loaded)
    {
        // A refused load into an empty slot leaves it with no samples and no path.
        EXPECT_EQ (slot.irBuffer.getNumSamples(), 0);
        EXPECT_TRUE (slot.getIRPath().isEmpty());
        return;
    }

    // More than two channels keep only two, as in the four-channel case. Lengths stop at two
    // seconds of the file's rate: 240000 samples at 48 kHz become 96000, 200000 at 96 kHz become
    // 192000, and 100000 at 44.1 kHz become 88200.
    EXPECT_EQ (slot.irBuffer.getNumChannels(), c.expectedChannels);
    EXPECT_EQ (slot.irBuffer.getNumSamples(), c.expectedLength);
    EXPECT_EQ (slot.irSampleRate, c.rate);
    EXPECT_EQ (slot.getIRPath(), file.getFullPathName());
    EXPECT_EQ (slot.getIRName(), file.getFileNameWithoutExtension());

    double level = 0.0;
    for (int ch = 0; ch < slot.irBuffer.getNumChannels(); ++ch)
        level += CabinetSlot::midBandLevel (slot.irBuffer.getReadPointer (ch), slot.irBuffer.getNumSamples(), c.rate);
    // Loaded files are normalised like synthesised ones: the channels' mid-band levels average 1.
    EXPECT_NEAR (level / slot.irBuffer.getNumChannels(), 1.0, 1e-4);
}

// The sixteen-sample file loads and the ten-sample one is refused, so the shortest file accepted
// lies between 11 and 16 samples.
INSTANTIATE_TEST_SUITE_P (Files, CabinetFileCases, ::testing::Values (
    FileCase { "mono16.wav", Format::wav, 1, 16, 48000.0, 4000, 1, 4000 },
    FileCase { "stereo24.wav", Format::wav, 2, 24, 44100.0, 3000, 2, 3000 },
    FileCase { "float32.wav", Format::wav, 1, 32, 96000.0, 5000, 1, 5000 },
    FileCase { "long.wav", Format::wav, 2, 16, 48000.0, 240000, 2, 96000 },
    FileCase { "four.wav", Format::wav, 4, 16, 48000.0, 1000, 2, 1000 },
    FileCase { "sixteen.wav", Format::wav, 1, 16, 48000.0, 16, 1, 16 },
    FileCase { "ten.wav", Format::wav, 1, 16, 48000.0, 10, 0, 0 },
    FileCase { "stereo24.aiff", Format::aiff, 2, 24, 44100.0, 3000, 2, 3000 },
    FileCase { "mono16.aif", Format::aiff, 1, 16, 96000.0, 200000, 1, 192000 },
    FileCase { "mono24.flac", Format::flac, 1, 24, 48000.0, 4000, 1, 4000 },
    FileCase { "stereo16.flac", Format::flac, 2, 16, 44100.0, 100000, 2, 88200 },
    FileCase { "stereo.ogg", Format::ogg, 2, 16, 48000.0, 60000, 2, 60000 }),
    [] (const auto& testCase) { return juce::File::createLegalFileName (testCase.param.name).replaceCharacter ('.', '_').toStdString(); });

/** Bytes to overwrite at an offset into the first chunk with the given name. */
struct Patch
{
    const char* chunk;
    // Measured from the first byte of the four-character chunk ID. In RIFF chunks, offset 4 is the
    // size field and offset 8 starts the chunk's body.
    size_t offset;
    std::vector<juce::uint8> bytes;
};

/** Writes a valid 16-bit mono file and then overwrites parts of it. */
void writePatchedFile (const juce::File& file, Format format, const std::vector<Patch>& patches)
{
    // Every patched file starts as 1000 samples of 16-bit mono at 48 kHz.
    ASSERT_TRUE (writeAudioFile (file, format, makeImpulse (1, 1000), 48000.0, 16));
    juce::MemoryBlock data;
    ASSERT_TRUE (file.loadFileAsData (data));
    auto* bytes = static_cast<juce::uint8*> (data.getData());

    for (const auto& patch : patches)
    {
        // Only the first four characters of the chunk name are matched, at their first place in
        // the file.
        auto* found = std::search (bytes, bytes + data.getSize(), patch.chunk, patch.chunk + 4);
        // Fails when the name is absent, since found is then the end, and also when the patch
        // would reach the last byte or go past it.
        ASSERT_LT (found + patch.offset + patch.bytes.size(), bytes + data.getSize());
        std::copy (patch.bytes.begin(), patch.bytes.end(), found + patch.offset);
    }

    ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
}

/** A WAV file with a little-endian field of one of its chunks overwritten. */
void writePatchedWav (const juce::File& file, const char* chunk, size_t offset, juce::uint32 value)
{
    // Stored least significant byte first. For example, 1000 is 0x3E8 and is written as E8 03 00
    // 00.
    writePatchedFile (file, Format::wav,
                      { { chunk, offset, { (juce::uint8) value, (juce::uint8) (value >> 8), (juce::uint8) (value >> 16), (juce::uint8) (value >> 24) } } });
}

TEST (CabinetSlot, RefusesBadFilesAndKeepsTheLoadedOne)
{
    qtx::test::TemporaryFolder folder;
    const auto good = folder["good.wav"];
    // The slot first holds a valid file in loaded-IR mode. Every refusal below must leave this
    // file in place.
    ASSERT_TRUE (writeAudioFile (good, Format::wav, makeImpulse (1, 2000), 48000.0, 24));

    CabinetSlot slot;
    slot.prepare (48000.0, 128, 2);
    slot.setUseLoadedIR (true);
    ASSERT_TRUE (slot.loadImpulseFile (good));
    const juce::AudioBuffer<float> loaded (slot.irBuffer);

    const auto empty = folder["empty.wav"];
    empty.create();
    const auto text = folder["text.wav"];
    text.replaceWithText ("RIFF but not really a wave file at all, just words");
    const auto directory = folder["folder.wav"];
    directory.createDirectory();
    const auto fifo = folder["pipe.wav"];
    // A named pipe has a file name but no audio behind it.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    auto nan = makeImpulse (1, 1000);
    // One NaN in otherwise normal 32-bit float data.
    nan.setSample (0, 500, std::numeric_limits<float>::quiet_NaN());
    const auto nanFile = folder["nan.wav"];
    ASSERT_TRUE (writeAudioFile (nanFile, Format::wav, nan, 48000.0, 32));

    const auto slowRate = folder["rate1k.wav"];
    writePatchedWav (slowRate, "fmt ", 12, 1000);    // sample rate
    const auto fastRate = folder["rate1m.wav"];
    writePatchedWav (fastRate, "fmt ", 12, 1000000);
    const auto absurdFrame = folder["frame.aiff"];
    // 65535 channels and -32 bits per sample, which the reader turns into huge unsigned counts
    writePatchedFile (absurdFrame, Format::aiff, { { "COMM", 8, { 0xff, 0xff, 0, 0, 0x03, 0xe8, 0xff, 0xe0 } } });
    const auto negativeChannels = folder["channels.wav"];
    // 32771 channels (negative as a short), 96 bits per sample with 2 bytes per frame
    writePatchedFile (negativeChannels, Format::wav,
                      { { "fmt ", 10, { 0x03, 0x80, 0x80, 0xbb, 0, 0, 0, 0x77, 0x01, 0, 0x02, 0, 0x60, 0 } } });
    const auto partByteFrame = folder["bits.aiff"];
    // two channels of one bit, a frame of no whole byte; no sound chunk to take the length from
    writePatchedFile (partByteFrame, Format::aiff, { { "COMM", 8, { 0, 2 } }, { "COMM", 14, { 0, 1 } }, { "SSND", 0, { 'X' } } });

    const auto huge = folder["huge.wav"];
    ASSERT_TRUE (good.copyFileTo (huge));
    // truncate extends the copy to 65 MiB, so the file reports a large size while holding the same
    // short audio at its start.
    ASSERT_EQ (truncate (huge.getFullPathName().toRawUTF8(), 65 * 1024 * 1024), 0);   // sparse

    for (const auto& bad : { empty, text, directory, fifo, nanFile, slowRate, fastRate, absurdFrame, negativeChannels, partByteFrame, huge,
                             folder["missing.wav"], juce::File() })
    {
        EXPECT_FALSE (slot.loadImpulseFile (bad)) << bad.getFileName();
        EXPECT_EQ (slot.getIRPath(), good.getFullPathName());
        ASSERT_EQ (slot.irBuffer.getNumSamples(), loaded.getNumSamples());
        // The kept buffer must match sample for sample, not just in length.
        EXPECT_EQ (maxDifference (slot.irBuffer.getReadPointer (0), loaded.getReadPointer (0), loaded.getNumSamples()), 0.0f);
    }
}

TEST (CabinetSlot, DeclaredLengthBeyondTheDataLoadsOnlyWhatTheFileHolds)
{
    qtx::test::TemporaryFolder folder;
    const auto file = folder["longheader.wav"];
    // The data chunk's size field claims far more data than the file holds.
    writePatchedWav (file, "data", 4, 0xfffffff0u);   // chunk size: about 2 billion samples

    CabinetSlot slot;
    ASSERT_TRUE (slot.loadImpulseFile (file));
    EXPECT_GE (slot.irBuffer.getNumSamples(), 1000);
    // Each 16-bit mono frame needs 2 bytes, so the file's size halved bounds the frames it can
    // contain.
    EXPECT_LE (slot.irBuffer.getNumSamples(), (int) file.getSize() / 2) << "16-bit frames the file can hold";
    // The first 1000 samples, the real data, must be loaded with sound in them.
    EXPECT_GT (slot.irBuffer.getMagnitude (0, 0, 1000), 0.0f);
}

TEST (CabinetSlot, ModeLoadAndClearChooseTheImpulseInEffect)
{
    qtx::test::TemporaryFolder folder;
    const auto file = folder["cab.wav"];
    const auto fileImpulse = makeImpulse (2, 3000);
    ASSERT_TRUE (writeAudioFile (file, Format::wav, fileImpulse, 44100.0, 32));

    CabinetSlot slot;
    slot.prepare (48000.0, 128, 2);
    // The simulated impulse at 48 kHz, kept to compare with after the file is cleared.
    const auto sim = slot.copyImpulseResponse();

    // A load in SIM mode is only stored.
    ASSERT_TRUE (slot.loadImpulseFile (file));
    // The simulated 4080-sample impulse stays in effect until the mode changes.
    EXPECT_EQ (slot.copyImpulseResponse().getNumSamples(), 4080);
    EXPECT_FALSE (slot.isLoadedIRInEffect());

    slot.setUseLoadedIR (true);
    // Switching the mode puts the stored file in effect. It is shown as it was loaded: two
    // channels, 3000 samples, at the file's 44.1 kHz.
    auto shown = slot.copyImpulseResponse();
    EXPECT_EQ (shown.getNumChannels(), 2);
    EXPECT_EQ (shown.getNumSamples(), 3000);
    EXPECT_EQ (slot.displaySampleRate, 44100.0);

    // The file plays at its own gain: its 1 kHz response, whatever the rate conversion.
    settle (slot);
    const auto response = impulseResponseOf (slot, 4096);
    // The slot runs at 48 kHz, so the file is resampled. Its 1 kHz gain must still come through
    // within 0.5 dB.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_NEAR (gainDbAt (response, 48000.0, 1000.0, ch), gainDbAt (shown, 44100.0, 1000.0, ch), 0.5);

    // Clearing in IR mode falls back to the simulated cabinet at once; the mode stays.
    slot.clearImpulse();
    EXPECT_TRUE (slot.useLoadedIR);
    EXPECT_TRUE (slot.getIRPath().isEmpty());
    shown = slot.copyImpulseResponse();
    ASSERT_EQ (shown.getNumSamples(), 4080);
    EXPECT_EQ (slot.displaySampleRate, 48000.0);
    // The fallback is the same simulated impulse as before, exactly.
    EXPECT_EQ (maxDifference (shown.getReadPointer (0), sim.getReadPointer (0), 4080), 0.0f);

    settle (slot);
    const auto simResponse = impulseResponseOf (slot, 4096);
    // Channel 1 plays the simulated impulse as well, not only channel 0.
    EXPECT_LT (maxDifference (simResponse.getReadPointer (1), sim.getReadPointer (0), 4080), 1e-5f);
}

TEST (CabinetSlot, MonoSlotSumsAStereoFileAtHalfGain)
{
    qtx::test::TemporaryFolder folder;
    const auto file = folder["stereo.wav"];
    ASSERT_TRUE (writeAudioFile (file, Format::wav, makeImpulse (2, 1000), 48000.0, 32));

    CabinetSlot slot;
    // Preparing with one channel makes the slot mono.
    slot.prepare (48000.0, 64, 1);
    slot.setUseLoadedIR (true);
    ASSERT_TRUE (slot.loadImpulseFile (file));

    const auto shown = slot.copyImpulseResponse();
    ASSERT_EQ (shown.getNumChannels(), 1);
    for (int i : { 0, 10, 500 })
        EXPECT_FLOAT_EQ (shown.getSample (0, i), 0.5f * (slot.irBuffer.getSample (0, i) + slot.irBuffer.getSample (1, i)));
}

TEST (CabinetSlot, FilesAtOtherRatesKeepTheirMidBandLevel)
{
    qtx::test::TemporaryFolder folder;

    for (double fileRate : { 44100.0, 96000.0, 192000.0 })
    {
        // Every rate reuses one name; writeAudioFile deletes the previous file first.
        const auto file = folder["rate.wav"];
        // The default settings, synthesised at the file's rate, give a normalised cabinet to
        // write.
        const auto cabinet = CabinetSlot::synthesizeImpulse ({}, fileRate);
        ASSERT_TRUE (writeAudioFile (file, Format::wav, cabinet, fileRate, 32));

        CabinetSlot slot;
        slot.prepare (48000.0, 256, 2);
        slot.setUseLoadedIR (true);
        ASSERT_TRUE (slot.loadImpulseFile (file));
        settle (slot);

        // Normalised to unit gain between 200 Hz and 4 kHz at the file's rate: a 1 kHz tone at 48 kHz
        // comes out near that level, not scaled by the rate ratio.
        const auto response = impulseResponseOf (slot, 8192);
        EXPECT_NEAR (gainDbAt (response, 48000.0, 1000.0), gainDbAt (slot.irBuffer, fileRate, 1000.0), 0.3) << fileRate;
    }
}

TEST (CabinetSlot, NewImpulseTakesOverWithinTheCrossfadeWithoutAJump)
{
    CabinetSlot slot;
    slot.prepare (48000.0, 64, 2);

    const int length = 48000;
    juce::AudioBuffer<float> tone (2, length);
    for (int i = 0; i < length; ++i)
        for (int ch = 0; ch < 2; ++ch)
            tone.setSample (ch, i, 0.25f * (float) std::sin (2.0 * pi * 220.0 * i / 48000.0));
    const auto dry = tone;

    // The swap comes after 188 blocks of 64, at sample 12032, about a quarter second in.
    const int swapAt = 64 * 188;
    for (int start = 0; start < length; start += 64)
    {
        if (start == swapAt)
        {
            // Changing the settings alone does nothing; rebuild makes the slot build the new
            // impulse and fade to it.
            slot.simSettings = { 4, 2, 3, 0.0f, 1.0f };
            slot.rebuild();
        }
        juce::AudioBuffer<float> view (tone.getArrayOfWritePointers(), 2, start, 64);
        slot.process (view, 64);
    }

    // Steady after 50 ms: the new impulse alone, heard from the swap on.
    qtx::PartitionedConvolution newest (CabinetSlot::synthesizeImpulse (slot.simSettings, 48000.0));
    std::vector<float> expected ((size_t) length, 0.0f);
    newest.process (dry.getReadPointer (0, swapAt), expected.data() + swapAt, nullptr, length - swapAt);
    // 2400 samples is 50 ms at 48 kHz. From there on the slot must match the new impulse alone.
    const int settled = swapAt + 2400;
    EXPECT_LT (maxDifference (tone.getReadPointer (0, settled), expected.data() + settled, length - settled), 1e-5f);

    // No step anywhere: sample-to-sample changes stay those of a 220 Hz tone of this level.
    float largestStep = 0.0f;
    for (int i = 1; i < length; ++i)
        largestStep = std::max (largestStep, std::abs (tone.getSample (0, i) - tone.getSample (0, i - 1)));
    EXPECT_LT (largestStep, 0.05f);
}

TEST (CabinetSlot, RebuildsWhileTheAudioThreadPlaysKeepTheNewest)
{
    qtx::test::TemporaryFolder folder;
    const auto file = folder["ir.wav"];
    ASSERT_TRUE (writeAudioFile (file, Format::wav, makeImpulse (2, 20000), 96000.0, 24));

    CabinetSlot slot;
    slot.prepare (48000.0, 64, 2);

    std::atomic<bool> running { true };
    std::atomic<bool> finite { true };
    // The audio thread runs 64-sample blocks of noise until running is cleared. It records any
    // non-finite output sample in finite.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        std::mt19937 random (1);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        while (running.load())
        {
            for (int i = 0; i < 64; ++i)
                buffer.setSample (0, i, noise (random)), buffer.setSample (1, i, buffer.getSample (0, i));
            slot.process (buffer, 64);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 64; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        finite = false;
        }
    });

    // 60 rounds cycle the speaker and mic position. Rounds where round % 7 is 3 load the file and
    // switch to it; rounds where it is 5 clear it. A short sleep every fourth round lets the audio
    // thread run between rebuilds.
    for (int round = 0; round < 60; ++round)
    {
        slot.simSettings.micPos = (float) (round % 10) * 0.1f;
        slot.simSettings.speaker = round % 6;
        if (round % 7 == 3)
        {
            slot.loadImpulseFile (file);
            slot.setUseLoadedIR (true);
        }
        else if (round % 7 == 5)
        {
            slot.clearImpulse();
        }
        slot.rebuild();
        if (round % 4 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
    }

    // Clearing makes the last settings the ones in effect, whatever the final round left.
    slot.clearImpulse();
    slot.simSettings = { 3, 1, 4, 0.9f, 0.7f };
    slot.rebuild();
    // Waits until the slot reports no impulse pending. The 300 ms sleep then gives the crossfade
    // time to finish while audio still runs.
    while (slot.isImpulsePending())
        std::this_thread::yield();
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    running = false;
    audio.join();
    EXPECT_TRUE (finite.load());

    // After the thread is joined, the slot's response must equal a fresh synthesis of the final
    // settings.
    slot.reset();
    const auto newest = CabinetSlot::synthesizeImpulse (slot.simSettings, 48000.0);
    const auto response = impulseResponseOf (slot, 4096);
    EXPECT_LT (maxDifference (response.getReadPointer (0), newest.getReadPointer (0), 4080), 1e-5f);
}

} // namespace
