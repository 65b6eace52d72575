#include "PlayingProcessorRig.h"
#include "ui/pages/PostPage.h"
#include "ui/pages/SpectrumAnalyzer.h"

#include <benchmark/benchmark.h>

namespace
{
using qtx::bench::PlayingProcessorRig;

/** Collects the page's repaint requests, as the window would between two frames. */
struct DirtyRegion : juce::CachedComponentImage
{
    juce::RectangleList<int> area;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return false; }
    bool invalidate (const juce::Rectangle<int>& r) override
    {
        area.add (r);
        return false;
    }
    void releaseResources() override {}
};

/** The K-7730 page with all twenty modules on, in a window of the given width, fed a riff. */
struct PlayingPage
{
    explicit PlayingPage (int windowWidth)
    {
        for (int i = 0; i < qtx::numKUnitModules; ++i)
            rig.parameter ((qtx::kUnitParameterStem (i) + "On").toRawUTF8()).setValueNotifyingHost (1.0f);

        page.analyzer = &analyzer;
        const float s = (float) windowWidth / 1600.0f;
        page.setSize (juce::roundToInt (1504 * s), juce::roundToInt (624 * s));
        page.setVisible (true);
        for (int t = 0; t < 60; ++t)
            tick();
    }

    /** 33 ms of the riff through the processor and the analyzer. */
    void playTick()
    {
        rig.playTick();
        analyzer.update (rig.processor);
    }

    void tick()
    {
        playTick();
        page.refresh();
    }

    PlayingProcessorRig rig;
    qtx::ui::SpectrumAnalyzer analyzer;
    qtx::ui::PostPage page { rig.processor };
};

/** The whole page with its controls, screens animating; the caches are built by a first paint. */
void postPagePaint (benchmark::State& state)
{
    PlayingPage p ((int) state.range (0));
    juce::Image image (juce::Image::ARGB, p.page.getWidth(), p.page.getHeight(), true);
    const auto paintOnce = [&]
    {
        juce::Graphics g (image);
        p.page.paintEntireComponent (g, true);
    };

    paintOnce();
    for (auto _ : state)
    {
        paintOnce();
        benchmark::DoNotOptimize (image.getPixelData());
    }
}

/** One editor frame while the riff plays: refresh, then paint what it asked to repaint. */
void postPageFrame (benchmark::State& state)
{
    PlayingPage p ((int) state.range (0));
    auto* dirty = new DirtyRegion();
    p.page.setCachedComponentImage (dirty);
    juce::Image image (juce::Image::ARGB, p.page.getWidth(), p.page.getHeight(), true);
    {
        juce::Graphics g (image);
        p.page.paintEntireComponent (g, true);
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        p.playTick();
        dirty->area.clear();
        state.ResumeTiming();

        p.page.refresh();
        juce::Graphics g (image);
        g.reduceClipRegion (dirty->area);
        p.page.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}

/** refresh alone, per 33 ms tick of the riff. */
void postPageRefresh (benchmark::State& state)
{
    PlayingPage p (1600);
    for (auto _ : state)
    {
        state.PauseTiming();
        p.playTick();
        state.ResumeTiming();
        p.page.refresh();
    }
}
} // namespace

BENCHMARK (postPagePaint)->ArgName ("window")->Arg (1600)->Arg (2560)->Unit (benchmark::kMillisecond);
BENCHMARK (postPageFrame)->ArgName ("window")->Arg (1600)->Arg (2560)->Unit (benchmark::kMillisecond);
BENCHMARK (postPageRefresh)->Unit (benchmark::kMicrosecond);
