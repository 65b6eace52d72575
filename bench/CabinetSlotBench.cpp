#include "dsp/CabinetSlot.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

namespace
{
constexpr double sampleRate = 48000.0;

juce::AudioBuffer<float> decayingNoise (int channels, int length)
{
    juce::AudioBuffer<float> buffer (channels, length);
    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i, noise (random) * std::exp (-(float) i / 20000.0f));
    return buffer;
}

void runSlot (benchmark::State& state, qtx::CabinetSlot& slot, int blockSize)
{
    auto buffer = decayingNoise (2, blockSize);
    double worst = 0.0;

    // A second of audio first, so the worst block is not the one that warms the caches.
    for (int played = 0; played < (int) sampleRate; played += blockSize)
    {
        slot.process (buffer, blockSize);
        buffer.applyGain (0.5f);
    }

    for (auto _ : state)
    {
        juce::ScopedNoDenormals noDenormals;
        const auto start = std::chrono::steady_clock::now();
        slot.process (buffer, blockSize);
        worst = std::max (worst, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        buffer.applyGain (0.5f);   // keeps the level steady
    }

    state.counters["worst_us"] = worst * 1.0e6;

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                     benchmark::Counter::kIsRate);
}

/** The simulated cabinet (85 ms impulse), stereo, per block. */
void simulatedCabinet (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    qtx::CabinetSlot slot;
    slot.prepare (sampleRate, blockSize, 2);
    runSlot (state, slot, blockSize);
}

/** A 2-second stereo impulse file, the longest the slot takes, per slice. */
void twoSecondImpulse (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    qtx::CabinetSlot slot;
    slot.irBuffer = decayingNoise (2, (int) (2.0 * sampleRate));
    slot.irSampleRate = sampleRate;
    slot.useLoadedIR = true;
    slot.prepare (sampleRate, blockSize, 2);
    runSlot (state, slot, blockSize);
}

/** One impulse synthesis, as a mic drag or model change costs the message thread. */
void impulseSynthesis (benchmark::State& state)
{
    qtx::CabSimSettings settings;
    for (auto _ : state)
    {
        settings.micPos = settings.micPos > 0.5f ? 0.2f : 0.8f;
        auto impulse = qtx::CabinetSlot::synthesizeImpulse (settings, (double) state.range (0));
        benchmark::DoNotOptimize (impulse.getReadPointer (0));
    }
}

/** Normalising a 2-second stereo file at 48 kHz, the bulk of a file load. */
void normaliseTwoSecondFile (benchmark::State& state)
{
    const auto impulse = decayingNoise (2, (int) (2.0 * sampleRate));
    for (auto _ : state)
    {
        auto copy = impulse;
        qtx::CabinetSlot::normaliseImpulse (copy, sampleRate);
        benchmark::DoNotOptimize (copy.getReadPointer (0));
    }
}
} // namespace

BENCHMARK (simulatedCabinet)->Arg (256)->Unit (benchmark::kMicrosecond);
BENCHMARK (twoSecondImpulse)->Arg (32)->Arg (64)->Arg (256)->Unit (benchmark::kMicrosecond);
BENCHMARK (impulseSynthesis)->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond);
BENCHMARK (normaliseTwoSecondFile)->Unit (benchmark::kMillisecond);
