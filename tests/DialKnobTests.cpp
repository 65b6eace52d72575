#include "WidgetGestureTable.h"
#include "ui/Theme.h"
#include "ui/widgets/DialKnob.h"
#include "ui/widgets/LightBarSlider.h"
#include "ui/widgets/TunerDisplay.h"

#include <thread>

namespace qtx::test
{
namespace
{
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    /** A dial bound the way the pages bind theirs: on a page, its attachment declared after it. */
    struct BoundDial : ui::DialKnob
    {
        BoundDial (QuentarixProcessor& processor, const juce::String& id, int style = 3, int size = 80)
            : DialKnob (style)
        {
            ui::detail::setupDial (*this, processor.apvts, id, "GAIN", attachment, page);
            setBounds (0, 0, size, size);
        }

        juce::Component page;
        std::unique_ptr<SliderAttachment> attachment;
    };

    juce::Point<float> centreOf (const juce::Component& c) { return c.getLocalBounds().toFloat().getCentre(); }

    std::function<std::unique_ptr<juce::Component> (QuentarixProcessor&)> dialOn (const char* id)
    {
        return [id] (QuentarixProcessor& p) { return std::make_unique<BoundDial> (p, id); };
    }

    const std::vector<WidgetGestureCase> dialCases {
        // JUCE's slider reports the press itself as a touch; a still click leaves the value alone.
        { "DialClickWithoutMovement", "gain", 5.0f,
          dialOn ("gain"),
          [] (juce::Component& c, Pointer& pointer) { pointer.click (centreOf (c)); }, 1, 5.0f },
        // 240 pixels span the range: 60 pixels up is a quarter of 0..10.
        { "DialDragUp", "gain", 5.0f, dialOn ("gain"),
          [] (juce::Component& c, Pointer& pointer)
          {
              const auto centre = centreOf (c);
              pointer.down (centre);
              for (int dy = 10; dy <= 60; dy += 10)
                  pointer.drag (centre.translated (0.0f, (float) -dy));
              pointer.up (centre.translated (0.0f, -60.0f));
          },
          1, 7.5f, 6 },
        { "DialDragPastTheEndStops", "gain", 9.0f, dialOn ("gain"),
          [] (juce::Component& c, Pointer& pointer)
          {
              pointer.down (centreOf (c));
              pointer.drag (centreOf (c).translated (300.0f, -300.0f));
              pointer.up (centreOf (c).translated (300.0f, -300.0f));
          },
          1, 10.0f, 1 },
        // A wheel step moves 0.15 of the travel.
        { "DialWheelUp", "gain", 5.0f, dialOn ("gain"),
          [] (juce::Component& c, Pointer& pointer) { pointer.wheel (0.5f, centreOf (c)); }, 1, 5.75f, 1 },
        // Each of the two presses is its own empty touch; the return to the default after the
        // second release is one more gesture.
        { "DialDoubleClickReturnsToDefault", "gain", 2.0f,
          dialOn ("gain"),
          [] (juce::Component& c, Pointer& pointer) { pointer.doubleClick (centreOf (c)); }, 3, 7.0f, 1 },
        { "DialAltClickReturnsToDefault", "low", 1.0f,
          dialOn ("low"),
          [] (juce::Component& c, Pointer& pointer)
          {
              pointer.down (centreOf (c), juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
              pointer.up (centreOf (c));
          },
          1, 5.5f, 1 },
        // With the keyboard focus an arrow turns a hundredth of the range, a page key a tenth, each
        // inside a gesture of its own; a key that cannot move the dial opens none.
        { "DialRightKey", "gain", 5.0f, dialOn ("gain"),
          pressKey (juce::KeyPress (juce::KeyPress::rightKey), true), 1, 5.1f, 1 },
        { "DialDownKey", "gain", 5.0f, dialOn ("gain"),
          pressKey (juce::KeyPress (juce::KeyPress::downKey), true), 1, 4.9f, 1 },
        { "DialPageUpStopsAtTheTop", "gain", 9.5f, dialOn ("gain"),
          pressKey (juce::KeyPress (juce::KeyPress::pageUpKey), true), 1, 10.0f, 1 },
        { "DialThreePageDownsAreThreeGestures", "gain", 5.0f,
          dialOn ("gain"),
          [] (juce::Component& c, Pointer& pointer)
          {
              for (int i = 0; i < 3; ++i)
                  pressKey (juce::KeyPress (juce::KeyPress::pageDownKey), true) (c, pointer);
          },
          3, 2.0f, 3 },
        { "DialUpKeyAtTheTopNoGesture", "gain", 10.0f, dialOn ("gain"),
          pressKey (juce::KeyPress (juce::KeyPress::upKey), true), 0, 10.0f },
        { "DialTabPassesOn", "gain", 5.0f, dialOn ("gain"),
          pressKey (juce::KeyPress (juce::KeyPress::tabKey), false), 0, 5.0f },
    };

    INSTANTIATE_TEST_SUITE_P (Dial, WidgetGestures, ::testing::ValuesIn (dialCases), widgetGestureCaseName);

    /** The brightest channel, so a pointer lit in any accent colour stands out from a grey face. */
    float brightness (const juce::Image& image, juce::Point<float> logical, float scale)
    {
        const auto c = image.getPixelAt (juce::roundToInt (logical.x * scale), juce::roundToInt (logical.y * scale));
        return std::max ({ c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue() });
    }

    constexpr float minAngle = -0.75f * juce::MathConstants<float>::pi;

    /** The point at `radius` from the dial's centre in the direction the pointer shows at `angle`
        (0 is straight up, positive turns clockwise). */
    juce::Point<float> alongPointer (const juce::Component& dial, float angle, float radius)
    {
        return centreOf (dial).getPointOnCircumference (radius, angle);
    }

    /** Which of the minimum, middle and maximum directions carries the pointer's bright mark. */
    int brightestDirection (const juce::Image& image, const juce::Component& dial, float radius, float scale)
    {
        int best = 0;
        float bestBrightness = -1.0f;
        for (int i = 0; i < 3; ++i)
        {
            const float b = brightness (image, alongPointer (dial, minAngle * (float) (1 - i), radius), scale);
            if (b > bestBrightness)
            {
                bestBrightness = b;
                best = i;
            }
        }
        return best;
    }

    /** Where each style's pointer mark lies, as a fraction of the dial's size from its centre. */
    struct StyleMark
    {
        int style;
        float radius;
    };
    constexpr StyleMark styleMarks[] { { 0, 0.23f }, { 1, 0.38f }, { 2, 0.445f }, { 3, 0.36f } };

    /** Green accents make the glow and ring easy to tell from the grey and cream dial art. */
    class DialDrawing : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ui::Theme::accent = juce::Colour (0xff00ff00);
            ui::Theme::accentLight = juce::Colour (0xff00ff00);
        }

        void TearDown() override
        {
            ui::Theme::accent = savedAccent;
            ui::Theme::accentLight = savedAccentLight;
        }

        QuentarixProcessor processor;

    private:
        juce::Colour savedAccent = ui::Theme::accent;
        juce::Colour savedAccentLight = ui::Theme::accentLight;
    };

    float greenOverRed (const juce::Image& image, juce::Point<float> logical, float scale)
    {
        const auto c = image.getPixelAt (juce::roundToInt (logical.x * scale), juce::roundToInt (logical.y * scale));
        return c.getFloatGreen() - c.getFloatRed();
    }
} // namespace

TEST_F (DialDrawing, PointerShowsMinimumMiddleAndMaximumInEveryStyleAndScale)
{
    for (const auto& mark : styleMarks)
    {
        BoundDial dial (processor, "gain", mark.style, 120);
        for (float scale : { 1.0f, 2.0f })
        {
            for (int i = 0; i < 3; ++i)
            {
                setParameter (processor, "gain", 5.0f * (float) i);
                const auto image = snapshot (dial, scale);
                EXPECT_EQ (brightestDirection (image, dial, mark.radius * 120.0f, scale), i)
                    << "style " << mark.style << " scale " << scale << " value " << 5 * i;
            }
        }
    }
}

TEST_F (DialDrawing, GlowFollowsTheAccentExceptOnTheCityDial)
{
    for (const auto& mark : styleMarks)
    {
        BoundDial dial (processor, "gain", mark.style, 120);
        setParameter (processor, "gain", 5.0f);
        for (float scale : { 1.0f, 2.0f })
        {
            const auto image = snapshot (dial, scale);
            const float tint = greenOverRed (image, alongPointer (dial, 0.0f, mark.radius * 120.0f), scale);
            if (mark.style == 2)
            {
                EXPECT_LT (tint, 0.05f) << "scale " << scale;
            }
            else
            {
                EXPECT_GT (tint, 0.15f) << "style " << mark.style << " scale " << scale;
            }
        }
    }
}

TEST_F (DialDrawing, VeilDimsTheFaceOnlyBelowFullGlow)
{
    BoundDial dial (processor, "gain", 0, 100);
    setParameter (processor, "gain", 5.0f);
    const auto face = centreOf (dial).translated (0.0f, 20.0f); // below the hub, away from the pointer
    for (float scale : { 1.0f, 2.0f })
    {
        dial.setGlowLevel (1.0f);
        const float lit = brightness (snapshot (dial, scale), face, scale);
        dial.setGlowLevel (0.999f);
        EXPECT_NEAR (brightness (snapshot (dial, scale), face, scale), lit, 1.0f / 255.0f);
        dial.setGlowLevel (0.0f);
        // The veil's alpha at level 0 is 0.55, so 0.45 of the face shows.
        EXPECT_NEAR (brightness (snapshot (dial, scale), face, scale), 0.45f * lit, 0.03f) << "scale " << scale;
    }
}

TEST_F (DialDrawing, HoverRingShowsWhileHoveredOrPressed)
{
    BoundDial dial (processor, "gain", 2, 80);
    Pointer pointer (dial);
    const float diagonal = 0.51f * 80.0f;
    const auto onRing = alongPointer (dial, 0.75f * juce::MathConstants<float>::pi, diagonal);
    for (float scale : { 1.0f, 2.0f })
    {
        EXPECT_LT (greenOverRed (snapshot (dial, scale), onRing, scale), 0.02f);
        pointer.enter (centreOf (dial));
        const float hoveredTint = greenOverRed (snapshot (dial, scale), onRing, scale);
        pointer.down (centreOf (dial));
        const float pressedTint = greenOverRed (snapshot (dial, scale), onRing, scale);
        pointer.up (centreOf (dial));
        pointer.exit (centreOf (dial));
        EXPECT_GT (hoveredTint, 0.1f) << "scale " << scale;
        EXPECT_GT (pressedTint, hoveredTint) << "scale " << scale;
    }
}

TEST (DialKnob, ValueSetFromOutsideReachesThePicture)
{
    QuentarixProcessor processor;
    BoundDial dial (processor, "gain", 3, 120);
    const float radius = 0.36f * 120.0f;

    setParameter (processor, "gain", 0.0f);
    EXPECT_EQ (brightestDirection (snapshot (dial, 1.0f), dial, radius, 1.0f), 0);

    std::thread audioSide ([&] { setParameter (processor, "gain", 10.0f); });
    audioSide.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (brightestDirection (snapshot (dial, 1.0f), dial, radius, 1.0f), 2);
}

TEST (DialKnob, RebindingLeavesTheFirstParameterAlone)
{
    QuentarixProcessor processor;
    setParameter (processor, "gain", 3.0f); // the default is 7, "low"'s is 5.5
    BoundDial dial (processor, "gain");
    GestureRecorder gain (processor, "gain");

    ui::detail::setupDial (dial, processor.apvts, "low", "LOW", dial.attachment, dial.page);

    EXPECT_FLOAT_EQ (getParameter (processor, "gain"), 3.0f);
    EXPECT_EQ (gain.changesOutside + gain.changesInside, 0);
    EXPECT_DOUBLE_EQ (dial.getValue(), 5.5);

    // The dial now moves "low" only, and returns to its default.
    GestureRecorder low (processor, "low");
    Pointer pointer (dial);
    pointer.down (centreOf (dial));
    pointer.drag (centreOf (dial).translated (0.0f, -24.0f));
    pointer.up (centreOf (dial).translated (0.0f, -24.0f));
    EXPECT_NEAR (getParameter (processor, "low"), 6.5f, 1.0e-4f);
    pointer.doubleClick (centreOf (dial));
    EXPECT_NEAR (getParameter (processor, "low"), 5.5f, 1.0e-4f);
    EXPECT_FLOAT_EQ (getParameter (processor, "gain"), 3.0f);
    EXPECT_EQ (gain.changesOutside + gain.changesInside, 0);
    EXPECT_EQ (low.changesOutside, 0);
}

TEST (DialKnob, UnknownIdLeavesTheDialUnbound)
{
    QuentarixProcessor processor;
    setParameter (processor, "gain", 3.0f);
    for (bool boundBefore : { false, true })
    {
        ui::DialKnob dial;
        juce::Component page;
        std::unique_ptr<SliderAttachment> attachment;
        if (boundBefore)
            ui::detail::setupDial (dial, processor.apvts, "gain", "GAIN", attachment, page);

        ui::detail::setupDial (dial, processor.apvts, "noSuchParameter", "NOTHING", attachment, page);

        EXPECT_EQ (attachment, nullptr);
        EXPECT_FALSE (dial.isDoubleClickReturnEnabled());
        EXPECT_EQ (dial.getParentComponent(), &page);
        EXPECT_EQ (dial.getTitle(), "NOTHING");
        dial.setValue (dial.getMaximum());
        EXPECT_FLOAT_EQ (getParameter (processor, "gain"), 3.0f);
    }
}

TEST (DialKnob, TakesClicksOnlyInsideItsCircle)
{
    QuentarixProcessor processor;
    juce::Component page;
    page.setBounds (0, 0, 200, 200);
    page.setVisible (true);
    juce::Component latch; // a control over the dial's corner square, below the dial
    latch.setBounds (100, 100, 22, 22);
    page.addAndMakeVisible (latch);
    ui::DialKnob dial;
    std::unique_ptr<SliderAttachment> attachment;
    ui::detail::setupDial (dial, processor.apvts, "gain", "GAIN", attachment, page);
    dial.setBounds (100, 100, 80, 80);

    EXPECT_EQ (page.getComponentAt (juce::Point<int> (104, 104)), &latch);
    EXPECT_EQ (page.getComponentAt (juce::Point<int> (140, 140)), &dial);
    EXPECT_EQ (page.getComponentAt (juce::Point<int> (140, 102)), &dial); // top of the circle
    EXPECT_EQ (page.getComponentAt (juce::Point<int> (178, 178)), &page); // empty corner
}

TEST (DialKnob, ActiveCallbackReportsHoverAndPress)
{
    QuentarixProcessor processor;
    BoundDial dial (processor, "gain");
    std::vector<bool> reports;
    dial.onActiveChange = [&] (ui::DialKnob&, bool active) { reports.push_back (active); };
    Pointer pointer (dial);

    // Leaving during a press keeps the readout; releasing outside drops it.
    pointer.enter (centreOf (dial));
    pointer.down (centreOf (dial));
    pointer.exit (centreOf (dial));
    pointer.up (centreOf (dial));
    EXPECT_EQ (reports, (std::vector<bool> { true, true, true, false }));

    // Releasing over the dial keeps it.
    reports.clear();
    pointer.enter (centreOf (dial));
    pointer.down (centreOf (dial));
    pointer.up (centreOf (dial));
    EXPECT_EQ (reports, (std::vector<bool> { true, true, true }));
}

TEST (DialKnob, SmallGlowChangesDoNotRepaint)
{
    ui::DialKnob dial;
    dial.setBounds (0, 0, 60, 60);
    auto& counter = RepaintCounter::installOn (dial);

    dial.setGlowLevel (0.998f);
    EXPECT_EQ (counter.repaints, 0);
    EXPECT_FLOAT_EQ (dial.glowLevel, 1.0f);

    dial.setGlowLevel (0.996f);
    EXPECT_EQ (counter.repaints, 1);
    EXPECT_FLOAT_EQ (dial.glowLevel, 0.996f);
}

// The dial's accessibility handler is juce::Slider's own (a slider role with a value interface that
// wraps each change in a gesture); it exists only inside a window, so only the title is checked here.
TEST (DialKnob, CarriesItsLabelAsAccessibleTitle)
{
    QuentarixProcessor processor;
    BoundDial dial (processor, "gain");
    EXPECT_EQ (dial.getTitle(), "GAIN");
    EXPECT_EQ (dial.label, "GAIN");
    EXPECT_TRUE (dial.isAccessible());
}

TEST (DialKnob, ChangingStyleKeepsDrawing)
{
    QuentarixProcessor processor;
    BoundDial dial (processor, "gain", 3, 120);
    setParameter (processor, "gain", 10.0f);
    (void) snapshot (dial, 1.0f);
    dial.setStyle (0);
    EXPECT_FALSE (dial.dialScaled.isValid());
    EXPECT_EQ (brightestDirection (snapshot (dial, 1.0f), dial, 0.23f * 120.0f, 1.0f), 2);
    dial.setStyle (7); // unknown: the post picture without glow
    EXPECT_FALSE (dial.glow.isValid());
    EXPECT_EQ (brightestDirection (snapshot (dial, 1.0f), dial, 0.36f * 120.0f, 1.0f), 2);
}

TEST (DialKnob, TinyAndHugeDialsKeepTheirCacheWithinThePicture)
{
    for (auto [size, scale, expected] : { std::tuple { 5, 1.0f, 8 }, std::tuple { 300, 2.0f, 400 },
                                          std::tuple { 100, 0.5f, 100 } })
    {
        ui::DialKnob dial;
        dial.setBounds (0, 0, size, size);
        (void) dial.createComponentSnapshot (dial.getLocalBounds(), true, scale);
        EXPECT_EQ (dial.dialScaled.getWidth(), expected) << size << " at " << scale;
        EXPECT_EQ (dial.glowScaled.getWidth(), expected);
    }
}

/** A page-sized bench of every widget of this group, bound to one processor. */
struct WidgetBench : juce::Component
{
    explicit WidgetBench (QuentarixProcessor& processor)
        : mix (*processor.apvts.getParameter ("ctMix"), juce::Colours::orange)
    {
        const char* ids[] { "gain", "low", "comp", "doubler" };
        for (int i = 0; i < 4; ++i)
        {
            ui::detail::setupDial (dials[i], processor.apvts, ids[i], ids[i], attachments[i], *this);
            dials[i].setBounds (i * 90, 0, 80, 80);
        }
        addAndMakeVisible (mix);
        mix.setBounds (0, 90, 120, 30);
        mix.bar = { 10.0f, 20.0f, 110.0f, 20.0f };
        addAndMakeVisible (tuner);
        tuner.setBounds (0, 130, 300, 60);
        setBounds (0, 0, 400, 200);
    }

    ui::DialKnob dials[4];
    std::unique_ptr<SliderAttachment> attachments[4]; // after the dials: destroyed first
    ui::LightBarSlider mix;
    ui::TunerDisplay tuner;
};

TEST (WidgetBenchLifetime, OpensAndClosesManyTimes)
{
    QuentarixProcessor processor;
    for (int round = 0; round < 40; ++round)
    {
        auto bench = std::make_unique<WidgetBench> (processor);
        setParameter (processor, "gain", (float) (round % 11));
        std::thread other ([&] { setParameter (processor, "ctMix", (float) round); });
        other.join();
        bench->tuner.setReading ({ true, true, "A2", (float) round - 20.0f, 110.0f });
        (void) bench->createComponentSnapshot (bench->getLocalBounds(), true, round % 2 == 0 ? 1.0f : 2.0f);
        if (round % 4 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

} // namespace qtx::test
