#include "WidgetPaintRig.h"
#include "ui/GrainOverlay.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
/** An overlay over a window of the given width (height half of it), moved on by editor ticks to
    its first grain frame or into a flicker. */
std::unique_ptr<qtx::ui::GrainOverlay> makeOverlay (int width, bool flickering)
{
    auto overlay = std::make_unique<qtx::ui::GrainOverlay>();
    overlay->setBounds (0, 0, width, width / 2);
    for (int tick = 1; flickering ? overlay->getFlickerPos() < 5 : tick <= 3; ++tick)
    {
        if (tick % 3 == 0)
            overlay->advanceFrame();
        overlay->flicker();
    }
    return overlay;
}

/** The grain painted over the whole window: arguments are the window width, the display scale
    and whether a flicker is showing. */
void grainOverlayPaint (benchmark::State& state)
{
    const auto width = (int) state.range (0);
    const bool flickering = state.range (2) != 0;
    qtx::bench::paintWidget (state, [width, flickering] (qtx::bench::PaintRig&) { return makeOverlay (width, flickering); },
                             (float) state.range (1));
}

/** The grain laid over an RGB picture of the whole window, as the editor lays it on a grain
    frame: arguments are the window width and the display scale. */
void grainOverlayBlend (benchmark::State& state)
{
    qtx::bench::PaintRig rig;
    const auto scale = (float) state.range (1);
    auto overlay = makeOverlay ((int) state.range (0), false);
    const juce::Image below (juce::Image::RGB, juce::roundToInt ((float) overlay->getWidth() * scale),
                             juce::roundToInt ((float) overlay->getHeight() * scale), true);
    juce::Image picture (juce::Image::RGB, below.getWidth(), below.getHeight(), false);
    overlay->blendGrainInto (below, picture, picture.getBounds(), scale); // builds the tile

    for (auto _ : state)
    {
        overlay->blendGrainInto (below, picture, picture.getBounds(), scale);
        benchmark::DoNotOptimize (picture.getPixelData());
    }
}
} // namespace

BENCHMARK (grainOverlayPaint)
    ->ArgNames ({ "width", "scale", "flicker" })
    ->Args ({ 1600, 1, 0 })
    ->Args ({ 1600, 2, 0 })
    ->Args ({ 2560, 1, 0 })
    ->Args ({ 1600, 1, 1 })
    ->Args ({ 1600, 2, 1 })
    ->Args ({ 2560, 1, 1 })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (grainOverlayBlend)
    ->ArgNames ({ "width", "scale" })
    ->Args ({ 1600, 1 })
    ->Args ({ 1600, 2 })
    ->Args ({ 2560, 1 })
    ->Unit (benchmark::kMillisecond);
