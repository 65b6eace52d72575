#pragma once

#include "core/QuentarixProcessor.h"
#include "ui/Theme.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace qtx::bench
{

/** Everything a widget needs to paint as it does in the window: JUCE, the shared fonts, a processor. */
struct PaintRig
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::shared_ptr<void> fonts = ui::Theme::acquireFonts();
    QuentarixProcessor processor;

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }
};

using WidgetFactory = std::function<std::unique_ptr<juce::Component> (PaintRig&)>;

/** One paint of the widget at its size, into an image at a display scale. */
inline void paintWidget (benchmark::State& state, const WidgetFactory& make, float scale)
{
    PaintRig rig;
    auto widget = make (rig);
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) widget->getWidth() * scale),
                       juce::roundToInt ((float) widget->getHeight() * scale), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        widget->paint (g);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}

} // namespace qtx::bench
