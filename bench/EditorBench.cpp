#include "PlayingProcessorRig.h"

#include "ui/QuentarixEditor.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace qtx::bench
{
namespace
{
/** Median and worst of the timed iterations, as counters. */
void reportMedianAndWorst (benchmark::State& state, std::vector<double>& ms)
{
    if (ms.empty())
        return;
    std::sort (ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
}

// One editor timer tick at a window width (argument), the AMP page shown, audio playing.
void editorTick (benchmark::State& state)
{
    PlayingProcessorRig rig;
    rig.processor.tunerActive = state.range (1) != 0;
    QuentarixEditor editor (rig.processor);
    editor.setSize ((int) state.range (0), (int) state.range (0) / 2);
    std::vector<double> ms;

    for (auto _ : state)
    {
        rig.playTick();
        const auto start = std::chrono::steady_clock::now();
        editor.timerCallback();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        ms.push_back (took.count());
        state.SetIterationTime (took.count() / 1000.0);
    }
    reportMedianAndWorst (state, ms);
}
BENCHMARK (editorTick)->Args ({ 1600, 0 })->Args ({ 2560, 0 })->Args ({ 2560, 1 })
    ->UseManualTime()->Iterations (300)->Unit (benchmark::kMillisecond);

// A full repaint of the window into an image at display scale 1, film grain on, after a first
// paint has filled the caches: what each grain frame costs when nothing else helps.
void editorPaint (benchmark::State& state)
{
    PaintRig rig;
    QuentarixEditor editor (rig.processor);
    const int width = (int) state.range (0);
    editor.setSize (width, width / 2);
    juce::Image image (juce::Image::RGB, width, width / 2, false);
    std::vector<double> ms;

    for (auto _ : state)
    {
        editor.timerCallback(); // moves the grain on
        const auto start = std::chrono::steady_clock::now();
        {
            juce::Graphics g (image);
            editor.paintEntireComponent (g, true);
        }
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        ms.push_back (took.count());
        state.SetIterationTime (took.count() / 1000.0);
        benchmark::DoNotOptimize (image.getPixelData());
    }
    ms.erase (ms.begin()); // the first paint builds the caches
    reportMedianAndWorst (state, ms);
}
BENCHMARK (editorPaint)->Arg (1600)->Arg (2560)->UseManualTime()->Iterations (60)->Unit (benchmark::kMillisecond);
} // namespace
} // namespace qtx::bench
