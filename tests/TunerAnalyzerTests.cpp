/*
 * Tests the pitch reading of qtx::TunerAnalyzer on synthetic tones. makeTone builds a sine or a
 * plucked string, and listen feeds it as the audio thread would: pushSamples in 480-sample slices,
 * with update called after each 33 ms of input and the last reading returned. exactNote computes
 * the expected MIDI note, cents and name for comparison. Other tests cover detectPitch under
 * noise, makeReading, holding a reading through silence, non-finite input, clear, prepare and a
 * backlog.
 */
#include "dsp/TunerAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
using qtx::TunerAnalyzer;

constexpr double pi = 3.14159265358979323846;
constexpr int sliceSize = 480;

enum class Tone
{
    sine,
    pluck
};

/** A pure sine, or a plucked string: sixteen harmonics falling as 1/h, each decaying faster the
    higher it is, after a short attack. */
std::vector<float> makeTone (Tone tone, double hz, double sampleRate, double seconds)
{
    std::vector<float> samples ((size_t) (seconds * sampleRate));

    for (size_t i = 0; i < samples.size(); ++i)
    {
        const double t = (double) i / sampleRate;

        if (tone == Tone::sine)
        {
            samples[i] = (float) (0.3 * std::sin (2.0 * pi * hz * t));
            continue;
        }

        double x = 0.0;
        // Harmonics stop at 16, or earlier at 0.45 of the sample rate. For 1318.5 Hz at 44100 Hz
        // that is 15, since 16 × 1318.5 = 21096 passes 19845. Each harmonic decays at 1.5 + 0.8·h
        // per second.
        for (int h = 1; h <= 16 && h * hz < 0.45 * sampleRate; ++h)
            x += std::exp (-t * (1.5 + 0.8 * h)) / h * std::sin (2.0 * pi * hz * h * t + 0.7 * h);

        // The amplitude ramps linearly from zero over the first 2 ms to make the attack.
        samples[i] = (float) (0.4 * x * std::min (1.0, t / 0.002));
    }

    return samples;
}

void pushInSlices (TunerAnalyzer& tuner, const std::vector<float>& samples)
{
    for (size_t pos = 0; pos < samples.size(); pos += sliceSize)
        tuner.pushSamples (samples.data() + pos, (int) std::min ((size_t) sliceSize, samples.size() - pos));
}

/** Feeds a signal as the audio thread would while the message thread updates every 33 ms. */
qtx::TunerReading listen (TunerAnalyzer& tuner, const std::vector<float>& samples, double sampleRate)
{
    // At 48 kHz a tick is 1584 samples, pushed as slices of 480, 480, 480 and 144; the last tick
    // may be shorter.
    const size_t perTick = (size_t) (0.033 * sampleRate);
    qtx::TunerReading reading;

    for (size_t pos = 0; pos < samples.size(); pos += perTick)
    {
        const auto end = std::min (samples.size(), pos + perTick);
        pushInSlices (tuner, std::vector<float> (samples.begin() + (long) pos, samples.begin() + (long) end));
        reading = tuner.update();
    }

    return reading;
}

struct Expected
{
    int note;
    double cents;
    juce::String name;
};

Expected exactNote (double hz)
{
    static const char* names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // For 1000 Hz, 12·log2(1000/440) + 69 ≈ 83.21, which gives note 83 and 21.3 cents. The name is
    // B5, from 83 % 12 = 11 and 83 / 12 − 1 = 5.
    const double midi = 12.0 * std::log2 (hz / 440.0) + 69.0;
    const int note = (int) std::lround (midi);
    return { note, (midi - note) * 100.0, juce::String (names[note % 12]) + juce::String (note / 12 - 1) };
}

TEST (TunerAnalyzer, ReadsEveryStringAndFretWithinHalfACent)
{
    // Tones run from 41.2 to 1318.5 Hz, and each is checked at three sample rates, as a sine and
    // as a pluck, for 60 readings in all.
    const double tones[] = { 41.2, 61.74, 82.41, 110.0, 196.0, 329.63, 440.0, 659.26, 1000.0, 1318.5 };

    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        for (Tone tone : { Tone::sine, Tone::pluck })
        {
            for (double hz : tones)
            {
                SCOPED_TRACE (juce::String (hz) + " Hz " + (tone == Tone::sine ? "sine" : "pluck") + " at "
                              + juce::String (sampleRate) + " Hz");
                TunerAnalyzer tuner;
                tuner.prepare (sampleRate);
                const auto reading = listen (tuner, makeTone (tone, hz, sampleRate, 0.6), sampleRate);
                const auto expected = exactNote (hz);

                ASSERT_TRUE (reading.valid);
                EXPECT_EQ (reading.note, expected.note);
                EXPECT_EQ (reading.name, expected.name);
                EXPECT_NEAR (reading.cents, expected.cents, 0.5);
            }
        }
    }
}

TEST (TunerAnalyzer, KnownNotes)
{
    TunerAnalyzer tuner;
    tuner.prepare (48000.0);

    auto reading = listen (tuner, makeTone (Tone::sine, 440.0, 48000.0, 0.5), 48000.0);
    EXPECT_EQ (reading.name, "A4");
    EXPECT_EQ (reading.note, 69);
    EXPECT_NEAR (reading.frequency, 440.0f, 0.1f);

    reading = listen (tuner, makeTone (Tone::sine, 1000.0, 48000.0, 0.5), 48000.0);
    EXPECT_EQ (reading.name, "B5");
    EXPECT_EQ (reading.note, 83);
    EXPECT_NEAR (reading.cents, 21.3f, 0.5f);

    // makeReading rejects 0 Hz and must name 27.5 Hz A0.
    EXPECT_FALSE (TunerAnalyzer::makeReading (0.0f).valid);
    EXPECT_EQ (TunerAnalyzer::makeReading (27.5f).name, "A0");
}

TEST (TunerAnalyzer, NoisyToneReadsWithinAFewCentsOfItsPitch)
{
    // Tones under loud noise at the analysis rate. In each, the chosen lag is within a sample of
    // the period but the difference around it is nearly straight, so an unbounded fit moves the
    // lag three to seven samples away (50 to 65 cents off).
    struct Case
    {
        double hz, noise;
        uint32_t seed;
    };
    const Case cases[] { { 62.647, 0.3, 8 }, { 86.136, 0.3, 18 }, { 129.528, 0.4, 12 } };
    constexpr double rate = 12000.0;

    for (const auto& c : cases)
    {
        std::vector<float> x (TunerAnalyzer::windowSize);
        // A linear congruential generator seeded per case gives repeatable noise. The top 24 bits
        // of the state divided by 2^23, minus one, fall in [-1, 1).
        uint32_t state = c.seed;
        for (size_t i = 0; i < x.size(); ++i)
        {
            state = state * 1664525u + 1013904223u;
            const double noise = (double) (state >> 8) / 8388608.0 - 1.0;
            x[i] = (float) (0.1 * (std::sin (2.0 * pi * c.hz * (double) i / rate) + c.noise * noise));
        }

        // detectPitch is called directly on one window at 12 kHz, and its result must be within 15
        // cents of the tone.
        const float hz = TunerAnalyzer::detectPitch (x.data(), (int) x.size(), rate);
        EXPECT_NEAR (1200.0 * std::log2 (hz / c.hz), 0.0, 15.0) << c.hz << " Hz";
    }
}

TEST (TunerAnalyzer, ReadingSurvivesSixSilentUpdatesAndIsGoneOnTheSeventh)
{
    TunerAnalyzer tuner;
    tuner.prepare (48000.0);
    ASSERT_TRUE (listen (tuner, makeTone (Tone::sine, 110.0, 48000.0, 0.5), 48000.0).valid);

    // Half a second of zeros is pushed before any update. The last reading is held for six updates
    // and dropped on the seventh.
    pushInSlices (tuner, std::vector<float> (24000, 0.0f));
    for (int update = 1; update <= 6; ++update)
        EXPECT_TRUE (tuner.update().valid) << update;
    EXPECT_FALSE (tuner.update().valid);
}

TEST (TunerAnalyzer, NonFiniteSamplesCountAsSilence)
{
    TunerAnalyzer tuner;
    tuner.prepare (48000.0);
    auto samples = makeTone (Tone::sine, 196.0, 48000.0, 0.5);
    // Every 997th sample is replaced, alternately with NaN and infinity, and the G3 reading must
    // still come through with finite cents.
    for (size_t i = 0; i < samples.size(); i += 997)
        samples[i] = (i / 997) % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();

    const auto reading = listen (tuner, samples, 48000.0);
    ASSERT_TRUE (reading.valid);
    EXPECT_EQ (reading.name, "G3");
    EXPECT_TRUE (std::isfinite (reading.cents));
}

TEST (TunerAnalyzer, ClearForgetsWhatWasPlayedWhileTheTunerWasOff)
{
    TunerAnalyzer tuner;
    tuner.prepare (48000.0);
    ASSERT_TRUE (listen (tuner, makeTone (Tone::sine, 440.0, 48000.0, 0.5), 48000.0).valid);

    pushInSlices (tuner, makeTone (Tone::pluck, 82.41, 48000.0, 0.5)); // queued while "off"
    // After clear, the next update is invalid even though an A4 reading was valid just before.
    tuner.clear();
    EXPECT_FALSE (tuner.update().valid);

    // A new sample rate does the same.
    ASSERT_TRUE (listen (tuner, makeTone (Tone::sine, 440.0, 48000.0, 0.5), 48000.0).valid);
    pushInSlices (tuner, makeTone (Tone::sine, 440.0, 48000.0, 0.1));
    // Calling prepare with a new rate likewise drops the queued A4 samples.
    tuner.prepare (44100.0);
    EXPECT_FALSE (tuner.update().valid);
}

TEST (TunerAnalyzer, ABacklogKeepsOnlyTheNewestSignal)
{
    TunerAnalyzer tuner;
    tuner.prepare (48000.0);
    ASSERT_EQ (listen (tuner, makeTone (Tone::sine, 440.0, 48000.0, 0.5), 48000.0).name, "A4");

    // 5000 decimated samples at once: the 4096-sample window is entirely replaced.
    pushInSlices (tuner, makeTone (Tone::sine, 110.0, 48000.0, 5000 * 4 / 48000.0));
    // The 5000 × 4 input samples last about 0.42 s at 48 kHz, and one update must already name A2
    // with no trace of the earlier A4.
    EXPECT_EQ (tuner.update().name, "A2");
}

} // namespace
