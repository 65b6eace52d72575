#include "dsp/SpacetimeReverb.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
/** The reverb as the space section drives it: settings every 32 samples, one stereo sample per
    call, with the shimmer path off (arg 2 = 0) or on (arg 2 = 1). */
void spacetimeReverb (benchmark::State& state)
{
    const double sampleRate = (double) state.range (0);
    const int blockSize = (int) state.range (1);
    const float shimmer = state.range (2) != 0 ? 0.6f : 0.0f;

    qtx::SpacetimeReverb reverb;
    reverb.prepare (sampleRate);

    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    double phase = 0.0;
    juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            if (i % 32 == 0)
                reverb.setParameters (0.7f, 0.0f, shimmer, 0.4f);

            const float x = 0.3f * (float) std::sin (phase);
            phase += 2.0 * 3.14159265358979 * 220.0 / sampleRate;
            left[(size_t) i] = right[(size_t) i] = x;
            reverb.process (x, x, &left[(size_t) i], &right[(size_t) i], 0.8f, 0.6f);
        }

        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                     benchmark::Counter::kIsRate);
}
/** A wake-up of SIZE, SHIMMER or SINGULARITY after idling clears the reverb on the audio thread. */
void spacetimeReverbReset (benchmark::State& state)
{
    qtx::SpacetimeReverb reverb;
    reverb.prepare ((double) state.range (0));

    for (auto _ : state)
    {
        reverb.reset();
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK (spacetimeReverbReset)->Arg (48000)->Arg (96000)->Arg (192000)->Unit (benchmark::kMicrosecond);

BENCHMARK (spacetimeReverb)
    ->ArgsProduct ({ { 48000, 96000 }, { 32, 64 }, { 0, 1 } })
    ->Unit (benchmark::kMicrosecond);
