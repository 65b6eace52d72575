#include "WidgetPaintRig.h"
#include "ui/Footer.h"
#include "ui/HelpOverlay.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using qtx::bench::PaintRig;
using qtx::ui::Footer;

const juce::String donationAddress { "https://example.org/donate" };

/** The footer at the bottom of a 1600 x 800 window, every section on, a note in the tuner. */
struct FooterRig : PaintRig
{
    FooterRig()
    {
        processor.prepareToPlay (48000.0, 480);
        for (const char* id : { "gateOn", "compOn", "doublerOn" })
            parameter (id).setValueNotifyingHost (1.0f);
        window.setBounds (0, 0, 1600, 800);
        window.addAndMakeVisible (footer);
        footer.setBounds (0, 688, 1600, 112);

        std::vector<float> note (4096 * 4);
        for (size_t i = 0; i < note.size(); ++i)
            note[i] = 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * (double) i / 48000.0);
        processor.tuner.pushSamples (note.data(), (int) note.size());
        processor.compressor.gainReductionDb = 6.0f;
        processor.gateOpen = true;
        footer.tick();
    }

    juce::Component window;
    Footer footer { processor, donationAddress };
};

/** One editor tick of the footer; argument 1 with the tuner on (its pitch search runs every tick). */
void footerTick (benchmark::State& state)
{
    FooterRig rig;
    rig.processor.tunerActive = state.range (0) != 0;
    bool gate = false;

    for (auto _ : state)
    {
        rig.processor.gateOpen = (gate = ! gate); // keeps the lamp moving, so the tick asks for a repaint
        rig.footer.tick();
    }
}

/** What a repaint of the footer draws, children included, into an image at a display scale.
    Argument 2 is the left part only, which the tick repaints while the gate lamp or meter moves. */
void footerPaint (benchmark::State& state, bool leftPartOnly)
{
    FooterRig rig;
    const float scale = (float) state.range (0);
    const int width = leftPartOnly ? juce::roundToInt (1600.0f * 540.0f / 1600.0f) : 1600;
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale), juce::roundToInt (112.0f * scale), true);
    const auto paint = [&]
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (0, 0, width, 112);
        rig.footer.paintEntireComponent (g, true);
    };
    paint(); // builds the cached background, as the window's first paint does

    for (auto _ : state)
    {
        paint();
        benchmark::DoNotOptimize (image.getPixelData());
    }
}

void footerPaintWhole (benchmark::State& state) { footerPaint (state, false); }
void footerPaintLeftPart (benchmark::State& state) { footerPaint (state, true); }

/** The manual's text laid out anew, as on every resize of the window while it exists. */
void manualLayout (benchmark::State& state)
{
    PaintRig rig;
    qtx::ui::HelpOverlay overlay (donationAddress);
    int width = 1600;

    for (auto _ : state)
    {
        width = width == 1600 ? 1602 : 1600; // a new size each time, as a drag of the window's corner gives
        overlay.setBounds (0, 0, width, width / 2);
        benchmark::DoNotOptimize (overlay.content->getHeight());
    }
}

void manualPaint (benchmark::State& state)
{
    PaintRig rig;
    qtx::ui::HelpOverlay overlay (donationAddress);
    overlay.setBounds (0, 0, 1600, 800);
    const float scale = (float) state.range (0);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (1600.0f * scale), juce::roundToInt (800.0f * scale), true);
    const auto paint = [&]
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        overlay.paintEntireComponent (g, true);
    };
    paint(); // builds the cached frame, as the first paint after opening does

    for (auto _ : state)
    {
        paint();
        benchmark::DoNotOptimize (image.getPixelData());
    }
}
} // namespace

BENCHMARK (footerTick)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
BENCHMARK (footerPaintWhole)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (footerPaintLeftPart)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (manualLayout)->Unit (benchmark::kMicrosecond);
BENCHMARK (manualPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
