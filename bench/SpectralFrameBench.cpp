#include "dsp/SpectralFrame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <vector>

namespace
{
/** A left and right frame as SMEAR runs them, one block per iteration: the right frame transforms
    half a hop after the left, so a block holds at most one transform. The mean of those blocks is
    transformBlockUs, the slowest block of the run maxBlockUs (which also catches the machine's
    own hiccups). */
void spectralFramePair (benchmark::State& state)
{
    const double sampleRate = (double) state.range (0);
    const int blockSize = (int) state.range (1);

    qtx::SpectralFrame frames[2];
    for (auto& frame : frames)
    {
        frame.prepare (sampleRate);
        frame.smoothing = 0.95f;
        frame.phaseRandom = 0.6f;
    }
    frames[1].reset (qtx::SpectralFrame::hopSize / 2);

    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    double phase = 0.0;
    juce::ScopedNoDenormals noDenormals;
    double maxSeconds = 0.0;
    double transformSeconds = 0.0;
    int64_t transformBlocks = 0;
    const int64_t blocksPerTransform = qtx::SpectralFrame::hopSize / 2 / blockSize;
    int64_t block = 0;

    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            left[(size_t) i] = 0.3f * (float) std::sin (phase);
            right[(size_t) i] = 0.3f * (float) std::sin (1.01 * phase);
            phase += 2.0 * 3.14159265358979 * 220.0 / sampleRate;
        }

        const auto start = std::chrono::steady_clock::now();

        for (int i = 0; i < blockSize; ++i)
        {
            left[(size_t) i] = frames[0].processSample (left[(size_t) i]);
            right[(size_t) i] = frames[1].processSample (right[(size_t) i]);
        }

        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime (elapsed.count());
        maxSeconds = std::max (maxSeconds, elapsed.count());

        if (++block % blocksPerTransform == 0)
        {
            transformSeconds += elapsed.count();
            ++transformBlocks;
        }

        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["maxBlockUs"] = maxSeconds * 1.0e6;
    state.counters["transformBlockUs"] = transformSeconds / (double) std::max<int64_t> (transformBlocks, 1) * 1.0e6;
    state.counters["blockBudgetUs"] = blockSize / sampleRate * 1.0e6;
}
} // namespace

BENCHMARK (spectralFramePair)
    ->ArgsProduct ({ { 48000, 96000 }, { 32, 64 } })
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
