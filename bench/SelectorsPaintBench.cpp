/*
 * Registers paint benchmarks for four selector widgets, each bound to one processor parameter and
 * drawn at display scales 1 and 2. Each factory below builds its widget from a processor, binds it
 * through parameterOf, and sets its size and layout fields. paintSelector wraps that factory so
 * the shared paintWidget can call it with a PaintRig. Registration runs during static
 * initialisation through the registered flag, so the widgets are queued before benchmarks are run.
 */
#include "WidgetPaintRig.h"
#include "ui/widgets/ChannelSwitch.h"
#include "ui/widgets/ChoiceSelector.h"
#include "ui/widgets/SegmentSwitch.h"
#include "ui/widgets/WordSwitch.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace
{
using Factory = std::function<std::unique_ptr<juce::Component> (QuentarixProcessor&)>;

/** One paint of a bound selector at its size on the cabinet or pre-FX page, into an image at a display scale. */
void paintSelector (benchmark::State& state, Factory make, float scale)
{
    // make is captured by reference; this is safe because paintWidget calls the factory once,
    // before its timing loop, while this frame is still live.
    qtx::bench::paintWidget (state, [&make] (qtx::bench::PaintRig& rig) { return make (rig.processor); }, scale);
}

// The pointer from getParameter is dereferenced without a check, so each id passed here must name
// a parameter that exists in apvts.
juce::RangedAudioParameter& parameterOf (QuentarixProcessor& p, const char* id)
{
    return *p.apvts.getParameter (id);
}

std::unique_ptr<juce::Component> choiceSelector (QuentarixProcessor& p)
{
    auto c = std::make_unique<qtx::ui::ChoiceSelector> (parameterOf (p, "speaker"));
    c->setSize (220, 34);
    c->hoverSide = 1;
    return c;
}

std::unique_ptr<juce::Component> segmentSwitch (QuentarixProcessor& p)
{
    auto s = std::make_unique<qtx::ui::SegmentSwitch> (parameterOf (p, "cabMode"), juce::StringArray { "SIM", "IR" });
    s->setSize (110, 30);
    return s;
}

std::unique_ptr<juce::Component> wordSwitch (QuentarixProcessor& p)
{
    auto w = std::make_unique<qtx::ui::WordSwitch> (parameterOf (p, "synMode"), juce::Colour (0xff3dff7e));
    w->words = { "HUMAN", "QUENTARIX" };
    w->wordColours = { juce::Colour (0xff3dff7e), juce::Colour (0xffff2a36) };
    // Each box pairs with the word at the same index, placing HUMAN and QUENTARIX side by side
    // inside the 290 by 62 widget.
    w->boxes = { juce::Rectangle<float> (24.0f, 24.0f, 70.0f, 14.0f), juce::Rectangle<float> (150.0f, 24.0f, 110.0f, 14.0f) };
    w->setSize (290, 62);
    return w;
}

std::unique_ptr<juce::Component> channelSwitch (QuentarixProcessor& p)
{
    auto c = std::make_unique<qtx::ui::ChannelSwitch> (parameterOf (p, "channel"));
    for (int i = 0; i < 3; ++i)
    {
        // Three 90-wide cells sit side by side, with each LED 20 px in from its cell's left edge
        // and 30 px down; for example, i = 2 gives a cell at x 180 and an LED at (200, 30).
        c->positions[(size_t) i] = { 90.0f * (float) i, 0.0f, 90.0f, 60.0f };
        c->ledCentres[(size_t) i] = { 90.0f * (float) i + 20.0f, 30.0f };
    }
    c->setSize (270, 60);
    return c;
}

void registerBenchmarks()
{
    const std::pair<const char*, Factory> widgets[] { { "ChoiceSelector", choiceSelector },
                                                      { "SegmentSwitch", segmentSwitch },
                                                      { "WordSwitch", wordSwitch },
                                                      { "ChannelSwitch", channelSwitch } };
    // There are four widgets at two scales, so eight benchmarks in all, with names such as
    // paint/WordSwitch/scale2.
    for (const auto& [name, make] : widgets)
        for (float scale : { 1.0f, 2.0f })
            benchmark::RegisterBenchmark ((std::string ("paint/") + name + "/scale" + std::to_string ((int) scale)).c_str(),
                                          paintSelector, make, scale)
                ->Unit (benchmark::kMicrosecond);
}

// The comma expression lets the registration call run as the initialiser of a namespace-scope
// constant.
[[maybe_unused]] const bool registered = (registerBenchmarks(), true);
} // namespace
