#include "PlayingProcessorRig.h"

#include "core/ParameterLayout.h"
#include "ui/pages/EqPage.h"
#include "ui/pages/SpectrumAnalyzer.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
using qtx::bench::PlayingProcessorRig;

/** The EQ page in a window of the first argument's width, with the bands set and a riff playing
    through the processor into the analyzer, as the editor drives it. */
struct PlayingEqPage
{
    explicit PlayingEqPage (int windowWidth)
    {
        const float s = (float) windowWidth / 1600.0f;
        window.setSize (windowWidth, windowWidth / 2);
        window.addAndMakeVisible (page);
        page.setBounds (juce::roundToInt (96 * s), juce::roundToInt (64 * s), juce::roundToInt (1504 * s),
                        juce::roundToInt (624 * s));
        page.analyzer = &analyzer;

        for (int k = 0; k < qtx::numEqBands; ++k)
            rig.parameter (qtx::eqBandIds[k]).setValueNotifyingHost (0.5f + 0.3f * std::sin ((float) k));
        for (int i = 0; i < 10; ++i)
            tick();
    }

    /** 33 ms of the riff through the processor and the analyzer. */
    void playOneTick()
    {
        rig.playTick();
        analyzer.update (rig.processor);
    }

    void tick()
    {
        playOneTick();
        page.refresh();
    }

    PlayingProcessorRig rig;
    juce::Component window;
    qtx::ui::SpectrumAnalyzer analyzer;
    qtx::ui::EqPage page { rig.processor };
};

/** Paints a component with its children as the window would, at display scale 1. The first
    paint builds the caches and is not timed. */
void paintAsWindowDoes (benchmark::State& state, juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    const auto paintOnce = [&]
    {
        juce::Graphics g (image);
        component.paintEntireComponent (g, true);
    };

    paintOnce();
    for (auto _ : state)
    {
        paintOnce();
        benchmark::DoNotOptimize (image.getPixelData());
    }
}

/** The whole page: what a lamp or dial change repaints. */
void eqPagePaint (benchmark::State& state)
{
    PlayingEqPage p ((int) state.range (0));
    paintAsWindowDoes (state, p.page);
}

/** The fader panel alone: the most a spectrum tick repaints. */
void eqFadersPaint (benchmark::State& state)
{
    PlayingEqPage p ((int) state.range (0));
    paintAsWindowDoes (state, p.page.faders);
}

/** One refresh tick while the riff plays (the audio and the analysis are not timed). */
void eqPageRefresh (benchmark::State& state)
{
    PlayingEqPage p (1600);
    for (auto _ : state)
    {
        state.PauseTiming();
        p.playOneTick();
        state.ResumeTiming();
        p.page.refresh();
    }
}
} // namespace

BENCHMARK (eqPagePaint)->ArgName ("window")->Arg (1600)->Arg (2560)->Unit (benchmark::kMillisecond);
BENCHMARK (eqFadersPaint)->ArgName ("window")->Arg (1600)->Arg (2560)->Unit (benchmark::kMillisecond);
BENCHMARK (eqPageRefresh)->Unit (benchmark::kMicrosecond);
