#include "PlayingProcessorRig.h"
#include "ui/pages/PrePage.h"

#include <benchmark/benchmark.h>

namespace
{
using qtx::bench::PlayingProcessorRig;

/** The pre-FX page as the editor holds it in a window of the given width, with a riff playing
    through the processor. */
struct PageInWindow
{
    explicit PageInWindow (int windowWidth)
    {
        const float s = (float) windowWidth / 1600.0f;
        window.setSize (windowWidth, windowWidth / 2);
        window.addAndMakeVisible (page);
        page.setBounds (juce::roundToInt (96 * s), juce::roundToInt (64 * s), juce::roundToInt (1504 * s),
                        juce::roundToInt (624 * s));
    }

    void setPedals (bool on)
    {
        for (const char* id : { "synOn", "cityOn" })
            rig.parameter (id).setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    void settle()
    {
        for (int i = 0; i < 60; ++i)
        {
            rig.playTick();
            page.refresh();
        }
    }

    PlayingProcessorRig rig;
    juce::Component window;
    qtx::ui::PrePage page { rig.processor };
};

/** One repaint of the whole page with its controls, as the window paints it at display scale 1.
    The first paint builds the caches and is not timed. */
void paintPage (benchmark::State& state, bool pedalsOn)
{
    PageInWindow p ((int) state.range (0));
    p.setPedals (pedalsOn);
    p.settle();

    juce::Image image (juce::Image::ARGB, p.window.getWidth(), p.window.getHeight(), true);
    const auto paintOnce = [&]
    {
        juce::Graphics g (image);
        g.reduceClipRegion (p.page.getBounds());
        g.setOrigin (p.page.getPosition());
        p.page.paintEntireComponent (g, true);
    };

    paintOnce();
    for (auto _ : state)
    {
        paintOnce();
        benchmark::DoNotOptimize (image.getPixelData());
    }
}

void prePagePaintSilent (benchmark::State& state) { paintPage (state, false); }
void prePagePaintPlaying (benchmark::State& state) { paintPage (state, true); }

/** The page's refresh on one editor tick while both pedals are on and the riff plays. */
void prePageRefresh (benchmark::State& state)
{
    PageInWindow p (1600);
    p.setPedals (true);
    p.settle();

    for (auto _ : state)
    {
        state.PauseTiming();
        p.rig.playTick();
        state.ResumeTiming();
        p.page.refresh();
    }
}
} // namespace

BENCHMARK (prePagePaintSilent)->ArgName ("window")->Arg (1600)->Arg (2560)->Unit (benchmark::kMillisecond);
BENCHMARK (prePagePaintPlaying)->ArgName ("window")->Arg (1600)->Arg (2560)->Unit (benchmark::kMillisecond);
// Each tick plays 33 ms of audio untimed first: a fixed count keeps the run short.
BENCHMARK (prePageRefresh)->Iterations (300)->Unit (benchmark::kMicrosecond);
