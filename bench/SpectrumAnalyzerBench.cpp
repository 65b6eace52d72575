#include "WidgetPaintRig.h"
#include "ui/pages/SpectrumAnalyzer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
/** One editor tick of the analyzer: 33 ms of a played chord at 48 kHz through the processor, then analysed. */
void spectrumAnalyzerUpdate (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    qtx::bench::PaintRig rig;
    rig.processor.prepareToPlay (sampleRate, 1584);
    qtx::ui::SpectrumAnalyzer analyzer;

    juce::AudioBuffer<float> tick (2, 1584);
    juce::MidiBuffer midi;
    double phase = 0.0;
    auto nextTick = [&]
    {
        for (int i = 0; i < tick.getNumSamples(); ++i)
        {
            const auto x = (float) (0.2 * (std::sin (phase) + std::sin (1.5 * phase) + std::sin (2.0 * phase)));
            tick.setSample (0, i, x);
            tick.setSample (1, i, x);
            phase += 2.0 * juce::MathConstants<double>::pi * 110.0 / sampleRate;
        }
        rig.processor.processBlock (tick, midi);
    };

    for (int i = 0; i < 20; ++i)
    {
        nextTick();
        analyzer.update (rig.processor);
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        nextTick();
        state.ResumeTiming();
        analyzer.update (rig.processor);
        benchmark::DoNotOptimize (analyzer.bands);
    }
}
} // namespace

BENCHMARK (spectrumAnalyzerUpdate)->Unit (benchmark::kMicrosecond);
