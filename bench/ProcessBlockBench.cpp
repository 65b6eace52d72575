// The whole chain: processBlock for every factory preset and with everything on, the worst block
// of a render that switches sounds every second, and prepareToPlay.

#include "core/FactoryPresets.h"
#include "tests/ProcessorTestSupport.h"
#include "tests/TestFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int everythingOn = -1;

/** A two-second, two-channel impulse file shared by every benchmark that loads one. */
const juce::File& longImpulseFile()
{
    static const qtx::test::TemporaryFolder folder;
    static const juce::File file = [] {
        const auto f = folder["long-impulse.wav"];
        qtx::test::writeImpulseWav (f, 96000, 2);
        return f;
    }();
    return file;
}

void applyFactoryPreset (QuentarixProcessor& processor, const char* name)
{
    auto& entries = processor.presetManager->entries;

    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name)
            processor.presetManager->applyPreset ((int) i);
}

/** Every section, every K-unit module and both cabinet slots on, each slot playing the long impulse. */
void switchEverythingOn (QuentarixProcessor& processor)
{
    qtx::test::switchEverySectionOn (processor);
    processor.loadImpulseFile (0, longImpulseFile());
    processor.loadImpulseFile (1, longImpulseFile());
}

/** A processor with one sound, prepared, fed a looping plucked riff. */
struct Rig
{
    Rig (int preset, double sampleRate, int blockSize)
        : input (qtx::test::pluckedRiff (sampleRate, (int) (2.0 * sampleRate))), buffer (2, blockSize)
    {
        if (preset == everythingOn)
            switchEverythingOn (processor);
        else
            applyFactoryPreset (processor, qtx::getFactoryPresets()[(size_t) preset].name);

        processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        settle (sampleRate, 1.0);
    }

    /** Plays on for `seconds`: one is enough for a crossfade to a new impulse to end and the
        caches to be warm. */
    void settle (double sampleRate, double seconds)
    {
        for (int played = 0; played < (int) (seconds * sampleRate); played += buffer.getNumSamples())
            processBlock();
    }

    /** One block; returns its wall time in seconds. */
    double processBlock()
    {
        const int n = buffer.getNumSamples();

        for (int i = 0; i < n; ++i)
        {
            const float x = resting ? 0.0f : input[position];
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
            position = (position + 1) % input.size();
        }

        const auto start = Clock::now();
        processor.processBlock (buffer, midi);
        const auto end = Clock::now();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        return std::chrono::duration<double> (end - start).count();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    QuentarixProcessor processor;
    std::vector<float> input;
    size_t position = 0;
    bool resting = false; // the player has stopped: silence in place of the riff
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

/** Mean block time (the benchmark's time), worst block and the real-time factor. */
void processBlock (benchmark::State& state, int preset, double sampleRate, int blockSize)
{
    Rig rig (preset, sampleRate, blockSize);
    double worst = 0.0;

    for (auto _ : state)
        worst = std::max (worst, rig.processBlock());

    state.counters["worst_us"] = worst * 1.0e6;
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                     benchmark::Counter::kIsRate);
}

/** Blocks of silence once the riff has stopped and twenty seconds have let the tails that can die out do so. */
void processSilence (benchmark::State& state, int preset, double sampleRate, int blockSize)
{
    Rig rig (preset, sampleRate, blockSize);
    rig.resting = true;
    rig.settle (sampleRate, 20.0);

    for (auto _ : state)
        rig.processBlock();
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                     benchmark::Counter::kIsRate);
}

/** Sixty seconds at 64 samples; every second the next preset, the next channel, bypass and
    cab B flip, and on odd seconds cab B takes up the long impulse file. */
void switchingRender (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 64, blocksPerSecond = 750, seconds = 60;
    const auto& presets = qtx::getFactoryPresets();

    const double budget = 0.3 * blockSize / sampleRate;
    std::vector<double> times;
    times.reserve ((size_t) (seconds * blocksPerSecond));

    for (auto _ : state)
    {
        Rig rig (0, sampleRate, blockSize);
        times.clear();

        for (int second = 0; second < seconds; ++second)
        {
            auto& p = rig.processor;
            applyFactoryPreset (p, presets[(size_t) second % presets.size()].name);
            qtx::test::setParameter (p, "channel", (float) (second % 3));
            qtx::test::setParameter (p, "bypass", (float) (second % 2));
            qtx::test::setParameter (p, "cabBOn", (float) ((second / 2) % 2));

            if (second % 2 == 1)
                p.loadImpulseFile (1, longImpulseFile());

            for (int b = 0; b < blocksPerSecond; ++b)
                times.push_back (rig.processBlock());
        }

        // Besides the worst block, how many blocks missed the budget and the 99.9th percentile:
        // on a shared machine a single block can be preempted, which says nothing of the code.
        state.SetIterationTime (std::accumulate (times.begin(), times.end(), 0.0));
        state.counters["budget_us"] = budget * 1.0e6;
        state.counters["over_budget"] = (double) std::count_if (times.begin(), times.end(), [&] (double t) { return t > budget; });
        std::sort (times.begin(), times.end());
        state.counters["worst_us"] = times.back() * 1.0e6;
        state.counters["p999_us"] = times[times.size() * 999 / 1000] * 1.0e6;
    }
}

void prepareToPlay (benchmark::State& state, double sampleRate)
{
    juce::ScopedJuceInitialiser_GUI juce;
    QuentarixProcessor processor;
    processor.setPlayConfigDetails (2, 2, sampleRate, 128);

    for (auto _ : state)
        processor.prepareToPlay (sampleRate, 128);
}

void registerBenchmarks()
{
    struct Setting { double sampleRate; int blockSize; };
    const Setting settings[] { { 48000.0, 64 }, { 48000.0, 128 }, { 48000.0, 512 }, { 96000.0, 128 } };
    const auto& presets = qtx::getFactoryPresets();

    for (int preset = everythingOn; preset < (int) presets.size(); ++preset)
    {
        const std::string name = preset == everythingOn ? "Everything on" : presets[(size_t) preset].name;

        for (const auto& s : settings)
            benchmark::RegisterBenchmark (("processBlock/" + name + "/" + std::to_string ((int) s.sampleRate) + "/"
                                           + std::to_string (s.blockSize)).c_str(),
                                          processBlock, preset, s.sampleRate, s.blockSize)
                ->Unit (benchmark::kMicrosecond);
    }

    for (const char* name : { "Init", "R2-D69" })
    {
        const auto found = std::find_if (presets.begin(), presets.end(), [name] (const auto& p) { return std::string (p.name) == name; });
        benchmark::RegisterBenchmark (("processSilence/" + std::string (name) + "/48000/128").c_str(), processSilence,
                                      (int) (found - presets.begin()), 48000.0, 128)
            ->Unit (benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark ("processSilence/Everything on/48000/128", processSilence, everythingOn, 48000.0, 128)
        ->Unit (benchmark::kMicrosecond);

    benchmark::RegisterBenchmark ("switchingRender/60s/48000/64", switchingRender)
        ->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

    for (double rate : { 48000.0, 96000.0 })
        benchmark::RegisterBenchmark (("prepareToPlay/" + std::to_string ((int) rate)).c_str(), prepareToPlay, rate)
            ->Unit (benchmark::kMillisecond);
}
} // namespace

int main (int argc, char** argv)
{
    registerBenchmarks();
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
