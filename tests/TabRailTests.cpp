/*
 * Tests the section tab rail as it sits in a 1600 x 800 editor: its hit bands, clicks and right
 * clicks, the accessibility value, the section lamps and what it paints. Each fixture builds a
 * processor, a window holding the rail and a record of every index the rail reports through
 * onSelect. Clicks go through Pointer, and parameters are set by their normalised values, so each
 * test drives the rail as a user or the host would. The last test paints the section veil on its
 * own at three display sizes.
 */
#include "WidgetTestSupport.h"

#include "ui/SectionVeil.h"
#include "ui/TabRail.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace qtx::test
{
namespace
{
using ui::TabRail;

const juce::Colour bypassRed { 0xffd23a2a };

// Matches by thresholds rather than by exact colour, so edge pixels softened by antialiasing or by
// the display scale still count as long as red clearly dominates green and blue.
bool isBypassRed (juce::Colour c)
{
    return c.getRed() > 0xa0 && c.getGreen() < 0x70 && c.getBlue() < 0x60;
}

/** The rail as the window holds it: inside a 1600 x 800 editor at its design place. */
class TabRailTest : public ::testing::Test
{
protected:
    // The rail is 96 wide and starts 64 below the window's top. Each selection the rail reports is
    // appended to selected, so tests can check both which tabs were reported and how many times.
    TabRailTest()
    {
        window.setSize (1600, 800);
        window.addAndMakeVisible (rail);
        rail.setBounds (0, 64, 96, 624);
        rail.onSelect = [this] (int i) { selected.push_back (i); };
    }

    // The ID must name an existing parameter of the processor's tree; the value is normalised, 0
    // to 1.
    void setRaw (const char* id, float normalised) { processor.apvts.getParameter (id)->setValueNotifyingHost (normalised); }

    /** The middle of tab i's band, in rail pixels. */
    juce::Point<float> tabCentre (int i) const { return rail.tabBounds (i).getCentre(); }

    // Declared first so it is destroyed last: the fonts stay acquired until the rail and
    // everything else in the fixture are gone.
    std::shared_ptr<void> fonts = ui::Theme::acquireFonts();
    QuentarixProcessor processor;
    juce::Component window;
    // Members are built in declaration order, so processor and window exist before the rail that
    // takes the processor.
    TabRail rail { processor };
    std::vector<int> selected;
};

TEST_F (TabRailTest, BandsSplitTheRailWithoutGaps)
{
    struct Hit { float x, y; int tab; };
    // At 96 x 624 five bands of 112 fill 560 pixels, centred: top = (624 - 560) / 2 = 32, so tab 0
    // covers 32 to 144 and tab 4 covers 480 to 592. Each band's top edge belongs to it, its bottom
    // edge to the next band, and x must lie in [0, 96).
    const Hit hits[] { { 48, 31, -1 }, { 48, 32, 0 }, { 48, 143.9f, 0 }, { 48, 144, 1 }, { 48, 591, 4 },
                       { 48, 592, -1 }, { 0, 300, 2 }, { 95.9f, 300, 2 }, { 96, 300, -1 }, { -0.1f, 300, -1 } };
    for (const auto& h : hits)
        EXPECT_EQ (rail.tabAt ({ h.x, h.y }), h.tab) << h.x << ", " << h.y;

    // At 2560 x 1280 the rail is 154 x 998: bands of 112 x 154 / 96, centred.
    rail.setBounds (0, 102, 154, 998);
    // 112 * 154 / 96 is about 179.7 per band; five make about 898.3, so top = (998 - 898.3) / 2,
    // about 49.8.
    const float band = 112.0f * 154.0f / 96.0f;
    const float top = (998.0f - 5.0f * band) / 2.0f;
    // Half a pixel either side of the outer edges, where the bands begin and end at the larger
    // size.
    EXPECT_EQ (rail.tabAt ({ 77, top - 0.5f }), -1);
    EXPECT_EQ (rail.tabAt ({ 77, top + 0.5f }), 0);
    EXPECT_EQ (rail.tabAt ({ 77, top + 5.0f * band - 0.5f }), 4);
    EXPECT_EQ (rail.tabAt ({ 77, top + 5.0f * band + 0.5f }), -1);
}

TEST_F (TabRailTest, ALeftClickSelectsWhereItIsReleased)
{
    Pointer pointer (rail);

    // A click presses and releases at the same point.
    pointer.click (tabCentre (3));
    EXPECT_EQ (rail.selectedTab, 3);
    EXPECT_EQ (selected, std::vector<int> { 3 });

    pointer.click (tabCentre (3)); // the selected tab: nothing to tell
    EXPECT_EQ (selected, std::vector<int> { 3 });

    // The tab is chosen where the button goes up, not where it went down.
    pointer.down (tabCentre (2));
    pointer.up (tabCentre (4)); // pressed on CAB, released over EQ
    EXPECT_EQ (rail.selectedTab, 4);
    EXPECT_EQ (selected, (std::vector<int> { 3, 4 }));

    // A release outside every band leaves the selection alone and reports nothing.
    pointer.down (tabCentre (0));
    pointer.up ({ 48.0f, 10.0f }); // released outside every band
    EXPECT_EQ (rail.selectedTab, 4);
    EXPECT_EQ (selected.size(), 2u);
}

TEST_F (TabRailTest, ARightClickFlipsOnlyItsSectionInOneGestureAndNeverSelects)
{
    const char* ids[] { "preBypass", "ampOn", "cabBypass", "postBypass", "eqOn" };

    for (int tab = 0; tab < TabRail::numTabs; ++tab)
    {
        SCOPED_TRACE (ids[tab]);
        // Fresh recorders for every section on each pass, so the counts start at zero for each
        // tab.
        std::vector<std::unique_ptr<GestureRecorder>> recorders;
        for (const auto* id : ids)
            recorders.push_back (std::make_unique<GestureRecorder> (processor, id));
        // Read before the click, so the check holds whatever state an earlier pass left the
        // section in.
        const bool wasOff = rail.isSectionOff (tab);
        const int selectedBefore = rail.selectedTab;

        Pointer pointer (rail);
        pointer.down (tabCentre (tab), juce::ModifierKeys::rightButtonModifier);
        pointer.up (tabCentre (tab));

        EXPECT_NE (rail.isSectionOff (tab), wasOff);
        for (int other = 0; other < TabRail::numTabs; ++other)
        {
            const auto& r = *recorders[(size_t) other];
            const bool mine = other == tab;
            // Exactly one begin, one change inside it and one end for the clicked section's
            // parameter, and nothing at all for the other four.
            EXPECT_EQ (r.begins, mine ? 1 : 0) << ids[other];
            EXPECT_EQ (r.ends, mine ? 1 : 0) << ids[other];
            EXPECT_EQ (r.changesInside, mine ? 1 : 0) << ids[other];
            EXPECT_EQ (r.changesOutside, 0) << ids[other];
        }
        EXPECT_EQ (rail.selectedTab, selectedBefore);
        EXPECT_TRUE (selected.empty());
    }

    // A second right click switches the section back.
    Pointer pointer (rail);
    // The loop flipped tab 1 once already; this second right click must leave its section on.
    pointer.down (tabCentre (1), juce::ModifierKeys::rightButtonModifier);
    pointer.up (tabCentre (1));
    EXPECT_FALSE (rail.isSectionOff (1));
}

TEST_F (TabRailTest, AScreenReaderReadsAndChoosesTheShownSection)
{
    // The rail's value interface carries the label of the shown tab; a fresh rail shows tab 1,
    // AMP.
    const auto handler = rail.createAccessibilityHandler();
    auto* value = handler->getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_FALSE (handler->getTitle().isEmpty());
    EXPECT_EQ (value->getCurrentValueAsString(), "AMP");

    // Setting a tab's label as the value selects that tab; the press action then moves one tab on,
    // from 3 to 4.
    value->setValueAsString ("PRE/POST");
    EXPECT_EQ (rail.selectedTab, 3);
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press)); // steps on
    EXPECT_EQ (rail.selectedTab, 4);
    EXPECT_EQ (value->getCurrentValueAsString(), "EQ");
    EXPECT_EQ (selected, (std::vector<int> { 3, 4 })); // the editor hears of each, as of a click
}

TEST_F (TabRailTest, SectionStatesFollowTheirSwitchesByTheirOwnSense)
{
    struct Case { const char* id; float normalised; int tab; bool off; };
    // Each section has its own sense: for the three bypass parameters 1 means off, for ampOn and
    // eqOn 0 means off.
    const Case cases[] { { "preBypass", 1.0f, 0, true }, { "preBypass", 0.0f, 0, false }, { "ampOn", 0.0f, 1, true },
                         { "ampOn", 1.0f, 1, false },    { "cabBypass", 1.0f, 2, true },  { "postBypass", 1.0f, 3, true },
                         { "eqOn", 0.0f, 4, true },      { "eqOn", 1.0f, 4, false } };
    for (const auto& c : cases)
    {
        setRaw (c.id, c.normalised);
        EXPECT_EQ (rail.isSectionOff (c.tab), c.off) << c.id << " " << c.normalised;
    }

    // Indexes out of range clamp to the nearest end: 9 gives the last tab, EQ, and -2 the first,
    // PRE-FX.
    EXPECT_EQ (TabRail::sectionParameterID (9), "eqOn");
    EXPECT_EQ (TabRail::tabLabel (9), "EQ");
    EXPECT_EQ (TabRail::tabLabel (-2), "PRE-FX");
    EXPECT_EQ (TabRail::tabLabel (3), "PRE/POST");
}

TEST_F (TabRailTest, SectionLampsRepaintOnlyWhenASectionChanged)
{
    auto& counter = RepaintCounter::installOn (rail);

    // Nothing changed since the rail was built, so a refresh must not repaint.
    rail.refreshSectionStates();
    EXPECT_EQ (counter.repaints, 0);

    setRaw ("cabBypass", 1.0f);
    rail.refreshSectionStates();
    EXPECT_EQ (counter.repaints, 1);
    EXPECT_TRUE (rail.sectionOff[2]);
    EXPECT_FALSE (rail.sectionOff[1]);

    // A second refresh with the same values finds no change.
    rail.refreshSectionStates();
    EXPECT_EQ (counter.repaints, 1);

    setRaw ("cabBypass", 0.0f);
    setRaw ("ampOn", 0.0f);
    // Two sections changing between refreshes still cost a single repaint.
    rail.refreshSectionStates();
    EXPECT_EQ (counter.repaints, 2);
    EXPECT_FALSE (rail.sectionOff[2]);
    EXPECT_TRUE (rail.sectionOff[1]);
}

TEST_F (TabRailTest, ABypassedSectionShowsItsTagAtEachDisplayScale)
{
    setRaw ("eqOn", 0.0f);
    // A 60 x 14 tag centred across the 96-wide rail at x = 48, 10 above the middle of tab 4. The
    // second rectangle is three bands of 112 higher, the same place on tab 1, whose section stays
    // on.
    const auto tag = juce::Rectangle<float> (60.0f, 14.0f).withCentre (
        juce::Point<float> (48.0f, rail.tabBounds (4).getCentreY() - 10.0f));
    const auto onTag = tag.translated (0.0f, -112.0f * 3.0f); // the same place on the PRE-FX tab, which is on

    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        // The snapshot is rendered at the scale, and pixelAt takes rail coordinates, so the same
        // points are checked at both scales.
        const auto shot = snapshot (rail, scale);
        // The tag's red outline, its dark inside, red letters; nothing of it on a tab that is on.
        EXPECT_TRUE (isBypassRed (pixelAt (shot, { tag.getX() + 0.5f, tag.getY() + 2.0f }, scale)));
        EXPECT_TRUE (isBypassRed (pixelAt (shot, { tag.getRight() - 0.5f, tag.getBottom() - 2.0f }, scale)));
        EXPECT_LT (pixelAt (shot, { tag.getX() + 2.0f, tag.getY() + 2.0f }, scale).getBrightness(), 0.1f);
        EXPECT_FALSE (isBypassRed (pixelAt (shot, { onTag.getX() + 0.5f, onTag.getY() + 2.0f }, scale)));

        int redLetters = 0;
        // Rail coordinates times the scale give image pixels; the 3 and 4 pixel insets keep the
        // outline out of the count, so only the letters are counted.
        for (int y = juce::roundToInt ((tag.getY() + 3.0f) * scale); y < juce::roundToInt ((tag.getBottom() - 3.0f) * scale); ++y)
            for (int x = juce::roundToInt ((tag.getX() + 4.0f) * scale); x < juce::roundToInt ((tag.getRight() - 4.0f) * scale); ++x)
                redLetters += isBypassRed (shot.getPixelAt (x, y)) ? 1 : 0;
        // The threshold grows with the area: more than 10 red pixels at scale 1 and more than 40
        // at scale 2.
        EXPECT_GT (redLetters, 10 * scale * scale);
    }
}

TEST_F (TabRailTest, TheSelectedTabWearsTheAccentUnlessItsSectionIsOff)
{
    processor.accentColour = juce::Colour (0xff00ff00);
    processor.accentLightColour = juce::Colour (0xff80ff80);
    rail.selectedTab = 1;
    // One pixel in from the rail's left edge, 10 above the middle of tab 1, where the selection
    // bar is checked.
    const auto bar = juce::Point<float> (1.0f, rail.tabBounds (1).getCentreY() - 10.0f);

    auto shot = snapshot (rail, 2.0f);
    auto c = pixelAt (shot, bar, 2.0f);
    EXPECT_GT (c.getGreen(), 0xe0);
    EXPECT_LT (c.getRed(), 0x20);

    setRaw ("ampOn", 0.0f);
    shot = snapshot (rail, 2.0f);
    c = pixelAt (shot, bar, 2.0f);
    // With the section off the bar must be exactly the dim text colour, with no trace of the
    // accent.
    EXPECT_EQ (c, ui::Theme::textDim); // the bar greys out
}

TEST_F (TabRailTest, TheHoveredTabLightsUpAndGoesDarkWhenTheMouseLeaves)
{
    const auto label = rail.tabBounds (3).getCentre().translated (0.0f, 29.0f); // inside "PRE/POST"
    // Takes the brightest pixel in a 41 x 9 window around the point, so the check does not depend
    // on hitting a stroke of a letter.
    const auto brightestIn = [&] (const juce::Image& shot)
    {
        float best = 0.0f;
        for (int dx = -20; dx <= 20; ++dx)
            for (int dy = -4; dy <= 4; ++dy)
                best = std::max (best, pixelAt (shot, label.translated ((float) dx, (float) dy), 1.0f).getBrightness());
        return best;
    };

    const float idle = brightestIn (snapshot (rail, 1.0f));
    Pointer pointer (rail);
    pointer.move (rail.tabBounds (3).getCentre());
    EXPECT_EQ (rail.hoveredTab, 3);
    const float hovered = brightestIn (snapshot (rail, 1.0f));
    // The exit point lies outside the 96-wide rail, so no tab can stay hovered.
    pointer.exit ({ 200.0f, 10.0f });
    EXPECT_EQ (rail.hoveredTab, -1);
    EXPECT_GT (hovered, idle + 0.1f);
    // Once the mouse has left, the label is as bright as it was before the hover, within 0.01.
    EXPECT_NEAR (brightestIn (snapshot (rail, 1.0f)), idle, 0.01f);
}

TEST (SectionVeil, DimsThePageAndNamesTheSectionOnAPlate)
{
    auto fonts = ui::Theme::acquireFonts();
    struct Size { int width; float s; juce::Rectangle<int> page; };
    // Each page rectangle is the 1600-wide one scaled by s: 96, 64, 1504 and 624 at 1.0, and 72,
    // 48, 1128 and 468 at 0.75.
    const Size sizes[] { { 1200, 0.75f, { 72, 48, 1128, 468 } }, { 1600, 1.0f, { 96, 64, 1504, 624 } },
                         { 2560, 1.6f, { 154, 102, 2406, 998 } } };
    const juce::Colour under { 0xff808080 };

    for (const auto& size : sizes)
    {
        SCOPED_TRACE (size.width);
        juce::Image image (juce::Image::RGB, size.width, size.width / 2, true);
        {
            juce::Graphics g (image);
            g.fillAll (under);
            ui::SectionVeil::paint (g, size.page, size.s, "CAB");
        }

        const auto p = size.page.toFloat();
        // A 420 x 46 plate scaled by s and centred on the page.
        const auto plate = juce::Rectangle<float> (420.0f * size.s, 46.0f * size.s).withCentre (p.getCentre());

        // Outside the page nothing changes; inside, the veil dims (0x8C of a near-black).
        EXPECT_EQ (image.getPixelAt (size.page.getX() - 2, size.page.getY() + 5), under);
        const auto veiled = image.getPixelAt (size.page.getX() + 5, size.page.getY() + 5);
        // A near-black of red 3 laid over grey 0x80 at alpha 0x8c / 255 (about 0.549): 128 * 0.451
        // + 3 * 0.549 is about 59.4, so 59 within 2.
        EXPECT_NEAR (veiled.getRed(), juce::roundToInt (0x80 * (1.0f - 0x8c / 255.0f) + 3 * 0x8c / 255.0f), 2);

        // Pixels wholly inside the 1.5-pixel outline on both sides.
        EXPECT_TRUE (isBypassRed (image.getPixelAt ((int) std::floor (plate.getX() + 0.5f), (int) plate.getCentreY())));
        EXPECT_TRUE (isBypassRed (image.getPixelAt ((int) std::floor (plate.getRight() - 1.0f), (int) plate.getCentreY())));
        EXPECT_LT (image.getPixelAt ((int) plate.getX() + 4, (int) plate.getBottom() - 3).getBrightness(), 0.06f);

        int red = 0, steel = 0;
        for (int y = (int) plate.getY() + 2; y < (int) plate.getBottom() - 2; ++y)
            for (int x = (int) plate.getX() + 3; x < (int) plate.getRight() - 3; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                red += isBypassRed (c) ? 1 : 0;
                // Steel means a light pixel whose red and blue are within 0x20 of each other,
                // which rules out the red letters.
                steel += c.getRed() > 0x60 && std::abs (c.getRed() - c.getBlue()) < 0x20 ? 1 : 0;
            }
        // Both thresholds grow with the area, s squared: more than 80 red pixels at s = 1, and
        // more than 204.8 at s = 1.6.
        EXPECT_GT (red, 80.0f * size.s * size.s);    // "CAB  //  BYPASSED"
        EXPECT_GT (steel, 20.0f * size.s * size.s);  // the hint below it
    }
}
} // namespace
} // namespace qtx::test
