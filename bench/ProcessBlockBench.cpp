#include "core/QuentarixProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
/** The whole chain at 48 kHz with the default sound, fed a steady guitar-like tone. */
void processBlock (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const int blockSize = (int) state.range (0);
    QuentarixProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double phase = 0.0;

    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const float x = 0.3f * (float) std::sin (phase);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
            phase += 2.0 * juce::MathConstants<double>::pi * 110.0 / 48000.0;
        }

        juce::ScopedNoDenormals noDenormals;
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / 48000.0,
                                                     benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (processBlock)->Arg (64)->Arg (256)->Arg (2048)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
