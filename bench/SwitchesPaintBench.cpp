#include "core/QuentarixProcessor.h"
#include "ui/Theme.h"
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

/** Everything a widget needs to paint as it does in the window: JUCE, the shared fonts, a processor. */
struct PaintRig
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::shared_ptr<void> fonts = Theme::acquireFonts();
    QuentarixProcessor processor;

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }
};

/** One paint of the widget, lit (its glows drawn), into an image at the display scale. */
void paintWidget (benchmark::State& state, std::function<std::unique_ptr<juce::Component> (PaintRig&)> make)
{
    PaintRig rig;
    auto widget = make (rig);
    const float scale = (float) state.range (0);
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) widget->getWidth() * scale),
                       juce::roundToInt ((float) widget->getHeight() * scale), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        widget->paint (g);
    }
}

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
        w->lamp = 1.0f;
        return sized (std::move (w), 90, 110);
    });
}

void miniButton (benchmark::State& state)
{
    paintWidget (state, [] (PaintRig& rig)
    {
        auto w = std::make_unique<MiniButton> (MiniButton::Kind::toggle, &rig.parameter ("limitOn"), "LIMIT");
        w->on = true;
        return sized (std::move (w), 70, 24);
    });
}

void padlock (benchmark::State& state)
{
    paintWidget (state, [] (PaintRig& rig)
    {
        auto w = std::make_unique<MiniButton> (MiniButton::Kind::lock, &rig.parameter ("inLock"), juce::String());
        w->on = true;
        return sized (std::move (w), 28, 28);
    });
}

void panelButton (benchmark::State& state)
{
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
            g.setFont (Theme::font (0.6f * bounds.getHeight(), 3));
            g.drawText ("?", bounds, juce::Justification::centred, false);
        };
        w->hovered = true;
        return sized (std::move (w), 28, 28);
    });
}
} // namespace

BENCHMARK (rocker)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (moduleToggle)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (latch)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (miniButton)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (padlock)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (panelButton)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (artButton)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
