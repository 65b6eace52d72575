#include "WidgetPaintRig.h"
#include "ui/GrainOverlay.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
/** The grain painted over the whole window: arguments are the window width (height half of it),
    the display scale and whether a flicker is showing. */
void grainOverlayPaint (benchmark::State& state)
{
    const auto width = (int) state.range (0);
    const bool flickering = state.range (2) != 0;
    qtx::bench::paintWidget (state, [width, flickering] (qtx::bench::PaintRig&)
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
    }, (float) state.range (1));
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
