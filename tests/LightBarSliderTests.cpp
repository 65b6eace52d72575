/*
 * Tests the LightBarSlider bound to the ctMix parameter, always built with the same geometry so
 * that a pointer x maps directly onto a percentage. Table cases run clicks, drags, wheel steps and
 * key presses through the shared WidgetGestures suite; each case checks its start value, gesture
 * pairs, final value and in-gesture changes. The remaining tests render snapshots at scales 1 and
 * 2 to check how far the light reaches and when the readout shows. They also cover updates from
 * another thread, the accessibility interface and a bar of zero width.
 */
#include "WidgetGestureTable.h"
#include "ui/Theme.h"
#include "ui/widgets/LightBarSlider.h"

#include <thread>

namespace qtx::test
{
namespace
{
    // A 100-pixel bar from x 10 to 110 on "ctMix" (0..100 % in steps of 0.1): x - 10 is the value.
    std::unique_ptr<juce::Component> makeMixBar (QuentarixProcessor& processor)
    {
        // A pure green colour lets greenAt read the light directly from one channel.
        auto bar = std::make_unique<ui::LightBarSlider> (*processor.apvts.getParameter ("ctMix"), juce::Colour (0xff00ff00));
        bar->setBounds (0, 0, 120, 30);
        bar->bar = { 10.0f, 20.0f, 110.0f, 20.0f };
        bar->label = "MIX";
        return bar;
    }

    WidgetGestureCase mixCase (std::string name, float start, std::function<void (juce::Component&, Pointer&)> act,
                               int pairs, float expected, int changesInside)
    {
        // The arguments pass straight into the case in the order the shared suite expects, with
        // "ctMix" and makeMixBar fixed.
        return { std::move (name), "ctMix", start, makeMixBar, std::move (act), pairs, expected, changesInside };
    }

    void wheelSteps (Pointer& pointer, int steps, float deltaY)
    {
        for (int i = 0; i < steps; ++i)
            pointer.wheel (deltaY, { 60.0f, 20.0f });
    }

    const std::vector<WidgetGestureCase> lightBarCases {
        mixCase ("LightBarClick", 30.0f, [] (juce::Component&, Pointer& p) { p.click ({ 60.0f, 20.0f }); }, 1, 50.0f, 1),
        mixCase ("LightBarClickSnapsToTheGrid", 30.0f, [] (juce::Component&, Pointer& p) { p.click ({ 60.37f, 20.0f }); },
                 1, 50.4f, 1),
        // The gesture stays open while the pointer leaves; beyond the ends the value clamps.
        mixCase ("LightBarDragOutToTheLeft", 30.0f,
                 [] (juce::Component&, Pointer& p)
                 {
                     // The press at x 40 maps to 30, the value already set, so it changes nothing.
                     // The drags then give 60, 100 (clamped from 120) and 0 (clamped from -60),
                     // which are the three changes inside the gesture.
                     p.down ({ 40.0f, 20.0f });
                     p.drag ({ 70.0f, 25.0f });
                     p.exit ({ 130.0f, 25.0f });
                     p.drag ({ 130.0f, 40.0f });
                     p.drag ({ -50.0f, 40.0f });
                     p.up ({ -50.0f, 40.0f });
                 },
                 1, 0.0f, 3),
        mixCase ("LightBarPressRightOfTheEnd", 30.0f, [] (juce::Component&, Pointer& p) { p.click ({ 115.0f, 20.0f }); },
                 1, 100.0f, 1),
        mixCase ("LightBarTenWheelStepsUp", 50.0f, [] (juce::Component&, Pointer& p) { wheelSteps (p, 10, 0.2f); }, 10,
                 70.0f, 10),
        mixCase ("LightBarWheelWithoutVerticalMovementStepsDown", 50.0f,
                 [] (juce::Component&, Pointer& p) { wheelSteps (p, 1, 0.0f); }, 1, 48.0f, 1),
        // The step past the top asks for the value the bar already has: no gesture.
        mixCase ("LightBarWheelClampsAtTheTop", 99.0f, [] (juce::Component&, Pointer& p) { wheelSteps (p, 2, 1.0f); }, 1,
                 100.0f, 1),
        // Each press sets the value under the pointer in a gesture of its own, the second finding
        // it set already; after the second release the double-click returns to the default.
        mixCase ("LightBarDoubleClickReturnsToDefault", 30.0f,
                 [] (juce::Component&, Pointer& p) { p.doubleClick ({ 45.0f, 20.0f }); }, 3, 100.0f, 2),
        // With the keyboard focus an arrow nudges as a wheel step does, a page key ten times as far.
        mixCase ("LightBarLeftKey", 50.0f, pressKey (juce::KeyPress (juce::KeyPress::leftKey), true), 1, 48.0f, 1),
        mixCase ("LightBarPageUp", 50.0f, pressKey (juce::KeyPress (juce::KeyPress::pageUpKey), true), 1, 70.0f, 1),
        mixCase ("LightBarUpKeyAtTheTopNoGesture", 100.0f, pressKey (juce::KeyPress (juce::KeyPress::upKey), true), 0, 100.0f, 0),
        mixCase ("LightBarReturnPassesOn", 50.0f, pressKey (juce::KeyPress (juce::KeyPress::returnKey), false), 0, 50.0f, 0),
    };

    // Registers every table case with the shared parameterised WidgetGestures test, named by
    // widgetGestureCaseName.
    INSTANTIATE_TEST_SUITE_P (LightBar, WidgetGestures, ::testing::ValuesIn (lightBarCases), widgetGestureCaseName);

    float greenAt (const juce::Image& image, float x, float y, float scale)
    {
        // Multiplies logical coordinates by the scale so the same point is sampled in both
        // snapshot resolutions.
        return image.getPixelAt (juce::roundToInt (x * scale), juce::roundToInt (y * scale)).getFloatGreen();
    }

    // Member order matters: processor is built before component, because makeMixBar reads its
    // parameter. bar refers into component for as long as MixBar lives.
    struct MixBar
    {
        QuentarixProcessor processor;
        std::unique_ptr<juce::Component> component = makeMixBar (processor);
        ui::LightBarSlider& bar = static_cast<ui::LightBarSlider&> (*component);
    };
} // namespace

TEST (LightBarSlider, LightsInProportionToTheValue)
{
    MixBar mix;
    struct Row
    {
        float percent;
        float litUpToX; // the light's core covers the bar up to here
    };
    // At 0.1 % the light's core still ends at x 10, so nothing along the sampled points should
    // read as lit.
    for (const Row row : { Row { 0.0f, 10.0f }, Row { 0.1f, 10.0f }, Row { 50.0f, 60.0f }, Row { 100.0f, 110.0f } })
    {
        setParameter (mix.processor, "ctMix", row.percent);
        for (float scale : { 1.0f, 2.0f })
        {
            const auto image = snapshot (mix.bar, scale);
            // Points from 2 px before to 6 px past the light's edge are left unjudged, so the glow
            // around the edge cannot fail the test.
            for (float x = 12.0f; x < 110.0f; x += 7.0f)
            {
                const bool lit = x < row.litUpToX - 2.0f;
                const bool dark = x > row.litUpToX + 6.0f;
                if (lit)
                {
                    EXPECT_GT (greenAt (image, x, 20.0f, scale), 0.6f) << row.percent << "% at x " << x << " scale " << scale;
                }
                else if (dark)
                {
                    EXPECT_LT (greenAt (image, x, 20.0f, scale), 0.25f) << row.percent << "% at x " << x << " scale " << scale;
                }
            }
        }
    }
}

TEST (LightBarSlider, ReadoutShowsOnHoverAndStaysWhileDragging)
{
    MixBar mix;
    Pointer pointer (mix.bar);
    const auto readoutInk = [&] (float scale)
    {
        const auto image = snapshot (mix.bar, scale);
        float most = 0.0f;
        // The readout is searched for in rows 0 to 12 over the bar's width, above the bar line at
        // y 20.
        for (int y = 0; y < (int) (12.0f * scale); ++y)
            for (int x = (int) (10.0f * scale); x < (int) (110.0f * scale); ++x)
                most = std::max (most, image.getPixelAt (x, y).getFloatGreen());
        return most;
    };

    for (float scale : { 1.0f, 2.0f })
    {
        EXPECT_LT (readoutInk (scale), 0.1f);
        pointer.enter ({ 60.0f, 20.0f });
        EXPECT_GT (readoutInk (scale), 0.5f);
        // Pressing and then leaving keeps the readout lit, because the drag gesture is still open;
        // releasing outside the bar hides it again.
        pointer.down ({ 60.0f, 20.0f });
        pointer.exit ({ 200.0f, 20.0f });
        EXPECT_GT (readoutInk (scale), 0.5f);
        pointer.up ({ 200.0f, 20.0f });
        EXPECT_LT (readoutInk (scale), 0.1f);
    }
}

TEST (LightBarSlider, FollowsTheParameterFromAnyThread)
{
    MixBar mix;
    setParameter (mix.processor, "ctMix", 25.0f);
    // The widget's value is normalised, so 25 % reads as 0.25.
    EXPECT_FLOAT_EQ (mix.bar.value, 0.25f);

    std::thread other ([&] { setParameter (mix.processor, "ctMix", 75.0f); });
    other.join();
    // A change made on another thread reaches the bar only once the message loop runs, here for up
    // to 50 ms.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FLOAT_EQ (mix.bar.value, 0.75f);
}

TEST (LightBarSlider, AccessibleAsASliderNamedByItsLabel)
{
    MixBar mix;
    GestureRecorder host (mix.processor, "ctMix");
    const auto handler = mix.bar.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
    EXPECT_EQ (handler->getTitle(), "MIX");
    auto* value = handler->getValueInterface();
    ASSERT_NE (value, nullptr);
    // The reading of 100 matches the default that a double-click restores in the gesture table.
    EXPECT_DOUBLE_EQ (value->getCurrentValue(), 100.0);
    EXPECT_EQ (value->getRange().getMaximumValue(), 100.0);

    // 40.04 lands on 40.0 on the 0.1 grid, inside exactly one begin/end pair and with no change
    // outside it.
    value->setValue (40.04);
    EXPECT_NEAR (getParameter (mix.processor, "ctMix"), 40.0f, 1.0e-4f);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_EQ (host.changesOutside, 0);
    EXPECT_TRUE (value->getCurrentValueAsString().startsWith ("40"));
}

TEST (LightBarSlider, ZeroWidthBarDoesNotDivideByZero)
{
    MixBar mix;
    // Equal ends give the bar zero length; clicks just right and just left of it must still land
    // on the finite values checked below.
    mix.bar.bar = { 50.0f, 20.0f, 50.0f, 20.0f };
    Pointer pointer (mix.bar);
    pointer.click ({ 50.5f, 20.0f });
    EXPECT_NEAR (getParameter (mix.processor, "ctMix"), 50.0f, 1.0e-4f);
    pointer.click ({ 49.0f, 20.0f });
    EXPECT_NEAR (getParameter (mix.processor, "ctMix"), 0.0f, 1.0e-4f);
}

} // namespace qtx::test
