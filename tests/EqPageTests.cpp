/*
 * Tests the EQ page's fader panel, shelf dials and switch against the processor that drives them.
 * The fixture builds a processor, an EQ page sized 1504 x 624 and a reference to the page's
 * faders. Tests set parameters through the processor and call page.refresh() so the faders pick
 * the values up. They then compare the drawn curve, the painted pixels or the parameter gestures
 * from simulated pointer events with what the EQ itself computes. A table of gesture cases drives
 * a standalone EqFaders at a fixed size. A derived fixture feeds audio through the processor and a
 * spectrum analyzer each tick to check repaints.
 */
#include "PageTestSupport.h"
#include "ProcessorTestSupport.h"
#include "WidgetGestureTable.h"
#include "WidgetTestSupport.h"

#include "assets/ArtLayout.h"
#include "core/ParameterLayout.h"
#include "dsp/GraphicEq.h"
#include "ui/Theme.h"
#include "ui/pages/EqPage.h"
#include "ui/pages/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

namespace qtx::test
{
namespace
{
using ui::EqFaders;
// Taken from EqFaders so loops, case arrays and the gesture checks all match the faders' column
// count.
constexpr int numBands = EqFaders::numBands;

/** The y of a path at x, on the straight segment that spans x. */
float pathYAt (const juce::Path& path, float x)
{
    // Flattens the path into straight segments and interpolates linearly on the first one whose x
    // range holds x, in either direction. A vertical segment (x1 == x2) yields its start y instead
    // of dividing by zero. Example: a segment from (0, 10) to (10, 20) gives 10 + 10 x 4 / 10 = 14
    // at x = 4.
    juce::PathFlatteningIterator it (path);
    while (it.next())
        if ((it.x1 <= x && x <= it.x2) || (it.x2 <= x && x <= it.x1))
            return it.x1 == it.x2 ? it.y1 : it.y1 + (it.y2 - it.y1) * (x - it.x1) / (it.x2 - it.x1);
    // A non-fatal failure, and 0 is returned so the caller's comparison still runs and fails too.
    ADD_FAILURE() << "the path does not reach x = " << x;
    return 0.0f;
}

// Member order matters: the processor exists before the page that reads it, and the faders
// reference binds to the already-built page.
class EqPageTest : public ::testing::Test
{
protected:
    // The pixel scales the drag tests rely on, such as 210 pixels for 24 dB, hold at this size.
    void SetUp() override { page.setSize (1504, 624); }

    /** The EQ's own response at a panel x, in panel pixels: what the curve must show. */
    float expectedCurveY (float x) const
    {
        // Builds the gain array GraphicEq::magnitudeDb takes: the band gains as the faders hold
        // them, then the two shelf slots overwritten with the shelf gains.
        std::array<float, GraphicEq::numGains> gains {};
        std::copy (std::begin (faders.bandDb), std::end (faders.bandDb), gains.begin());
        gains[GraphicEq::lowShelfIndex] = faders.lowDb;
        gains[GraphicEq::highShelfIndex] = faders.highDb;
        // Maps a panel x to a frequency: column 0 is 31.25 Hz and each column spacing doubles it.
        // Half a spacing past column 0 gives 31.25 x sqrt 2, about 44.2 Hz.
        const double f = 31.25 * std::exp2 ((x - faders.columnX[0]) / faders.spacing());
        // The response at 48 kHz, clamped to ±15 dB. The "beyond the drawn range" case depends on
        // this clamp.
        const auto dB = juce::jlimit (-15.0, 15.0, GraphicEq::magnitudeDb (gains.data(), f, 48000.0));
        return faders.yForDb ((float) dB);
    }

    // The centre of a band's thumb: its column, at the height of its current gain.
    juce::Point<float> thumb (int band) const { return { faders.columnX[band], faders.yForDb (faders.bandDb[band]) }; }
    // Read from the processor, not the faders, so tests can check that the two agree.
    float bandValue (int band) { return getParameter (processor, eqBandIds[band]); }

    QuentarixProcessor processor;
    // Holds the theme's fonts for as long as the fixture and its page live.
    std::shared_ptr<void> fonts = ui::Theme::acquireFonts();
    ui::EqPage page { processor };
    EqFaders& faders = page.faders;
};

TEST_F (EqPageTest, ControlsSitOnTheirSeatsWithoutSharingAPoint)
{
    namespace art = qtx::art::eq;
    // Each seat pairs a control with the art layout's centre point for it; the faders' seat is the
    // middle of the panel art.
    expectSoundLayout (page, [&]
    {
        return std::vector<Seat> {
            { "faders", &page.faders, { (art::panel.x1 + art::panel.x2) / 2, (art::panel.y1 + art::panel.y2) / 2 } },
            { "LOW SHELF", &page.lowShelfDial, { art::shelves[0].x, art::shelves[0].y } },
            { "HIGH SHELF", &page.highShelfDial, { art::shelves[1].x, art::shelves[1].y } },
            { "EQ switch", &page.eqSwitch, { art::pedalX, art::pedalY } },
        };
    });
}

TEST_F (EqPageTest, TheCurveFollowsTheEqResponseOnAndBetweenTheColumns)
{
    struct Case
    {
        const char* name;
        std::array<float, numBands> bands;
        float low, high;
    };
    // A zigzag stresses the curve between alternating columns, a lone top band tests one end, and
    // all-high gains push the response past the clamp.
    const Case cases[] {
        { "zigzag with shelves", { 9, -9, 9, -9, 9, -9, 9, -9, 9, -9 }, 6, -6 },
        { "16 kHz alone", { 0, 0, 0, 0, 0, 0, 0, 0, 0, 12 }, 0, 0 },
        { "beyond the drawn range", { 12, 12, 12, 12, 12, 12, 12, 12, 12, 12 }, 24, 24 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Set through the processor, then refreshed, so the faders receive the values the way the
        // editor delivers them.
        for (int k = 0; k < numBands; ++k)
            setParameter (processor, eqBandIds[k], c.bands[(size_t) k]);
        setParameter (processor, "eqLow", c.low);
        setParameter (processor, "eqHigh", c.high);
        page.refresh();

        // The path, on every column (under the thumbs) and halfway between columns.
        const float s = faders.spacing();
        for (int k = 0; k < numBands; ++k)
        {
            // Checked within 0.05 pixel on each column and within 0.5 pixel halfway to the next
            // one.
            EXPECT_NEAR (pathYAt (faders.curve, faders.columnX[k]), expectedCurveY (faders.columnX[k]), 0.05f) << "band " << k;
            // The last column has no right neighbour, so there are numBands - 1 halfway points.
            if (k + 1 < numBands)
            {
                EXPECT_NEAR (pathYAt (faders.curve, faders.columnX[k] + s / 2), expectedCurveY (faders.columnX[k] + s / 2), 0.5f)
                    << "after band " << k;
            }
        }

        // What is painted, halfway between columns where nothing else is drawn: the curve's
        // bright core is its greenest pixel.
        const auto shot = snapshot (faders, 1.0f);
        for (int k = 0; k + 1 < numBands; ++k)
        {
            // Rounded to a whole pixel column; the expected y is computed at this same rounded x.
            const int x = juce::roundToInt (faders.columnX[k] + s / 2);
            int coreY = -1;
            // Scans the column from top to bottom. The strict > keeps the topmost row when several
            // share the highest green.
            for (int y = 0, greenest = -1; y < shot.getHeight(); ++y)
                if (const int green = shot.getPixelAt (x, y).getGreen(); green > greenest)
                    std::tie (greenest, coreY) = std::pair (green, y);
            // Adding 0.5 moves from the pixel's top edge to its centre before comparing, within
            // 1.5 pixels.
            EXPECT_NEAR ((float) coreY + 0.5f, expectedCurveY ((float) x), 1.5f) << "between bands " << k << " and " << k + 1;
        }
    }
}

TEST_F (EqPageTest, ADragMovesItsBandInOneGesture)
{
    struct Case
    {
        const char* name;
        float pressBelowThumb; // pixels
        float dragBy;          // pixels, up is negative
        float expectedDb;
    };
    // 210 pixels span 24 dB at this size.
    const Case cases[] {
        { "grab the thumb, drag up 40", 5, -40, 40 * 24 / 210.0f },
        { "press below the thumb: it jumps to the pointer", 50, 0, -50 * 24 / 210.0f },
        { "drag far past the top", 0, -400, 12 },
    };
    // Band 5, with band 6 watched as the neighbour that must stay untouched.
    const int band = 5;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Reset to 0 dB each case, so every expected value is an offset from 0.
        setParameter (processor, eqBandIds[band], 0);
        page.refresh();
        // The recorders are made after the reset, so the only events after them come from the
        // pointer.
        GestureRecorder recorder (processor, eqBandIds[band]);
        GestureRecorder neighbour (processor, eqBandIds[band + 1]);
        Pointer pointer (faders);

        const auto press = thumb (band).translated (0, c.pressBelowThumb);
        pointer.down (press);
        // Ten evenly spaced drag events. A dragBy of -40 moves to -4, -8, ... -40 pixels from the
        // press.
        for (int step = 1; step <= 10; ++step)
            pointer.drag (press.translated (0, c.dragBy * (float) step / 10));
        pointer.up (press.translated (0, c.dragBy));

        // The whole press-drag-release must be a single gesture: one begin, one end, and every
        // change inside it.
        EXPECT_EQ (recorder.begins, 1);
        EXPECT_EQ (recorder.ends, 1);
        EXPECT_EQ (recorder.changesOutside, 0);
        EXPECT_GT (recorder.changesInside, 0);
        // The expectation is rounded to 0.1 dB. Dragging up 40 gives 40 x 24 / 210 = 4.571,
        // compared as 4.6 within 0.051. Pressing 50 below gives -5.714, compared as -5.7, and the
        // far drag stops at 12.
        EXPECT_NEAR (bandValue (band), std::round (c.expectedDb * 10) / 10, 0.051f);
        // The faders' own copy of the band must match the parameter after the release.
        EXPECT_FLOAT_EQ (faders.bandDb[band], bandValue (band));
        EXPECT_EQ (neighbour.begins + neighbour.changesInside + neighbour.changesOutside, 0);
    }
}

TEST_F (EqPageTest, AShiftDragMovesAQuarterAsFar)
{
    const int band = 3;
    // Resets band 3 and drags it up 40 pixels in 40 one-pixel events, so each event's step is
    // small. Returns the band's final value.
    const auto dragUp40 = [&] (juce::ModifierKeys mods)
    {
        setParameter (processor, eqBandIds[band], 0);
        page.refresh();
        Pointer pointer (faders);
        const auto start = thumb (band);
        pointer.down (start, mods);
        for (int step = 1; step <= 40; ++step)
            pointer.drag (start.translated (0, (float) -step));
        pointer.up (start.translated (0, -40));
        return bandValue (band);
    };

    const float plain = dragUp40 (juce::ModifierKeys::leftButtonModifier);
    const float fine = dragUp40 (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));

    // An unmodified drag of 40 pixels gives 40 x 24 / 210, about 4.57 dB. The fine drag should
    // land near 1.14.
    EXPECT_NEAR (plain, 40 * 24 / 210.0f, 0.051f);
    // Each event moves the thumb a quarter pixel, under the 0.1 dB step: the steps must add up.
    EXPECT_NEAR (fine, plain / 4, 0.1f);
}

TEST_F (EqPageTest, GesturesOutsideEveryBandChangeNothing)
{
    // Distinct values from -4.5 (band 0) to 4.5 (band 9), so any change to any band shows.
    for (int k = 0; k < numBands; ++k)
        setParameter (processor, eqBandIds[k], (float) k - 4.5f);
    page.refresh();

    // Held by pointer, so growing the vector never moves a recorder that is already attached.
    std::vector<std::unique_ptr<GestureRecorder>> recorders;
    for (const char* id : eqBandIds)
        recorders.push_back (std::make_unique<GestureRecorder> (processor, id));

    Pointer pointer (faders);
    const float s = faders.spacing();
    // Points 0.6 of a spacing beyond the outer columns, one at centre height and one at the top,
    // past the midpoint a neighbour column would claim.
    for (const juce::Point<float> outside : { juce::Point<float> (faders.columnX[0] - 0.6f * s, faders.centre),
                                              juce::Point<float> (faders.columnX[numBands - 1] + 0.6f * s, faders.top) })
    {
        SCOPED_TRACE (outside.toString());
        pointer.down (outside);
        pointer.drag (outside.translated (0, -30));
        pointer.up (outside.translated (0, -30));
        pointer.doubleClick (outside);
        pointer.wheel (1.0f, outside);
        // After every gesture at the point, no band may be left as the drag target.
        EXPECT_EQ (faders.dragBand, -1);
    }

    for (int k = 0; k < numBands; ++k)
    {
        // Every band: no gesture opened or closed, no change reported, value as set.
        EXPECT_EQ (recorders[(size_t) k]->begins + recorders[(size_t) k]->ends, 0) << eqBandIds[k];
        EXPECT_EQ (recorders[(size_t) k]->changesInside + recorders[(size_t) k]->changesOutside, 0) << eqBandIds[k];
        EXPECT_FLOAT_EQ (bandValue (k), (float) k - 4.5f);
    }
}

/** A panel of 600 x 300 with columns 60 pixels apart from x 30 and 200 pixels for 24 dB, so the
    1 kHz thumb stands at (330, 150 - 25 / 3 x dB). */
WidgetGestureCase fadersCase (std::string name, float startDb, std::function<void (juce::Component&, Pointer&)> act,
                              int gesturePairs, float expectedDb, int minChangesInside)
{
    // Builds a standalone EqFaders at 600 x 300 with columns at 30 + 60k, giving the faders the 50
    // and 250 rows with the columns. At 3 dB the 1 kHz thumb stands at 150 - 25 = 125, where the
    // double-click case presses.
    const auto make = [] (QuentarixProcessor& processor) -> std::unique_ptr<juce::Component>
    {
        auto faders = std::make_unique<EqFaders> (processor.apvts);
        faders->setBounds (0, 0, 600, 300);
        float columns[numBands];
        for (int k = 0; k < numBands; ++k)
            columns[k] = 30.0f + 60.0f * (float) k;
        faders->setLayout (columns, 50.0f, 250.0f);
        return faders;
    };
    // Every case acts on "eq1k", the band whose column is x 330.
    return { std::move (name), "eq1k", startDb, make, std::move (act), gesturePairs, expectedDb, minChangesInside };
}

const WidgetGestureCase fadersCases[] {
    fadersCase ("EqFadersDragUpHalfTheTravel", 0.0f,
                [] (juce::Component&, Pointer& p)
                {
                    // The press at 150 is the thumb at 0 dB. Ending 50 pixels up gives 50 x 3 / 25
                    // = 6 dB; the 1-pixel sideways drift must not lose the band. Two drag events
                    // give at least two changes.
                    p.down ({ 330.0f, 150.0f });
                    p.drag ({ 330.0f, 120.0f });
                    p.drag ({ 331.0f, 100.0f });
                    p.up ({ 331.0f, 100.0f });
                },
                1, 6.0f, 2),
    // Both presses grab the thumb where it stands, each in a gesture of its own; after the
    // second release the double-click sets 0 dB.
    fadersCase ("EqFadersDoubleClickReturnsToZero", 3.0f,
                [] (juce::Component&, Pointer& p) { p.doubleClick ({ 330.0f, 125.0f }); }, 3, 0.0f, 1),
    fadersCase ("EqFadersWheelNotchUp", 1.0f, [] (juce::Component&, Pointer& p) { p.wheel (0.2f, { 330.0f, 200.0f }); },
                1, 1.5f, 1),
};

// The wheel case starts at 1 dB, turns 0.2 of a notch in the band's column below its thumb, and
// expects 1.5 dB.
INSTANTIATE_TEST_SUITE_P (EqFaders, WidgetGestures, ::testing::ValuesIn (fadersCases), widgetGestureCaseName);

/** The page as the editor drives it: a processor playing, an analyzer fed every tick. */
class EqPageWithSignal : public EqPageTest
{
protected:
    static constexpr double sampleRate = 48000;
    // 1584 samples at 48 kHz are 0.033 s, one editor tick.
    static constexpr int tickSamples = 1584; // 33 ms

    // Prepares the processor for 512-sample blocks at 48 kHz and points the page at the analyzer,
    // so refresh can draw a spectrum.
    void SetUp() override
    {
        EqPageTest::SetUp();
        processor.prepareToPlay (sampleRate, 512);
        page.analyzer = &analyzer;
    }

    /** One editor tick with `playing` or silence going through the processor. */
    void tick (bool playing)
    {
        // The next slice of the riff from riffPosition, or a tick of zeros.
        const auto input = playing ? std::vector<float> (riff.begin() + riffPosition, riff.begin() + riffPosition + tickSamples)
                                   : std::vector<float> (tickSamples, 0.0f);
        // Wraps the position modulo (size - tickSamples) so the next slice always fits. The
        // 96000-sample riff keeps it below 94416.
        riffPosition = (riffPosition + tickSamples) % (int) (riff.size() - tickSamples);
        // The order matters: audio first, then the analyzer reads the processor, then the page
        // refreshes from both.
        processInBlocks (processor, input, { 512 });
        analyzer.update (processor);
        page.refresh();
    }

    ui::SpectrumAnalyzer analyzer;
    const std::vector<float> riff = pluckedRiff (sampleRate, (int) sampleRate * 2);
    int riffPosition = 0;
};

TEST_F (EqPageWithSignal, RepaintsLeaveNothingStale)
{
    int noSky = 0;
    // Finds the index of the preset named "No Sky" for the "preset applied" action.
    while (processor.presetManager->entries[(size_t) noSky].name != "No Sky")
        ++noSky;

    // Runs once at each scale, so partial repaints are checked at 1x and 2x.
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        // After every action the screen is flushed, and the area it reports as stale must be
        // empty.
        auto& screen = PartialRepaintScreen::installOn (page, scale);
        Pointer onFaders (faders), onDial (page.lowShelfDial), onSwitch (page.eqSwitch);
        const auto switchCentre = page.eqSwitch.getLocalBounds().toFloat().getCentre();
        const auto dialCentre = page.lowShelfDial.getLocalBounds().toFloat().getCentre();
        const auto ticks = [&] (int count, bool playing)
        {
            for (int i = 0; i < count; ++i)
            {
                tick (playing);
                screen.flush();
            }
        };

        // The actions run in order, and several build on the one before: hover then next band,
        // drag then release, touch then turn then release a dial, switch off then on.
        const std::pair<const char*, std::function<void()>> actions[] {
            { "riff playing", [&] { ticks (12, true); } },
            { "hover a band", [&] { onFaders.move (thumb (2)); } },
            { "hover the next band", [&] { onFaders.move (thumb (3)); } },
            { "drag a band", [&] { onFaders.down (thumb (3)); onFaders.drag (thumb (3).translated (0, -60)); } },
            { "release it", [&] { onFaders.up (thumb (3)); ticks (1, true); } },
            { "wheel and double-click", [&] { onFaders.wheel (1, thumb (7)); onFaders.doubleClick (thumb (3)); } },
            { "leave the faders", [&] { onFaders.exit ({ 0, 0 }); } },
            { "touch a shelf dial", [&] { onDial.enter (dialCentre); onDial.down (dialCentre); } },
            { "turn it", [&] { onDial.drag (dialCentre.translated (0, -50)); } },
            { "let it go", [&] { onDial.up (dialCentre.translated (0, -50)); onDial.exit ({ 0, 0 }); } },
            { "switch the EQ off", [&] { onSwitch.enter (switchCentre); onSwitch.click (switchCentre); ticks (3, true); } },
            { "its lamp out", [&] { ticks (25, true); } },
            { "switch it on", [&] { onSwitch.click (switchCentre); onSwitch.exit ({ 0, 0 }); ticks (25, true); } },
            { "channel change", [&]
              {
                  // The editor eases the accent and repaints everything that wears it.
                  setParameter (processor, "channel", 0);
                  processor.accentColour = ui::Theme::channelAccent[0];
                  processor.accentLightColour = ui::Theme::channelAccentLight[0];
                  page.repaint();
                  ticks (1, true);
              } },
            { "preset applied", [&] { processor.presetManager->applyPreset (noSky); ticks (2, true); } },
            { "silence", [&] { ticks (20, false); } },
        };

        for (const auto& [name, action] : actions)
        {
            SCOPED_TRACE (name);
            action();
            screen.flush();
            EXPECT_TRUE (screen.staleArea().isEmpty()) << screen.staleArea().toString();
        }

        // Restores preset 0, the channel accents at index 2 and an uncached page before the next
        // scale's pass.
        page.setCachedComponentImage (nullptr);
        processor.presetManager->applyPreset (0);
        processor.accentColour = ui::Theme::channelAccent[2];
        processor.accentLightColour = ui::Theme::channelAccentLight[2];
        page.refresh();
    }
}

TEST_F (EqPageWithSignal, RefreshRepaintsOnlyWhatMoved)
{
    auto& counter = RepaintCounter::installOn (page);

    // The first spectrum's repaint comes before the counter is zeroed, so only later silent ticks
    // are counted.
    tick (false); // the first spectrum arrives
    counter.repaints = 0;
    for (int i = 0; i < 10; ++i)
        tick (false);
    EXPECT_EQ (counter.repaints, 0) << "silence before any sound";

    for (int i = 0; i < 10; ++i)
        tick (true);
    EXPECT_GT (counter.repaints, 0) << "the spectrum moves with the riff";

    // Clears the page's cached image before the fixture is torn down, as at the end of the repaint
    // test.
    page.setCachedComponentImage (nullptr);
}
} // namespace
} // namespace qtx::test
