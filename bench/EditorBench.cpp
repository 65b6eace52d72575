#include "PlayingProcessorRig.h"

#include "ui/QuentarixEditor.h"

#include <algorithm>
#include <chrono>
#include <functional>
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

/** Times `paint` after each `tick`, as the iteration's manual time. The first paint builds the
    caches and is left out of the median and worst. */
void timePaints (benchmark::State& state, const std::function<void()>& tick, const std::function<void()>& paint)
{
    std::vector<double> ms;
    for (auto _ : state)
    {
        tick();
        const auto start = std::chrono::steady_clock::now();
        paint();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        ms.push_back (took.count());
        state.SetIterationTime (took.count() / 1000.0);
    }
    ms.erase (ms.begin());
    reportMedianAndWorst (state, ms);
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

    timePaints (state, [&] { editor.timerCallback(); }, [&]
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelData());
    });
}
BENCHMARK (editorPaint)->Arg (1600)->Arg (2560)->UseManualTime()->Iterations (60)->Unit (benchmark::kMillisecond);

// A grain frame as the window's peer paints it: the editor inside the window's content component,
// the whole window cleared and painted into an ARGB image after the ticks that move the grain,
// nothing else moving.
void editorGrainFrame (benchmark::State& state)
{
    PaintRig rig;
    juce::Component content;
    QuentarixEditor editor (rig.processor);
    const int width = (int) state.range (0);
    content.setSize (width, width / 2);
    editor.setSize (width, width / 2);
    content.addAndMakeVisible (editor);
    juce::Image image (juce::Image::ARGB, width, width / 2, true);

    const auto grainTicks = [&]
    {
        for (int i = 0; i < 3; ++i)
            editor.timerCallback();
    };
    timePaints (state, grainTicks, [&]
    {
        image.clear (image.getBounds());
        juce::Graphics g (image);
        content.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelData());
    });
}
BENCHMARK (editorGrainFrame)->Arg (1600)->Arg (2560)->UseManualTime()->Iterations (60)->Unit (benchmark::kMillisecond);
} // namespace
} // namespace qtx::bench
