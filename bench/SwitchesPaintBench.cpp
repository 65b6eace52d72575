/*
 * Times one paint of each of seven switch and button widgets at display scale 1 or 2, taken from
 * the benchmark argument. Each benchmark passes a factory lambda to the shared paintWidget in
 * WidgetPaintRig. The lambda builds the widget, binds it to a processor parameter through the rig
 * where the widget takes one, and sets its lit or hovered state so that glows and highlights are
 * drawn. It then sizes the widget with sized, because paintWidget derives the image size from the
 * widget's width and height. The factory runs once per benchmark, so only the paint call sits
 * inside the timed loop.
 */
#include "WidgetPaintRig.h"
#include "ui/widgets/ArtButton.h"
#include "ui/widgets/LatchButton.h"
#include "ui/widgets/MiniButton.h"
#include "ui/widgets/ModuleToggle.h"
#include "ui/widgets/PanelButton.h"
#include "ui/widgets/RockerSwitch.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace
{
using namespace qtx::ui;
using qtx::bench::PaintRig;

/** One paint of the widget, lit (its glows drawn), at the display scale of the benchmark's argument. */
void paintWidget (benchmark::State& state, const qtx::bench::WidgetFactory& make)
{
    // The argument comes from Arg (1) or Arg (2), so the image is painted either at its native
    // size or at double size.
    qtx::bench::paintWidget (state, make, (float) state.range (0));
}

// sized sets the bounds before returning, because paintWidget reads getWidth and getHeight right
// after the factory returns. Returning the unique_ptr converts it to a pointer to the
// juce::Component base.
template <typename Widget>
std::unique_ptr<juce::Component> sized (std::unique_ptr<Widget> widget, int width, int height)
{
    widget->setBounds (0, 0, width, height);
    return widget;
}

void rocker (benchmark::State& state)
{
    paintWidget (state, [] (PaintRig& rig)
    {
        auto w = std::make_unique<RockerSwitch> (rig.parameter ("ampOn"));
        w->area = { 15.0f, 15.0f, 30.0f, 60.0f };
        w->lamp = 0.5f; // mid-fade: both the dark face and the glow
        return sized (std::move (w), 60, 90);
    });
}

void moduleToggle (benchmark::State& state)
{
    paintWidget (state, [] (PaintRig& rig)
    {
        auto w = std::make_unique<ModuleToggle>();
        w->attach (rig.parameter ("gateOn"));
        w->setState (true, false);
        return sized (std::move (w), 40, 40);
    });
}

void latch (benchmark::State& state)
{
    paintWidget (state, [] (PaintRig& rig)
    {
        auto w = std::make_unique<LatchButton> (rig.parameter ("synSync"), "SYNC");
        w->area = { 20.0f, 15.0f, 50.0f, 50.0f };
        // A lamp value of 1.0 paints the latch fully lit, in contrast to the rocker, which is
        // painted mid-fade.
        w->lamp = 1.0f;
        return sized (std::move (w), 90, 110);
    });
}

void miniButton (benchmark::State& state)
{
    paintWidget (state, [] (PaintRig& rig)
    {
        // MiniButton takes a pointer to its parameter rather than a reference; the toggle kind is
        // bound here to limitOn.
        auto w = std::make_unique<MiniButton> (MiniButton::Kind::toggle, &rig.parameter ("limitOn"), "LIMIT");
        w->on = true;
        return sized (std::move (w), 70, 24);
    });
}

void padlock (benchmark::State& state)
{
    paintWidget (state, [] (PaintRig& rig)
    {
        // The same MiniButton class in its lock kind, given an empty label so that only the
        // padlock graphic is painted.
        auto w = std::make_unique<MiniButton> (MiniButton::Kind::lock, &rig.parameter ("inLock"), juce::String());
        w->on = true;
        return sized (std::move (w), 28, 28);
    });
}

void panelButton (benchmark::State& state)
{
    // PanelButton is built from a label alone, so this factory leaves the rig unused.
    paintWidget (state, [] (PaintRig&)
    {
        auto w = std::make_unique<PanelButton> ("LOAD IR");
        w->hovered = true;
        return sized (std::move (w), 110, 30);
    });
}

void artButton (benchmark::State& state)
{
    paintWidget (state, [] (PaintRig&)
    {
        auto w = std::make_unique<ArtButton>();
        w->onPaint = [] (juce::Graphics& g, juce::Rectangle<float> bounds, bool hovered)
        {
            // A manual button's "?" ring, as an owner would draw it.
            g.setColour (hovered ? Theme::accentLight : Theme::text);
            g.drawEllipse (bounds.reduced (2.0f), 1.5f);
            // The glyph size follows the bounds it is given; a 28-pixel height, for example, gives
            // a 16.8-point font.
            g.setFont (Theme::font (0.6f * bounds.getHeight(), 3));
            g.drawText ("?", bounds, juce::Justification::centred, false);
        };
        w->hovered = true;
        return sized (std::move (w), 28, 28);
    });
}
} // namespace

// Every benchmark is registered at arguments 1 and 2, giving fourteen runs across the seven
// widgets.
BENCHMARK (rocker)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (moduleToggle)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (latch)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (miniButton)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (padlock)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (panelButton)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (artButton)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
