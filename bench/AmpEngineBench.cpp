#include "dsp/AmpEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Arguments: channel (0 CLEAN, 1 CRUNCH, 2 LEAD), sample rate in Hz, block size.
struct AmpBench
{
    qtx::AmpEngine engine;
    double rate;
    int blockSize;
    std::vector<float> in, out;
    double phase = 0.0;

    explicit AmpBench (const benchmark::State& state)
        : rate ((double) state.range (1)), blockSize ((int) state.range (2)),
          in ((size_t) blockSize), out ((size_t) blockSize)
    {
        engine.prepare (rate, blockSize);
        engine.setChannel ((int) state.range (0));
        engine.reset();
    }

    /** A low E with a few overtones, at a hard-picked level. */
    void fillGuitarTone()
    {
        for (auto& x : in)
        {
            x = (float) (0.3 * std::sin (phase) + 0.1 * std::sin (2.0 * phase) + 0.05 * std::sin (3.0 * phase));
            phase = std::fmod (phase + 2.0 * 3.14159265358979 * 82.41 / rate, 2.0 * 3.14159265358979);
        }
    }

    void process() { engine.process (in.data(), out.data(), blockSize); }

    void report (benchmark::State& state, int engines = 1) const
    {
        state.SetItemsProcessed (state.iterations() * blockSize * engines);
        state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / rate, benchmark::Counter::kIsRate);
    }
};

void ampSteady (benchmark::State& state)
{
    AmpBench bench (state);

    for (auto _ : state)
    {
        bench.fillGuitarTone();
        bench.process();
        benchmark::DoNotOptimize (bench.out.data());
    }

    bench.report (state);
}

/** Every block moves the gain and tone knobs, so the control update redesigns its filters at every tick. */
void ampKnobRamp (benchmark::State& state)
{
    AmpBench bench (state);
    qtx::AmpSettings settings;
    bool up = false;

    for (auto _ : state)
    {
        up = ! up;
        settings.gain = up ? 0.9f : 0.3f;
        settings.high = up ? 0.8f : 0.2f;
        bench.engine.setParameters (settings);
        bench.fillGuitarTone();
        bench.process();
        benchmark::DoNotOptimize (bench.out.data());
    }

    bench.report (state);
}

/** Silence after 10 s of decay: the states are tiny, and must not turn into slow denormals. */
void ampAfterSilence (benchmark::State& state)
{
    AmpBench bench (state);
    bench.fillGuitarTone();
    bench.process();
    std::fill (bench.in.begin(), bench.in.end(), 0.0f);

    for (int done = 0; done < (int) (10.0 * bench.rate); done += bench.blockSize)
        bench.process();

    for (auto _ : state)
    {
        bench.process();
        benchmark::DoNotOptimize (bench.out.data());
    }

    bench.report (state);
}

/** The worst slice: a channel change runs both engines on the same input. */
void ampCrossfade (benchmark::State& state)
{
    AmpBench bench (state);
    qtx::AmpEngine other;
    other.prepare (bench.rate, bench.blockSize);
    other.setChannel (((int) state.range (0) + 1) % 3);
    other.reset();
    std::vector<float> otherOut ((size_t) bench.blockSize);

    for (auto _ : state)
    {
        bench.fillGuitarTone();
        bench.process();
        other.process (bench.in.data(), otherOut.data(), bench.blockSize);
        benchmark::DoNotOptimize (bench.out.data());
        benchmark::DoNotOptimize (otherOut.data());
    }

    bench.report (state, 2);
}

/** What the audio thread does once when a channel change lands: the idle engine takes the
    new channel and the knobs and starts from silence. */
void ampChannelStart (benchmark::State& state)
{
    AmpBench bench (state);
    const qtx::AmpSettings settings;
    int channel = (int) state.range (0);

    for (auto _ : state)
    {
        channel = (channel + 1) % 3;
        bench.engine.setChannel (channel);
        bench.engine.setParameters (settings);
        bench.engine.reset();
        benchmark::ClobberMemory();
    }
}

void ampArguments (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "channel", "rate", "block" });

    for (int channel : { 0, 1, 2 })
    {
        b->Args ({ channel, 48000, 64 });
        b->Args ({ channel, 48000, 256 });
        b->Args ({ channel, 96000, 64 });
    }
}
} // namespace

BENCHMARK (ampSteady)->Apply (ampArguments)->Unit (benchmark::kMicrosecond);
BENCHMARK (ampKnobRamp)->Apply (ampArguments)->Unit (benchmark::kMicrosecond);
BENCHMARK (ampAfterSilence)->Apply (ampArguments)->Unit (benchmark::kMicrosecond);
BENCHMARK (ampCrossfade)->Apply (ampArguments)->Unit (benchmark::kMicrosecond);
BENCHMARK (ampChannelStart)->Args ({ 0, 48000, 64 })->Args ({ 0, 96000, 64 })->Unit (benchmark::kMicrosecond);
