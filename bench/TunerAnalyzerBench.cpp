#include "dsp/TunerAnalyzer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
/** One editor tick of the tuner: 33 ms of a low E at 48 kHz queued, then drained and measured. */
void tunerUpdate (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    qtx::TunerAnalyzer tuner;
    tuner.prepare (sampleRate);

    std::vector<float> tick ((size_t) (0.033 * sampleRate));
    double phase = 0.0;

    auto nextTick = [&]
    {
        for (auto& x : tick)
        {
            x = (float) (0.3 * std::sin (phase));
            phase += 2.0 * 3.14159265358979 * 82.41 / sampleRate;
        }
        tuner.pushSamples (tick.data(), (int) tick.size());
    };

    for (int i = 0; i < 20; ++i)
    {
        nextTick();
        tuner.update();
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        nextTick();
        state.ResumeTiming();
        benchmark::DoNotOptimize (tuner.update());
    }
}
} // namespace

BENCHMARK (tunerUpdate)->Unit (benchmark::kMicrosecond);
