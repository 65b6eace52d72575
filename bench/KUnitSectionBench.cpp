#include "dsp/KUnitSection.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int blockSize = 64;

/** A stereo unit with every harmonics and time module on, already run for a second so that
    its buffers hold audio. */
struct BusyUnit
{
    qtx::KUnitSection section;
    qtx::KUnitSettings settings;
    std::vector<float> left = std::vector<float> (blockSize), right = std::vector<float> (blockSize);
    double phase = 0.0, sampleRate;

    explicit BusyUnit (double rate) : sampleRate (rate)
    {
        section.prepare (sampleRate, blockSize);
        for (int module = 0; module <= qtx::KUnitSection::mutateModule; ++module)
            settings.modules[(size_t) module] = { true, 0.6f, module == qtx::KUnitSection::timeModule ? 420.0f : 60.0f };
        settings.modules[qtx::KUnitSection::octaveModule].amount = 0.0f;
        section.setParameters (settings);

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

void kUnitAllHarmonicsAndTimeModules (benchmark::State& state)
{
    BusyUnit unit ((double) state.range (0));
    for (auto _ : state)
        unit.processBlock();

    state.SetItemsProcessed (state.iterations() * blockSize); // items/s = samples per second
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / unit.sampleRate,
                                                     benchmark::Counter::kIsRate);
}

/** What the processor pays on the first block after a bypass or a non-finite slice: the reset
    and the first block, which must stay well under the block period. */
void kUnitResetAndFirstBlock (benchmark::State& state)
{
    BusyUnit unit ((double) state.range (0));
    for (auto _ : state)
    {
        unit.section.reset();
        unit.processBlock();
    }

    state.counters["blockPeriodUs"] = 1.0e6 * blockSize / unit.sampleRate;
}
} // namespace

BENCHMARK (kUnitAllHarmonicsAndTimeModules)->Arg (48000)->Arg (96000)->Unit (benchmark::kMicrosecond);
BENCHMARK (kUnitResetAndFirstBlock)->Arg (48000)->Arg (96000)->Arg (192000)->Unit (benchmark::kMicrosecond);
