/*
 * Tests the film-grain overlay by ticking it the way the editor's timer does. They check when
 * flickers start and stop and the random values they draw, the flicker envelope's shape, that the
 * overlay ignores the mouse, and the grain and scan-line pixels in rendered snapshots. EditorTicks
 * holds the overlay and an optional RepaintCounter, and its running count decides which ticks also
 * draw a new grain frame. GreyWindow puts the overlay over flat mid-grey, so pixel values can be
 * measured against 128. Tests that read flicker pixels tick first until a flicker is under way.
 */
#include "WidgetTestSupport.h"
#include "ui/GrainOverlay.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace qtx::test
{
namespace
{
    using ui::GrainOverlay;

    /** Drives the overlay as the editor's timer does: a new frame every third tick, the flicker every tick. */
    struct EditorTicks
    {
        /** One tick; true when the flicker asked for a repaint (seen only with a counter installed). */
        bool tick()
        {
            // The count starts at 0, so ticks 3, 6, 9 and so on draw a frame: 149 ticks give 49
            // frames.
            if (++count % 3 == 0)
                overlay.advanceFrame();
            // Sampling the counter before the flicker call makes the result reflect only the
            // flicker's repaint, not the frame's.
            const int before = counter != nullptr ? counter->repaints : 0;
            overlay.flicker();
            return counter != nullptr && counter->repaints > before;
        }

        // A reference, so the struct must not outlive the overlay it was built on.
        GrainOverlay& overlay;
        RepaintCounter* counter = nullptr;
        int count = 0;
    };

    /** Mid grey under the overlay, so the grain and the flicker show both ways. */
    struct GreyWindow : juce::Component
    {
        GreyWindow (int width, int height)
        {
            // Opaque and visible so a snapshot paints this grey under the overlay.
            setOpaque (true);
            setVisible (true);
            setBounds (0, 0, width, height);
            addAndMakeVisible (overlay);
            overlay.setBounds (getLocalBounds());
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff808080)); }

        std::shared_ptr<void> fonts = ui::Theme::acquireFonts();
        GrainOverlay overlay;
    };

    // Averages the green channel of one row. With grey input and grey output, green stands for
    // brightness.
    float rowMean (const juce::Image& image, int y)
    {
        float sum = 0.0f;
        for (int x = 0; x < image.getWidth(); ++x)
            sum += (float) image.getPixelAt (x, y).getGreen();
        return sum / (float) image.getWidth();
    }
} // namespace

TEST (GrainOverlay, FlickersFollowTheirScheduleFromConstruction)
{
    GrainOverlay overlay;
    overlay.setBounds (0, 0, 1600, 800);
    // The counter is installed before the first tick, so every repaint since construction is
    // counted.
    EditorTicks ticks { overlay, &RepaintCounter::installOn (overlay) };

    for (int t = 1; t < 150; ++t)
        ASSERT_FALSE (ticks.tick()) << "tick " << t;
    // 149 ticks hold 49 multiples of 3, so each repaint so far came from a frame.
    EXPECT_EQ (ticks.counter->repaints, 49) << "only the frames repaint while idle";

    EXPECT_FALSE (ticks.tick()) << "the start itself repaints nothing";
    // Tick 150 is also the 50th frame, which is why 100 random offsets are skipped below.
    ASSERT_EQ (overlay.getFlickerPos(), 0) << "the first flicker starts on the 150th tick";

    // Seeded with 7: the 50 frames so far drew two offsets each, then the flicker its length and level.
    juce::Random replay (7);
    for (int i = 0; i < 100; ++i)
        replay.nextInt (256);
    // 10 plus a value in 0..15 gives 10..25, the same range asserted for every later flicker.
    const int length = 10 + replay.nextInt (16);
    const float level = replay.nextFloat() * 0.3f;
    EXPECT_EQ (overlay.getFlickerLength(), length);
    EXPECT_FLOAT_EQ (overlay.getFlickerLevel(), level);

    for (int flickers = 0; flickers < 3; ++flickers)
    {
        SCOPED_TRACE (flickers);
        const int l = overlay.getFlickerLength();
        ASSERT_GE (l, 10);
        ASSERT_LE (l, 25);
        const float startLevel = overlay.getFlickerLevel();
        // A flicker of length l takes l + 1 ticks, positions 0 to l, before its position returns
        // to -1.
        for (int i = 1; i <= l + 1; ++i)
            ASSERT_TRUE (ticks.tick()) << "every tick of a flicker repaints, the last included";
        EXPECT_EQ (overlay.getFlickerPos(), -1);
        // The level is expected to move by 1/l per tick. With l = 10 it grows by 1.1 over the 11
        // ticks.
        EXPECT_NEAR (overlay.getFlickerLevel(), startLevel + (float) (l + 1) / (float) l, 1.0e-5f);

        // The idle stretch is redrawn after each flicker and must lie in 120..419 ticks.
        const int idle = overlay.getIdleTicks();
        ASSERT_GE (idle, 120);
        ASSERT_LE (idle, 419);
        for (int i = 1; i <= idle; ++i)
            ASSERT_FALSE (ticks.tick());
        ASSERT_EQ (overlay.getFlickerPos(), 0) << "the next flicker starts after exactly the idle ticks";
    }
}

TEST (GrainOverlay, EnvelopeRisesOverTheFirstFifthAndFallsOverTheLastQuarter)
{
    struct Case { int position; float envelope; };
    // With length 10 the rise covers the first fifth, 2 steps (0, 0.5, 1). The fall covers the
    // last quarter, 2.5 steps from 7.5, so position 8 gives 2/2.5 = 0.8 and position 9 gives 0.4.
    // Positions past the end stay 0.
    for (const auto& c : { Case { 0, 0.0f }, Case { 1, 0.5f }, Case { 2, 1.0f }, Case { 5, 1.0f }, Case { 7, 1.0f },
                           Case { 8, 0.8f }, Case { 9, 0.4f }, Case { 10, 0.0f }, Case { 11, 0.0f } })
        EXPECT_NEAR (GrainOverlay::flickerEnvelope (c.position, 10), c.envelope, 1.0e-6f) << c.position;
    EXPECT_EQ (GrainOverlay::flickerEnvelope (0, 0), 0.0f) << "no flicker, no light";
}

TEST (GrainOverlay, NeverTakesClicks)
{
    GreyWindow window (400, 200);
    // The window, not the overlay, is hit at a point the overlay covers, so the overlay lets mouse
    // events through to what lies under it.
    EXPECT_EQ (window.getComponentAt (100, 100), &window);
}

TEST (GrainOverlay, GrainTilesFaintlyAtItsScaledSize)
{
    struct Case { int width; float scale; int physicalTile; };
    // The tile is 256 logical pixels at width 1600 and grows with width: 256 × 2560 / 1600 =
    // 409.6, rounded to 410. The scale multiplies it into physical pixels.
    for (const auto& c : { Case { 1600, 1.0f, 256 }, Case { 1600, 2.0f, 512 }, Case { 2560, 1.0f, 410 } })
    {
        SCOPED_TRACE (juce::String (c.width) + " at scale " + juce::String (c.scale));
        GreyWindow window (c.width, c.width / 2);
        EditorTicks ticks { window.overlay };
        ticks.tick();
        ticks.tick();
        ticks.tick(); // a frame at a random offset

        const auto image = snapshot (window, c.scale);
        int grained = 0, samples = 0;
        // Each sample stays one tile short of the edge, so the pixel a tile away in x and in y
        // exists.
        for (int y = 3; y + c.physicalTile < image.getHeight(); y += 37)
        {
            for (int x = 5; x + c.physicalTile < image.getWidth(); x += 29)
            {
                const auto p = image.getPixelAt (x, y);
                ASSERT_LE (std::abs (p.getGreen() - 128), 24) << "at most 9 % of the grain shows";
                ASSERT_EQ (p, image.getPixelAt (x + c.physicalTile, y)) << x << ", " << y;
                ASSERT_EQ (p, image.getPixelAt (x, y + c.physicalTile)) << x << ", " << y;
                grained += p.getGreen() != 128 ? 1 : 0;
                ++samples;
            }
        }
        // More than a third of the samples must differ from the grey, so the grain is not just
        // faint but present.
        EXPECT_GT (grained, samples / 3);
    }
}

TEST (GrainOverlay, FlickerDrawsScanLinesAndABrightBand)
{
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        GreyWindow window (1600, 800);
        EditorTicks ticks { window.overlay };
        while (window.overlay.getFlickerPos() < 0)
            ticks.tick();
        // Half the length lands in the envelope's flat top for any length from 10 to 25.
        const int middle = window.overlay.getFlickerLength() / 2; // the envelope is 1 mid-flicker
        while (window.overlay.getFlickerPos() != middle)
            ticks.tick();

        const auto image = snapshot (window, scale);
        const auto physical = [scale] (float y) { return juce::roundToInt (y * scale); };
        // As the level goes from 0 to 1 the band centre moves from -80 to 880, sweeping past both
        // edges of the 800-high window.
        const float y0 = (800.0f + 160.0f) * window.overlay.getFlickerLevel() - 80.0f;
        // Keeping the band well inside leaves rows both near it and at least 150 away from it.
        ASSERT_GT (y0, 100.0f);
        ASSERT_LT (y0, 600.0f);

        // Step 3, lines 1 high, half a step down on odd ticks; far from the band.
        const int firstLine = middle % 2;
        // An 18/255 darkening over grey 128 lowers it by about 9 levels.
        const float expectedDarkening = 128.0f * 18.0f / 255.0f;
        for (int y = 3 + firstLine; y < 798; y += 3)
        {
            // Rows near the band are lifted by it, so only distant rows measure the scan lines
            // alone.
            if (std::abs ((float) y - y0) < 70.0f)
                continue;
            const float line = rowMean (image, physical ((float) y));
            const float between = rowMean (image, physical ((float) y + 1.0f));
            ASSERT_NEAR (between - line, expectedDarkening, 2.0f) << "row " << y;
        }

        // The band's middle and the thin line below it lift the grey between the scan lines.
        const auto gapRowNear = [&] (float y) { return physical ((float) (3 * (int) std::floor (y / 3.0f) + 2 - firstLine)); };
        const float far = rowMean (image, gapRowNear (y0 + 150.0f));
        EXPECT_GT (rowMean (image, gapRowNear (y0)) - far, 2.5f);
    }
}

} // namespace qtx::test
