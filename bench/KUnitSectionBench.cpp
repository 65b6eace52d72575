#include "dsp/KUnitSection.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
using qtx::KUnitSection;

constexpr int allModules = -1;

/** Settings that make each module work hard: mid-high amounts, SINGULARITY below its freeze. */
qtx::KUnitModuleSettings busySettings (int module)
{
    switch (module)
    {
        case KUnitSection::octaveModule:       return { true, 0.6f, 0.0f };
        case KUnitSection::timeModule:         return { true, 0.6f, 420.0f };
        case KUnitSection::singularityModule:  return { true, 0.8f, 70.0f };
        default:                               return { true, 0.6f, 60.0f };
    }
}

/** A stereo unit with the chosen modules on (one module, a range, or all twenty), already run
    for a second so that its buffers hold audio. FEEDBACK and MUTATE bring TIME along. */
struct BusyUnit
{
    qtx::KUnitSection section;
    qtx::KUnitSettings settings;
    int blockSize;
    std::vector<float> left, right;
    double phase = 0.0, sampleRate;

    BusyUnit (double rate, int block, int firstModule, int endModule)
        : blockSize (block), left ((size_t) block), right ((size_t) block), sampleRate (rate)
    {
        section.prepare (sampleRate, blockSize);

        for (int module = firstModule; module < endModule; ++module)
        {
            settings.modules[(size_t) module] = busySettings (module);
            if (module == KUnitSection::feedbackModule || module == KUnitSection::mutateModule)
                settings.modules[KUnitSection::timeModule] = busySettings (KUnitSection::timeModule);
        }

        for (int i = 0; i < (int) sampleRate / blockSize; ++i)
            processBlock();
    }

    void processBlock()
    {
        for (int i = 0; i < blockSize; ++i)
        {
            left[(size_t) i] = right[(size_t) i] = 0.3f * (float) std::sin (phase);
            phase += 2.0 * 3.14159265358979323846 * 110.0 / sampleRate;
        }
        section.setParameters (settings);
        benchmark::DoNotOptimize (section.process (left.data(), right.data(), blockSize));
    }
};

/** Runs blocks with manual timing: the mean per block, plus the slowest block (the smear
    frames' transforms land in a few blocks only) against the block's real-time budget. */
void runTimed (benchmark::State& state, BusyUnit& unit)
{
    double slowest = 0.0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        unit.processBlock();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime (elapsed.count());
        slowest = std::max (slowest, elapsed.count());
    }

    state.SetItemsProcessed (state.iterations() * unit.blockSize); // items/s = samples per second
    state.counters["maxBlockUs"] = slowest * 1.0e6;
    state.counters["blockBudgetUs"] = 1.0e6 * unit.blockSize / unit.sampleRate;
}

/** Args: sample rate, block size, module index (or allModules). */
void kUnitModule (benchmark::State& state)
{
    const int module = (int) state.range (2);
    juce::ScopedNoDenormals noDenormals;
    BusyUnit unit ((double) state.range (0), (int) state.range (1),
                   module == allModules ? 0 : module, module == allModules ? KUnitSection::numModules : module + 1);
    state.SetLabel (module == allModules ? "all twenty" : "module " + std::to_string (module));
    runTimed (state, unit);
}

void kUnitAllHarmonicsAndTimeModules (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    BusyUnit unit ((double) state.range (0), 64, 0, KUnitSection::filterModule);
    runTimed (state, unit);
}

/** What the processor pays on the first block after a bypass or a non-finite slice: the reset
    (every module on, so everything is cleared) and the first block, which must stay well under
    the block period. */
void kUnitResetAndFirstBlock (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    BusyUnit unit ((double) state.range (0), 64, 0, KUnitSection::numModules);
    for (auto _ : state)
    {
        unit.section.reset();
        unit.processBlock();
    }

    state.counters["blockPeriodUs"] = 1.0e6 * unit.blockSize / unit.sampleRate;
}

void everyModuleArgs (benchmark::internal::Benchmark* b)
{
    for (const int rate : { 48000, 96000 })
        for (const int block : { 32, 64 })
        {
            b->Args ({ rate, block, allModules });
            for (int module = 0; module < KUnitSection::numModules; ++module)
                b->Args ({ rate, block, module });
        }
}
} // namespace

BENCHMARK (kUnitModule)->Apply (everyModuleArgs)->UseManualTime()->MinTime (0.2)->Unit (benchmark::kMicrosecond);
BENCHMARK (kUnitAllHarmonicsAndTimeModules)->Arg (48000)->Arg (96000)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (kUnitResetAndFirstBlock)->Arg (48000)->Arg (96000)->Arg (192000)->Unit (benchmark::kMicrosecond);
