#include "PlayingProcessorRig.h"
#include "ui/pages/SpectrumAnalyzer.h"

#include <benchmark/benchmark.h>

namespace
{
/** One editor tick of the analyzer: 33 ms of the riff through the processor, then analysed. */
void spectrumAnalyzerUpdate (benchmark::State& state)
{
    qtx::bench::PlayingProcessorRig rig;
    qtx::ui::SpectrumAnalyzer analyzer;

    for (int i = 0; i < 20; ++i)
    {
        rig.playTick();
        analyzer.update (rig.processor);
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        rig.playTick();
        state.ResumeTiming();
        analyzer.update (rig.processor);
        benchmark::DoNotOptimize (analyzer.bands);
    }
}
} // namespace

BENCHMARK (spectrumAnalyzerUpdate)->Unit (benchmark::kMicrosecond);
