#include "WidgetPaintRig.h"
#include "ui/pages/PostPage.h"
#include "ui/pages/SpectrumAnalyzer.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
using qtx::bench::PaintRig;

constexpr double sampleRate = 48000.0;
constexpr int samplesPerTick = 1584; // the editor's 33 ms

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
        rig.processor.prepareToPlay (sampleRate, 528);
        for (int i = 0; i < qtx::numKUnitModules; ++i)
            rig.parameter ((qtx::kUnitParameterStem (i) + "On").toRawUTF8()).setValueNotifyingHost (1.0f);

        page.analyzer = &analyzer;
        const float s = (float) windowWidth / 1600.0f;
        page.setSize (juce::roundToInt (1504 * s), juce::roundToInt (624 * s));
        page.setVisible (true);
        for (int t = 0; t < 60; ++t)
            tick();
    }

    /** 33 ms of a plucked riff through the processor and the analyzer. */
    void playTick()
    {
        juce::MidiBuffer midi;
        for (int done = 0; done < samplesPerTick; done += block.getNumSamples())
        {
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const double t = (double) (position++ % 12000) / sampleRate; // a note every 0.25 s
                const float v = (float) (0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t) * std::exp (-10.0 * t));
                block.setSample (0, i, v);
                block.setSample (1, i, v);
            }
            rig.processor.processBlock (block, midi);
        }
        analyzer.update (rig.processor);
    }

    void tick()
    {
        playTick();
        page.refresh();
    }

    PaintRig rig;
    qtx::ui::SpectrumAnalyzer analyzer;
    qtx::ui::PostPage page { rig.processor };
    juce::AudioBuffer<float> block { 2, 528 };
    int64_t position = 0;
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
