#include "WidgetPaintRig.h"
#include "ui/widgets/DialKnob.h"
#include "ui/widgets/LightBarSlider.h"
#include "ui/widgets/TunerDisplay.h"

#include <benchmark/benchmark.h>

namespace
{
/** Paints one widget at a whole-pixel offset inside a page-sized canvas at a display scale, the way
    the window draws it. */
void paintInto (juce::Image& canvas, juce::Component& widget, float scale)
{
    juce::Graphics g (canvas);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.setOrigin (20, 20);
    widget.paint (g);
}

juce::Image canvasFor (const juce::Component& widget, float scale)
{
    return { juce::Image::ARGB, juce::roundToInt ((float) (widget.getWidth() + 40) * scale),
             juce::roundToInt ((float) (widget.getHeight() + 40) * scale), true };
}

/** A dial with its glow redrawn at a steady value: what the film grain's repaints cost. */
void dialPaint (benchmark::State& state)
{
    qtx::bench::PaintRig rig; // JUCE and the fonts, which the editor keeps for its lifetime
    const int size = (int) state.range (0);
    const float scale = (float) state.range (1);
    const float glowLevel = (float) state.range (2) / 100.0f;
    qtx::ui::DialKnob dial;
    dial.setRange (0.0, 10.0);
    dial.setValue (3.7);
    dial.setBounds (0, 0, size, size);
    dial.setGlowLevel (glowLevel);
    auto canvas = canvasFor (dial, scale);
    paintInto (canvas, dial, scale); // builds the caches

    for (auto _ : state)
        paintInto (canvas, dial, scale);
}
BENCHMARK (dialPaint)
    ->ArgNames ({ "size", "scale", "glow%" })
    ->Args ({ 60, 1, 100 })
    ->Args ({ 75, 1, 100 })
    ->Args ({ 90, 1, 100 })
    ->Args ({ 200, 1, 100 })
    ->Args ({ 60, 2, 100 })
    ->Args ({ 75, 2, 100 })
    ->Args ({ 90, 2, 100 })
    ->Args ({ 150, 2, 100 })
    ->Args ({ 199, 2, 100 })
    ->Args ({ 200, 2, 100 })
    ->Args ({ 75, 1, 45 })
    ->Args ({ 75, 2, 45 })
    ->Unit (benchmark::kMicrosecond);

/** A dial being turned: every paint shows a new pointer step, so the turned images are rebuilt. */
void dialTurn (benchmark::State& state)
{
    qtx::bench::PaintRig rig; // JUCE and the fonts, which the editor keeps for its lifetime
    const int size = (int) state.range (0);
    const float scale = (float) state.range (1);
    qtx::ui::DialKnob dial;
    dial.setRange (0.0, 1.0);
    dial.setBounds (0, 0, size, size);
    auto canvas = canvasFor (dial, scale);
    double value = 0.0;

    for (auto _ : state)
    {
        value = value >= 1.0 ? 0.0 : value + 0.01;
        dial.setValue (value);
        paintInto (canvas, dial, scale);
    }
}
BENCHMARK (dialTurn)->ArgNames ({ "size", "scale" })->Args ({ 75, 1 })->Args ({ 75, 2 })->Unit (benchmark::kMicrosecond);

void lightBarPaint (benchmark::State& state)
{
    qtx::bench::PaintRig rig; // JUCE and the fonts, which the editor keeps for its lifetime
    const float scale = (float) state.range (0);
    qtx::ui::LightBarSlider bar (rig.parameter ("ctMix"), juce::Colour (0xffffa040));
    bar.setBounds (0, 0, 160, 34);
    bar.bar = { 8.0f, 24.0f, 152.0f, 24.0f };
    bar.label = "MIX";
    bar.hovered = state.range (1) != 0; // shows the readout
    auto canvas = canvasFor (bar, scale);

    for (auto _ : state)
        paintInto (canvas, bar, scale);
}
BENCHMARK (lightBarPaint)->ArgNames ({ "scale", "hovered" })->ArgsProduct ({ { 1, 2 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);

void tunerPaint (benchmark::State& state)
{
    qtx::bench::PaintRig rig; // JUCE and the fonts, which the editor keeps for its lifetime
    const float scale = (float) state.range (0);
    qtx::ui::TunerDisplay tuner;
    tuner.setBounds (0, 0, 300, 64);
    if (state.range (1) != 0)
        for (int tick = 0; tick < 20; ++tick)
            tuner.setReading ({ true, true, "E2", 1.5f, 82.5f });
    auto canvas = canvasFor (tuner, scale);

    for (auto _ : state)
        paintInto (canvas, tuner, scale);
}
BENCHMARK (tunerPaint)->ArgNames ({ "scale", "pitched" })->ArgsProduct ({ { 1, 2 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);

/** One editor tick's reading with a wandering pitch: the update without the paint it may ask for. */
void tunerReadingUpdate (benchmark::State& state)
{
    qtx::bench::PaintRig rig; // JUCE and the fonts, which the editor keeps for its lifetime
    qtx::ui::TunerDisplay tuner;
    tuner.setBounds (0, 0, 300, 64);
    float cents = 0.0f;

    for (auto _ : state)
    {
        cents = cents > 20.0f ? -20.0f : cents + 0.7f;
        tuner.setReading ({ true, true, "E2", cents, 82.4f });
    }
}
BENCHMARK (tunerReadingUpdate)->Unit (benchmark::kMicrosecond);
} // namespace
