#include "WidgetPaintRig.h"

#include "core/PresetManager.h"
#include "ui/Header.h"

namespace qtx::bench
{
namespace
{
// The editor's timer asks whether the preset was modified every 33 ms, which compares every
// parameter with the preset's stored value.
void headerTick (benchmark::State& state)
{
    PaintRig rig;
    ui::Header header (rig.processor);
    header.setBounds (0, 0, 1600, 64);
    rig.processor.presetManager->applyPreset (1);
    header.tick();

    for (auto _ : state)
        header.tick();
}
BENCHMARK (headerTick)->Unit (benchmark::kMicrosecond);

// The whole header with its buttons, as a repaint of the window draws it.
void headerPaint (benchmark::State& state)
{
    PaintRig rig;
    juce::Component window;
    ui::Header header (rig.processor);
    window.setSize (1600, 800);
    window.addAndMakeVisible (header);
    header.setBounds (0, 0, 1600, 64);
    const float scale = (float) state.range (0) / 100.0f;
    juce::Image image (juce::Image::ARGB, juce::roundToInt (1600 * scale), juce::roundToInt (64 * scale), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        header.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}
BENCHMARK (headerPaint)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
} // namespace
} // namespace qtx::bench
