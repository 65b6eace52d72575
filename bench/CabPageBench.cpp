#include "PlayingProcessorRig.h"
#include "ui/pages/CabPage.h"

#include <benchmark/benchmark.h>

namespace
{
using qtx::bench::PlayingProcessorRig;

/** The page as the window holds it at a window width, both slots on. */
struct CabPageRig
{
    explicit CabPageRig (int windowWidth)
    {
        const float s = (float) windowWidth / 1600.0f;
        rig.parameter ("cabBOn").setValueNotifyingHost (1.0f);
        page.setSize (juce::roundToInt (1504 * s), juce::roundToInt (624 * s));
        page.refresh();
        image = juce::Image (juce::Image::ARGB, page.getWidth(), page.getHeight(), true);
    }

    /** Paints the page with its slots as the window does, clipped to `area`. */
    void paint (juce::Rectangle<int> area)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        page.paintEntireComponent (g, true);
    }

    PlayingProcessorRig rig;
    qtx::ui::CabPage page { rig.processor };
    juce::Image image;
};

/** A whole repaint of the page; the first paint builds the caches and is not timed. */
void cabPagePaint (benchmark::State& state)
{
    CabPageRig r ((int) state.range (0));
    r.paint (r.page.getLocalBounds());
    for (auto _ : state)
    {
        r.paint (r.page.getLocalBounds());
        benchmark::DoNotOptimize (r.image.getPixelData());
    }
}

/** One idle tick: refresh, then the repaint it asks for (each slot's scan band, where it was and where it is). */
void cabPageScanTick (benchmark::State& state)
{
    CabPageRig r ((int) state.range (0));
    r.paint (r.page.getLocalBounds());
    qtx::ui::CabSlot* slots[] { &r.page.slotA, &r.page.slotB };

    for (auto _ : state)
    {
        juce::Rectangle<int> before[2];
        for (int i = 0; i < 2; ++i)
            before[i] = slots[i]->scanBandPixels();
        r.page.refresh();
        for (int i = 0; i < 2; ++i)
            r.paint (r.page.getLocalArea (slots[i], before[i].getUnion (slots[i]->scanBandPixels())));
        benchmark::DoNotOptimize (r.image.getPixelData());
    }
}

/** refresh alone, per 33 ms tick, while a riff plays through the processor (audio not timed). */
void cabPageRefreshWithRiff (benchmark::State& state)
{
    CabPageRig r (1600);
    for (auto _ : state)
    {
        state.PauseTiming();
        r.rig.playTick();
        state.ResumeTiming();
        r.page.refresh();
    }
}
} // namespace

BENCHMARK (cabPagePaint)->ArgName ("window")->Arg (1600)->Arg (2560)->Unit (benchmark::kMillisecond);
BENCHMARK (cabPageScanTick)->ArgName ("window")->Arg (1600)->Arg (2560)->Unit (benchmark::kMillisecond);
BENCHMARK (cabPageRefreshWithRiff)->Unit (benchmark::kMicrosecond);
