/*
 * Times four processing blocks (noise gate, compressor, doubler, graphic EQ) at 48 kHz on
 * 256-sample blocks. runBlocks walks a one-second synthetic signal, copies each block into a left
 * buffer and mirrors it into right, then hands both to the block under test. The gate and
 * compressor only process the left buffer. Throughput is reported as samples per channel.
 */
#include "dsp/Compressor.h"
#include "dsp/Doubler.h"
#include "dsp/GraphicEq.h"
#include "dsp/NoiseGate.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

/** A decaying 110 Hz tone that keeps the gate and compressor moving between open and closed. */
std::vector<float> testSignal()
{
    // 48000 samples is one second at sampleRate.
    std::vector<float> samples (48000);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const double t = (double) i / sampleRate;
        // The envelope restarts every 0.5 s, so there are two plucks a second; at t = 0.49 the
        // level has fallen to 0.5·e^-1.96 ≈ 0.07 before jumping back to 0.5.
        samples[i] = (float) (0.5 * std::exp (-4.0 * std::fmod (t, 0.5)) * std::sin (2.0 * 3.14159265 * 110.0 * t));
    }
    return samples;
}

/** Runs process over the signal block by block; reports samples per second. */
template <typename ProcessBlock>
void runBlocks (benchmark::State& state, ProcessBlock&& processBlock)
{
    const auto signal = testSignal();
    std::vector<float> left (blockSize), right (blockSize);
    size_t pos = 0;

    for (auto _ : state)
    {
        std::copy (signal.begin() + (long) pos, signal.begin() + (long) pos + blockSize, left.begin());
        std::copy (left.begin(), left.end(), right.begin());
        // Wrapping modulo size - blockSize (47744) keeps every copy inside the signal; for
        // example, 47616 + 256 wraps to 128, so later blocks no longer start on multiples of 256.
        pos = (pos + blockSize) % (signal.size() - blockSize);
        processBlock (left.data(), right.data());
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    // Counts one channel's samples even for the stereo blocks.
    state.SetItemsProcessed (state.iterations() * blockSize);
}

void noiseGate (benchmark::State& state)
{
    qtx::NoiseGate gate;
    gate.prepare (sampleRate);
    gate.setThreshold (-30.0f);
    runBlocks (state, [&] (float* left, float*) { gate.process (left, blockSize); });
}

void compressor (benchmark::State& state)
{
    qtx::Compressor compressor;
    compressor.prepare (sampleRate);
    compressor.setParameters (true, 0.7f);
    runBlocks (state, [&] (float* left, float*) { compressor.process (left, blockSize); });
}

void doubler (benchmark::State& state)
{
    qtx::Doubler doubler;
    doubler.prepare (sampleRate);
    doubler.setParameters (true, 0.7f);
    runBlocks (state, [&] (float* left, float* right) { doubler.process (left, right, blockSize); });
}

/** Stereo EQ, with every other block moving a band so the control-rate redesign is included. */
void graphicEq (benchmark::State& state)
{
    qtx::GraphicEq eq;
    eq.prepare (sampleRate, blockSize);
    // Twelve gains, one per numGains slot.
    float gains[qtx::GraphicEq::numGains] = { 3, -2, 4, -6, 1, 5, -3, 2, -4, 6, 3, -2 };
    bool moving = false;

    runBlocks (state, [&] (float* left, float* right)
    {
        moving = ! moving;
        // Only the sixth gain changes, flipping sign on every call; the other eleven stay fixed.
        gains[5] = moving ? 5.0f : -5.0f;
        eq.setParameters (true, gains);
        eq.process (left, right, blockSize);
    });
}
} // namespace

BENCHMARK (noiseGate);
BENCHMARK (compressor);
BENCHMARK (doubler);
BENCHMARK (graphicEq);
