#include "WidgetPaintRig.h"

#include "core/ParameterLayout.h"
#include "ui/pages/EqPage.h"
#include "ui/pages/SpectrumAnalyzer.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
using qtx::bench::PaintRig;

constexpr double sampleRate = 48000;
constexpr int tickSamples = 1584; // 33 ms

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
        rig.processor.prepareToPlay (sampleRate, 512);

        for (int k = 0; k < qtx::numEqBands; ++k)
            rig.parameter (qtx::eqBandIds[k]).setValueNotifyingHost (0.5f + 0.3f * std::sin ((float) k));
        for (int i = 0; i < 10; ++i)
            tick();
    }

    /** A plucked note every quarter second, a few harmonics each. */
    void playOneTick()
    {
        juce::AudioBuffer<float> block (2, tickSamples);
        for (int i = 0; i < tickSamples; ++i, ++samplePosition)
        {
            const double t = (samplePosition % (int) (sampleRate / 4)) / sampleRate;
            float v = 0.0f;
            for (int h = 1; h <= 6; ++h)
                v += (float) (std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * h * t) / h);
            block.setSample (0, i, 0.25f * v * (float) std::exp (-10.0 * t));
            block.setSample (1, i, block.getSample (0, i));
        }
        juce::MidiBuffer midi;
        rig.processor.processBlock (block, midi);
        analyzer.update (rig.processor);
    }

    void tick()
    {
        playOneTick();
        page.refresh();
    }

    PaintRig rig;
    juce::Component window;
    qtx::ui::SpectrumAnalyzer analyzer;
    qtx::ui::EqPage page { rig.processor };
    juce::int64 samplePosition = 0;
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
