#include "WidgetPaintRig.h"
#include "ui/Page.h"
#include "ui/TabRail.h"

#include <BinaryData.h>
#include <benchmark/benchmark.h>

namespace
{
using qtx::bench::PaintRig;

/** Paints `component` (a child of a window of `windowWidth` x half that) into an image at the
    display scale of the second argument, as the window would. The first paint builds the
    caches and is not timed: the figure is an ordinary repaint. */
void paintInWindow (benchmark::State& state, juce::Component& component, juce::Component& window, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) window.getWidth() * scale),
                       juce::roundToInt ((float) window.getHeight() * scale), true);
    const auto paintOnce = [&]
    {
        // As the window paints a child: clipped to it, its origin at its top left.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (component.getBounds());
        g.setOrigin (component.getPosition());
        component.paint (g);
    };

    paintOnce();
    for (auto _ : state)
    {
        paintOnce();
        benchmark::DoNotOptimize (image.getPixelData());
    }
}

/** The page picture in a window of the first argument's width, at the second argument's scale. */
void pageBase (benchmark::State& state)
{
    PaintRig rig;
    const int windowWidth = (int) state.range (0);
    const float s = (float) windowWidth / 1600.0f;
    juce::Component window;
    window.setSize (windowWidth, windowWidth / 2);
    qtx::ui::Page page (rig.processor, { 230.0f, 1440.0f, -230.0f, 3470.0f }, BinaryData::page_pre_jpg,
                        BinaryData::page_pre_jpgSize);
    window.addAndMakeVisible (page);
    page.setBounds (juce::roundToInt (96 * s), juce::roundToInt (64 * s), juce::roundToInt (1504 * s),
                    juce::roundToInt (624 * s));
    paintInWindow (state, page, window, (float) state.range (1));
}

/** A page shown for the first time at a new size (the first tab click after a resize): its
    cache built anew, at 2560 x 1280. With the second argument 1, the picture is decoded again
    first, as when JUCE's image cache let it go after a few idle seconds; with 0, it was kept. */
void pageBaseNewSize (benchmark::State& state)
{
    PaintRig rig;
    juce::Component window;
    window.setSize (2560, 1280);
    qtx::ui::Page page (rig.processor, { 230.0f, 1440.0f, -230.0f, 3470.0f }, BinaryData::page_pre_jpg,
                        BinaryData::page_pre_jpgSize);
    window.addAndMakeVisible (page);
    juce::Image image (juce::Image::ARGB, 2560, 1280, true);
    const bool decodeAgain = state.range (0) != 0;
    int width = 2406;

    for (auto _ : state)
    {
        state.PauseTiming();
        if (decodeAgain)
            juce::ImageCache::releaseUnusedImages();
        width = width == 2406 ? 2405 : 2406;
        page.setBounds (154, 102, width, 998);
        state.ResumeTiming();

        juce::Graphics g (image);
        g.setOrigin (page.getPosition());
        page.paint (g);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}

/** The rail in a 1600 x 800 window, with the AMP tab selected and the CAB section off. */
struct RailInWindow
{
    RailInWindow()
    {
        window.setSize (1600, 800);
        window.addAndMakeVisible (rail);
        rail.setBounds (0, 64, 96, 624);
        rig.parameter ("cabBypass").setValueNotifyingHost (1.0f);
    }

    PaintRig rig;
    juce::Component window;
    qtx::ui::TabRail rail { rig.processor };
};

/** An ordinary repaint of the rail (the window repaints it under the film grain). */
void tabRail (benchmark::State& state)
{
    RailInWindow r;
    r.rail.hoveredTab = 3;
    paintInWindow (state, r.rail, r.window, (float) state.range (0));
}

/** The mouse moves to another tab before every paint: the rail drawn afresh each time. */
void tabRailHoverChange (benchmark::State& state)
{
    RailInWindow r;
    const float scale = (float) state.range (0);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (96 * scale), juce::roundToInt (624 * scale), true);

    for (auto _ : state)
    {
        r.rail.hoveredTab = (r.rail.hoveredTab + 1) % qtx::ui::TabRail::numTabs;
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        r.rail.paint (g);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}
} // namespace

BENCHMARK (pageBase)->ArgNames ({ "window", "scale" })->Args ({ 1600, 1 })->Args ({ 1600, 2 })->Args ({ 2560, 1 })->Unit (benchmark::kMillisecond);
BENCHMARK (pageBaseNewSize)->ArgName ("decoded")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (tabRail)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (tabRailHoverChange)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
