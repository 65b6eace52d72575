#include "WidgetPaintRig.h"

#include "core/PresetManager.h"
#include "ui/Header.h"

namespace qtx::bench
{
namespace
{
// The editor's timer ticks the header every 33 ms. Idle, nothing moved: the tick asks nothing.
// After a parameter moved (argument 1; here back onto the preset's value, so that no early
// difference cuts the comparison short), it compares every parameter with the preset.
void headerTick (benchmark::State& state)
{
    PaintRig rig;
    ui::Header header (rig.processor);
    header.setBounds (0, 0, 1600, 64);
    rig.processor.presetManager->applyPreset (1);
    header.tick();
    auto& gain = rig.parameter ("gain");
    const bool moving = state.range (0) != 0;
    const float value = gain.getValue();

    for (auto _ : state)
    {
        if (moving)
            gain.setValueNotifyingHost (value);
        header.tick();
    }
}
BENCHMARK (headerTick)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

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
