#include "PlayingProcessorRig.h"
#include "ui/pages/AmpPage.h"

#include <benchmark/benchmark.h>

namespace
{
using qtx::bench::PlayingProcessorRig;

/** What the processor publishes for the editor after one 33 ms tick of audio. */
struct Levels
{
    float input, output, ampOutput, lowBand, limiterReduction;
    int attacks;
};

/** The page at its size in a window of the given width, with the levels a riff leaves in the
    processor tick by tick, recorded once so the benchmarks time the page and not the audio. */
struct AmpPageRig
{
    explicit AmpPageRig (int windowWidth)
    {
        auto& processor = rig.processor;
        const auto ticksInRiff = rig.riff.size() / PlayingProcessorRig::samplesPerTick;
        for (size_t i = 0; i < ticksInRiff; ++i)
        {
            rig.playTick();
            ticks.push_back ({ processor.inputLevel.load(), processor.outputLevel.load(), processor.ampOutputLevel.load(),
                               processor.lowBandLevel.load(), processor.limiterReductionDb.load(), processor.attackCount.load() });
        }

        const float s = (float) windowWidth / 1600.0f;
        page.setSize (juce::roundToInt (1504 * s), juce::roundToInt (624 * s));
        page.setVisible (true);
    }

    /** The next tick's levels, as the audio thread would have left them, wrapping round. */
    void playTick()
    {
        const auto& t = ticks[next++ % ticks.size()];
        auto& processor = rig.processor;
        processor.inputLevel = t.input;
        processor.outputLevel = t.output;
        processor.ampOutputLevel = t.ampOutput;
        processor.lowBandLevel = t.lowBand;
        processor.limiterReductionDb = t.limiterReduction;
        processor.attackCount = t.attacks + (int) (next / ticks.size()) * 1000; // every lap plays new attacks
    }

    void paint (juce::Image& image, const juce::RectangleList<int>& region)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (region);
        page.paintEntireComponent (g, true);
    }

    PlayingProcessorRig rig;
    qtx::ui::AmpPage page { rig.processor };
    std::vector<Levels> ticks;
    size_t next = 0;
};

/** Collects the page's repaint requests instead of a window. */
struct DirtyRegion : juce::CachedComponentImage
{
    juce::RectangleList<int> region;
    juce::Rectangle<int> bounds;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { region.add (bounds); return false; }
    bool invalidate (const juce::Rectangle<int>& area) override { region.add (area.getIntersection (bounds)); return false; }
    void releaseResources() override {}
};

/** A full repaint of the page with its controls, background from its cache, while a riff plays. */
void ampPagePaint (benchmark::State& state)
{
    AmpPageRig amp ((int) state.range (0));
    for (int i = 0; i < 30; ++i)
    {
        amp.playTick();
        amp.page.refresh();
    }
    juce::Image image (juce::Image::RGB, amp.page.getWidth(), amp.page.getHeight(), true);
    const juce::RectangleList<int> whole (amp.page.getLocalBounds());
    amp.paint (image, whole); // builds the caches

    for (auto _ : state)
    {
        amp.paint (image, whole);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}

/** One editor tick's refresh with a riff playing. */
void ampPageRefresh (benchmark::State& state)
{
    AmpPageRig amp ((int) state.range (0));
    for (auto _ : state)
    {
        amp.playTick();
        amp.page.refresh();
    }
}

/** One editor tick with a riff playing: the refresh and the repaint of what it asked for. */
void ampPageTick (benchmark::State& state)
{
    AmpPageRig amp ((int) state.range (0));
    auto* dirty = new DirtyRegion();
    dirty->bounds = amp.page.getLocalBounds();
    amp.page.setCachedComponentImage (dirty);
    juce::Image image (juce::Image::RGB, amp.page.getWidth(), amp.page.getHeight(), true);
    amp.paint (image, juce::RectangleList<int> (amp.page.getLocalBounds()));

    for (auto _ : state)
    {
        amp.playTick();
        dirty->region.clear();
        amp.page.refresh();
        amp.paint (image, dirty->region);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}
} // namespace

BENCHMARK (ampPagePaint)->ArgName ("window")->Arg (1600)->Arg (2560)->Unit (benchmark::kMillisecond);
BENCHMARK (ampPageRefresh)->ArgName ("window")->Arg (1600)->Unit (benchmark::kMicrosecond);
BENCHMARK (ampPageTick)->ArgName ("window")->Arg (1600)->Arg (2560)->Unit (benchmark::kMillisecond);
