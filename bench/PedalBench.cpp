/*
 * Measures the per-sample cost of the SYNTH and CITY pedals at 48 and 96 kHz. Each benchmark
 * builds a two-second chord once, prepares and resets its pedal, then copies successive 256-sample
 * slices into a scratch block that the pedal processes in place. When a whole block no longer
 * fits, the read position wraps to the start. Items processed are counted in samples, so the
 * reported rate is samples per second.
 */
#include "dsp/CityPedal.h"
#include "dsp/SynthPedal.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int blockSize = 256;

/** A strummed six-string chord (E major, open position), rich in harmonics, looped by the benchmarks. */
std::vector<float> chord (double sampleRate)
{
    const double notes[] = { 82.41, 123.47, 164.81, 207.65, 246.94, 329.63 };
    // Two seconds of input: at 48 kHz that is 96000 samples, exactly 375 blocks of 256, so the
    // wrap never skips a tail.
    std::vector<float> x ((size_t) (2.0 * sampleRate));

    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = (double) i / sampleRate;
        double s = 0.0;
        for (const double f : notes)
            for (int k = 1; k <= 6; ++k)
                s += std::sin (2.0 * pi * k * f * t) / k;
        // The sum is bounded by 6 × (1 + 1/2 + … + 1/6) ≈ 14.7, so 0.08 keeps the peak near 1.18
        // at most, decaying with a 3-second time constant.
        x[i] = (float) (0.08 * std::exp (-t / 3.0) * s);
    }

    return x;
}

/** Keeps all six voices sounding the chord's notes, whatever the tracker makes of the mix. */
void holdSixVoices (qtx::SynthPedal& synth)
{
    const double notes[] = { 82.41, 123.47, 164.81, 207.65, 246.94, 329.63 };
    // Runs before every block, clearing misses and release so the previous block's tracking cannot
    // drop or fade a voice.
    for (size_t k = 0; k < synth.voices.size(); ++k)
    {
        auto& voice = synth.voices[k];
        voice.active = voice.tracked = true;
        voice.releasing = false;
        voice.misses = 0;
        voice.level = 0.5f;
        voice.frequency = notes[k];
        voice.band = synth.bandForFrequency (notes[k]);
    }
}

/** Per-sample cost of SYNTH with six SUPERSAW voices on a six-note chord, HUMAN mode, BRAAM up. */
void synthPedal (benchmark::State& state)
{
    const double sampleRate = (double) state.range (0);
    const auto input = chord (sampleRate);
    std::vector<float> block (blockSize);

    qtx::SynthPedal synth;
    synth.prepare (sampleRate);
    qtx::SynthSettings settings;
    settings.on = true;
    settings.wave = 5;
    settings.mode = 0;
    settings.braam = 0.8f;
    settings.mix = 0.7f;
    synth.setParameters (settings);
    synth.reset();

    // Flushes denormals so decaying tails don't distort the timing.
    juce::ScopedNoDenormals noDenormals;
    size_t pos = 0;
    double voiceSum = 0.0;
    for (auto _ : state)
    {
        if (pos + blockSize > input.size())
            pos = 0;

        std::copy (input.begin() + (long) pos, input.begin() + (long) pos + blockSize, block.begin());
        holdSixVoices (synth);
        synth.process (block.data(), blockSize);
        benchmark::DoNotOptimize (block.data());
        pos += blockSize;

        float held[qtx::SynthPedal::numVoices];
        // The return value, averaged over iterations, becomes the "voices" counter, showing how
        // many voices actually sounded.
        voiceSum += synth.activeVoiceFrequencies (held);
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["voices"] = voiceSum / (double) state.iterations();
}

/** Per-sample cost of CITY with sweep, hum and memory up; range(1) picks NIGHT (0) or RAIN (1). */
void cityPedal (benchmark::State& state)
{
    const double sampleRate = (double) state.range (0);
    const auto input = chord (sampleRate);
    std::vector<float> block (blockSize);

    qtx::CityPedal city;
    city.prepare (sampleRate);
    qtx::CitySettings settings;
    settings.on = true;
    settings.rain = state.range (1) != 0;
    city.setParameters (settings);
    city.reset();

    juce::ScopedNoDenormals noDenormals;
    size_t pos = 0;
    for (auto _ : state)
    {
        if (pos + blockSize > input.size())
            pos = 0;

        std::copy (input.begin() + (long) pos, input.begin() + (long) pos + blockSize, block.begin());
        city.process (block.data(), blockSize);
        benchmark::DoNotOptimize (block.data());
        pos += blockSize;
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}
} // namespace

BENCHMARK (synthPedal)->Arg (48000)->Arg (96000)->Unit (benchmark::kMicrosecond);
// The second argument selects NIGHT (0) or RAIN (1) at each sample rate.
BENCHMARK (cityPedal)->Args ({ 48000, 0 })->Args ({ 48000, 1 })->Args ({ 96000, 0 })->Args ({ 96000, 1 })->Unit (benchmark::kMicrosecond);
