/*
 * Tests TunerDisplay through what it draws, what it reports to accessibility, how often it asks to
 * repaint and how it answers clicks. Drawing tests run in TunerDrawing, which sets the theme
 * accents to pure green so that a lit segment or wash shows as green well above red, and restores
 * them afterwards. segmentGreen samples the middle of one meter segment in a snapshot. Each
 * setReading call counts as one tick, so hold repeats it until eased values settle before a
 * snapshot is taken.
 */
#include "WidgetTestSupport.h"
#include "ui/Theme.h"
#include "ui/widgets/TunerDisplay.h"

#include <gtest/gtest.h>

namespace qtx::test
{
namespace
{
    using Reading = ui::TunerDisplay::Reading;

    // A value-initialised Reading with every field false, empty or zero, which the tests treat as
    // the tuner switched off.
    const Reading off {};
    constexpr float width = 300.0f;
    constexpr float height = 60.0f;

    // Both leading flags set, note "A2", the given cents and 110, so only the deviation changes
    // between cases.
    Reading pitched (float cents) { return { true, true, "A2", cents, 110.0f }; }

    /** Green accents make lit segments and the wash easy to find. */
    class TunerDrawing : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Theme colours are globals shared by every widget, which is why TearDown must put
            // back the values captured in savedAccent and savedAccentLight.
            ui::Theme::accent = juce::Colour (0xff00ff00);
            ui::Theme::accentLight = juce::Colour (0xff00ff00);
            tuner.setBounds (0, 0, (int) width, (int) height);
        }

        void TearDown() override
        {
            ui::Theme::accent = savedAccent;
            ui::Theme::accentLight = savedAccentLight;
        }

        /** Settles the meter on a steady reading, as a held note does over a few ticks. */
        void hold (const Reading& r)
        {
            // Forty ticks is well past the several ticks the meter needs to ease, as the repaint
            // test shows.
            for (int tick = 0; tick < 40; ++tick)
                tuner.setReading (r);
        }

        /** How much greener than red a segment's middle is: the grey frame colour gives 0. */
        static float segmentGreen (const juce::Image& image, int segment, float scale)
        {
            // The test assumes 41 segments spread over 86% of the width, starting 7% in, and
            // samples at 77% of the height. For segment 20 at scale 1, step = 258 / 41 ≈ 6.29 and
            // x = 21 + 20.5 × 6.29 ≈ 150, which is the centre, at y = 46.
            const float step = 0.86f * width / 41.0f;
            const float x = 0.07f * width + ((float) segment + 0.5f) * step;
            const auto c = image.getPixelAt (juce::roundToInt (x * scale), juce::roundToInt (0.77f * height * scale));
            return c.getFloatGreen() - c.getFloatRed();
        }

        ui::TunerDisplay tuner;

    private:
        // Member initialisers run when the fixture is constructed, before SetUp, so these hold the
        // colours as they were before the test changed them.
        juce::Colour savedAccent = ui::Theme::accent;
        juce::Colour savedAccentLight = ui::Theme::accentLight;
    };
} // namespace

TEST_F (TunerDrawing, MeterLightsTheSegmentOfTheDeviation)
{
    struct Row
    {
        float cents;
        int litSegment;
    };
    // q = (cents / 50 + 1) x 20; beyond +-50 cents the light pins to the end.
    for (const Row row : { Row { -30.0f, 8 }, Row { 0.0f, 20 }, Row { 30.0f, 32 }, Row { 80.0f, 40 }, Row { -95.0f, 0 } })
    {
        // By the formula, 80 gives 52 and is clamped to 40, and -95 gives -18 and is clamped to 0.
        hold (pitched (row.cents));
        // Both display scales are checked, so segment positions must scale with the image rather
        // than snap to whole pixels.
        for (float scale : { 1.0f, 2.0f })
        {
            const auto image = snapshot (tuner, scale);
            EXPECT_GT (segmentGreen (image, row.litSegment, scale), 0.9f) << row.cents << " cents, scale " << scale;
            // Only the five segments named in the rows are checked as dark, not all 41.
            for (int other : { 0, 8, 20, 32, 40 })
            {
                if (other != row.litSegment)
                {
                    EXPECT_LT (segmentGreen (image, other, scale), 0.5f) << row.cents << " cents, segment " << other;
                }
            }
        }
    }
}

TEST_F (TunerDrawing, NoteTakesTheAccentOnlyWhenInTune)
{
    // The most solid pixel of the note area is the letter's core: accent when in tune, grey text otherwise.
    const auto noteCore = [&] (float scale)
    {
        const auto image = snapshot (tuner, scale);
        juce::Colour core;
        // The scan covers the middle 40% of the width and rows from 10% to 60% of the height. It
        // starts from a default Colour, which has zero alpha, so the first opaque pixel always
        // replaces it.
        for (int y = (int) (0.1f * height * scale); y < (int) (0.6f * height * scale); ++y)
            for (int x = (int) (0.3f * width * scale); x < (int) (0.7f * width * scale); ++x)
                if (image.getPixelAt (x, y).getAlpha() > core.getAlpha())
                    core = image.getPixelAt (x, y);
        return core;
    };

    // Scale 1 is revisited after 2, so a result left over from the scale-2 drawing would make the
    // final pass fail.
    for (float scale : { 1.0f, 2.0f, 1.0f })
    {
        // One cent is inside the in-tune window and 20 cents is well outside it. hold lets the
        // glow settle each way before the snapshot.
        hold (pitched (1.0f));
        const auto inTune = noteCore (scale);
        EXPECT_GT (inTune.getFloatGreen() - inTune.getFloatRed(), 0.5f) << "scale " << scale;
        hold (pitched (20.0f));
        const auto outOfTune = noteCore (scale);
        // Grey means green within 0.05 of red, and red above 0.6 rules out a dark or empty pixel
        // passing as grey.
        EXPECT_NEAR (outOfTune.getFloatGreen(), outOfTune.getFloatRed(), 0.05f) << "scale " << scale;
        EXPECT_GT (outOfTune.getFloatRed(), 0.6f) << "scale " << scale;
    }
}

TEST_F (TunerDrawing, EmptyStatesTellOffFromListening)
{
    // Off: nothing lit, "CLICK TO TUNE". On without a pitch: the centre glows faintly, "PLAY A STRING".
    tuner.setReading (off);
    const auto idle = snapshot (tuner, 2.0f);
    // On, but with no pitch and no note name.
    tuner.setReading ({ true, false, {}, 0.0f, 0.0f });
    const auto listening = snapshot (tuner, 2.0f);

    EXPECT_LT (segmentGreen (idle, 20, 2.0f), 0.05f);
    EXPECT_GT (segmentGreen (listening, 20, 2.0f), 0.2f);
    EXPECT_LT (segmentGreen (listening, 8, 2.0f), 0.05f);

    // The same value interface is read again after the reading changes, so its text must be worked
    // out when it is asked for, not when the handler is made.
    const auto handler = tuner.createAccessibilityHandler();
    auto* value = handler->getValueInterface();
    EXPECT_EQ (value->getCurrentValueAsString(), "PLAY A STRING");
    tuner.setReading (off);
    EXPECT_EQ (value->getCurrentValueAsString(), "CLICK TO TUNE");
}

TEST_F (TunerDrawing, HoverWashesThePanelOnlyWhileOff)
{
    // The pixel at (5, 5) sits in the panel's corner, away from the meter. Because the accent is
    // green, the green channel measures the wash alone.
    Pointer pointer (tuner);
    const auto wash = [&] { return snapshot (tuner, 1.0f).getPixelAt (5, 5).getFloatGreen(); };
    EXPECT_EQ (wash(), 0.0f);
    pointer.enter ({ 10.0f, 10.0f });
    EXPECT_GT (wash(), 0.0f);
    // The pointer is still inside, yet switching on must remove the wash.
    tuner.setReading ({ true, false, {}, 0.0f, 0.0f });
    EXPECT_EQ (wash(), 0.0f);
}

TEST (TunerDisplay, InTuneBelowThreeCentsGlowsIn)
{
    struct Row
    {
        float cents;
        float glowAfterOneTick;
    };
    // Rows just inside and exactly on the 3-cent edge in both directions: the window is open below
    // 3 and closed at 3.
    for (const Row row : { Row { 2.9f, 0.3f }, Row { -2.9f, 0.3f }, Row { 3.0f, 0.0f }, Row { -3.0f, 0.0f } })
    {
        // A fresh tuner for each row, so the glow always starts from 0.
        ui::TunerDisplay tuner;
        tuner.setReading (pitched (row.cents));
        EXPECT_FLOAT_EQ (tuner.inTuneGlow, row.glowAfterOneTick) << row.cents;
    }

    ui::TunerDisplay tuner;
    tuner.setReading (pitched (0.0f));
    tuner.setReading (pitched (0.0f));
    // The expected values fit a glow that moves 30% of the way to its target each tick: 0 → 0.3 →
    // 0.3 + 0.7 × 0.3 = 0.51.
    EXPECT_FLOAT_EQ (tuner.inTuneGlow, 0.51f);
    tuner.setReading ({ false, true, "A2", 0.0f, 110.0f }); // switched off mid-note: no glow
    // Toward 0 at the same rate: 0.51 × 0.7 = 0.357.
    EXPECT_FLOAT_EQ (tuner.inTuneGlow, 0.357f);
}

TEST (TunerDisplay, CentsCarryTheirSign)
{
    ui::TunerDisplay tuner;
    const auto handler = tuner.createAccessibilityHandler();
    auto* value = handler->getValueInterface();
    struct Row
    {
        float cents;
        const char* text;
    };
    // Both 0.06 and 0.05 print as 0.1, but only 0.06 gets a plus sign. Negative values keep their
    // minus and are shown to one decimal.
    for (const Row row : { Row { 0.06f, "A2 +0.1 cents" }, Row { 0.05f, "A2 0.1 cents" }, Row { 0.0f, "A2 0.0 cents" },
                           Row { -12.34f, "A2 -12.3 cents" } })
    {
        tuner.setReading (pitched (row.cents));
        EXPECT_EQ (value->getCurrentValueAsString(), row.text);
    }
}

TEST (TunerDisplay, RepaintsOnlyWhenSomethingVisibleMoved)
{
    ui::TunerDisplay tuner;
    tuner.setBounds (0, 0, 300, 60);
    // Installed after setBounds, so resizing is never counted.
    auto& counter = RepaintCounter::installOn (tuner);

    // An off reading on a tuner that is already off changes nothing visible.
    tuner.setReading (off);
    EXPECT_EQ (counter.repaints, 0);

    tuner.setReading (pitched (10.0f));
    EXPECT_EQ (counter.repaints, 1);

    for (int tick = 0; tick < 40; ++tick)
        tuner.setReading (pitched (10.0f));
    const int settled = counter.repaints;
    EXPECT_GT (settled, 2); // the meter eased over several ticks
    // A change of 0.04 cents must not repaint, while 0.2 cents must repaint exactly once.
    tuner.setReading (pitched (10.04f));
    EXPECT_EQ (counter.repaints, settled);

    tuner.setReading (pitched (10.2f));
    EXPECT_EQ (counter.repaints, settled + 1);
}

TEST (TunerDisplay, ClicksAndPressesCallOnClick)
{
    ui::TunerDisplay tuner;
    tuner.setBounds (0, 0, 300, 60);
    int clicks = 0;
    Pointer pointer (tuner);

    // A click with no callback set must do nothing, and must not be counted once one is set.
    pointer.click ({ 10.0f, 10.0f }); // no callback set yet
    tuner.onClick = [&] { ++clicks; };
    pointer.click ({ 10.0f, 10.0f });
    // A press inside that is released outside the bounds is not a click.
    pointer.down ({ 10.0f, 10.0f });
    pointer.up ({ 300.0f, 10.0f }); // released outside
    EXPECT_EQ (clicks, 1);

    const auto handler = tuner.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button);
    EXPECT_EQ (handler->getTitle(), "TUNER");
    // The accessibility press reaches the same onClick and reports that it was handled.
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (clicks, 2);
}

} // namespace qtx::test
