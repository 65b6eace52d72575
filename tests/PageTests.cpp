/*
 * Tests the page base class and its helpers: how a design frame maps design pixels to page pixels
 * at the three window sizes, how the background is painted and cached per size and display scale,
 * the bypass link to the plugin parameter, the value badge's size and colours, and the shared
 * layout and repaint checks run against small hand-built pages. ProbePage counts the base's calls
 * to its layout and background hooks, LampPage draws a glow wider than the area it repaints, and
 * RoundControl limits clicks to a circle.
 */
#include "PageTestSupport.h"
#include "WidgetTestSupport.h"

#include "ui/Page.h"
#include "ui/Theme.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace qtx::test
{
namespace
{
using ui::Page;

// By the cases below, this frame spreads a 3008 by 1248 design over the page: at 1504 by 624, one
// page pixel per two design pixels.
constexpr Page::DesignFrame cabFrame { 0.0f, 1248.0f, 0.0f, 3008.0f };
// By the cases below, design x 230 to 3700 and y 230 to 1670 span the whole page, so (230, 230)
// lands on the page origin.
constexpr Page::DesignFrame preFrame { 230.0f, 1440.0f, -230.0f, 3470.0f };

/** A page that counts what the base asks of it and marks its live layer. */
struct ProbePage : Page
{
    using Page::Page;

    // Counts calls and lays nothing out, so the cache test can tell whether a resize asked for a
    // new layout.
    void layoutPage() override { ++layouts; }
    // Counts how often the background is baked into the cache; it draws nothing.
    void paintBackgroundArt (juce::Graphics&) override { ++backgroundArts; }
    void paintPage (juce::Graphics& g) override
    {
        g.setColour (juce::Colours::lime);
        g.fillRect (10, 10, 4, 4);
    }

    int layouts = 0;
    int backgroundArts = 0;
};

struct FramePlacement
{
    const char* name;
    Page::DesignFrame frame;
    int width, height;                  // the page's size in the window at 1200, 1600 and 2560 wide
    juce::Point<float> designPoint;
    float squareSize;
    juce::Point<float> expectedPoint;
    juce::Rectangle<int> expectedSquare; // each coordinate rounded on its own
};

// Worked case, cab 2560: the scale is 2406 / 3008, about 0.7999, so design (1504, 624) maps to
// (1203, 499) and the 148.8 side to about 119.02; the left edge 1203 - 59.51 rounds to 1143 and
// the width to 119.
TEST (PageDesignFrame, MapsDesignPixelsAtTheThreeWindowSizes)
{
    // A right edge rounded as a whole would make the 2406-wide square 120 wide.
    const FramePlacement cases[] {
        { "cab 1200", cabFrame, 1128, 468, { 1504.0f, 624.0f }, 148.8f, { 564.0f, 234.0f }, { 536, 206, 56, 56 } },
        { "cab 1600", cabFrame, 1504, 624, { 1504.0f, 624.0f }, 148.8f, { 752.0f, 312.0f }, { 715, 275, 74, 74 } },
        { "cab 2560", cabFrame, 2406, 998, { 1504.0f, 624.0f }, 148.8f, { 1203.0f, 499.0f }, { 1143, 439, 119, 119 } },
        { "cab corner 1600", cabFrame, 1504, 624, { 3008.0f, 1248.0f }, 20.0f, { 1504.0f, 624.0f }, { 1499, 619, 10, 10 } },
        { "pre origin 1200", preFrame, 1128, 468, { 230.0f, 230.0f }, 0.0f, { 0.0f, 0.0f }, { 0, 0, 0, 0 } },
        { "pre far corner 2560", preFrame, 2406, 998, { 3700.0f, 1670.0f }, 0.0f, { 2406.0f, 998.0f }, { 2406, 998, 0, 0 } },
    };

    QuentarixProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The mapping needs no picture, so the page is built without one.
        Page page (processor, c.frame, nullptr, 0);
        page.setSize (c.width, c.height);
        juce::Component child;

        const auto mapped = page.toComponent (c.designPoint.x, c.designPoint.y);
        EXPECT_NEAR (mapped.x, c.expectedPoint.x, 0.01f);
        EXPECT_NEAR (mapped.y, c.expectedPoint.y, 0.01f);
        page.placeSquare (child, c.designPoint.x, c.designPoint.y, c.squareSize);
        EXPECT_EQ (child.getBounds(), c.expectedSquare);
    }
}

TEST (PageDesignFrame, RectanglesFollowTheFrame)
{
    QuentarixProcessor processor;
    Page page (processor, cabFrame, nullptr, 0);
    page.setSize (1504, 300); // not the picture's proportions: heights differ from widths

    const auto spanned = page.designRect (3008.0f, 1248.0f, 0.0f, 624.0f); // corners in any order
    // x scales by 1504 / 3008 = 0.5 and y by 300 / 1248, so design y 624 and 1248 become 150 and
    // 300.
    EXPECT_EQ (spanned, juce::Rectangle<float> (0.0f, 150.0f, 1504.0f, 150.0f));

    // Centred boxes keep their design proportions: both sides scale with the width.
    const auto centred = page.designRectCentred (1504.0f, 624.0f, 100.0f, 40.0f);
    // The centre (1504, 624) maps to (752, 150); the 100 by 40 box becomes 50 by 20, giving a left
    // edge of 727 and a top of 140.
    EXPECT_EQ (centred, juce::Rectangle<float> (727.0f, 140.0f, 50.0f, 20.0f));
}

class PagePainting : public ::testing::Test
{
protected:
    QuentarixProcessor processor;
    // Held for the whole test so whatever acquireFonts set up stays alive while pages paint.
    std::shared_ptr<void> fonts = ui::Theme::acquireFonts();
};

TEST_F (PagePainting, APlainPageShowsItsPictureOneToOneAtEachDisplayScale)
{
    const auto picture = juce::ImageCache::getFromMemory (BinaryData::page_pre_jpg, BinaryData::page_pre_jpgSize);
    Page page (processor, preFrame, BinaryData::page_pre_jpg, BinaryData::page_pre_jpgSize);
    page.setSize (1504, 624);

    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto shot = snapshot (page, scale);
        // The cache is built in device pixels: at scale 2 it is 3008 by 1248.
        ASSERT_EQ (page.cachedBackground.getWidth(), juce::roundToInt (1504 * scale));
        ASSERT_EQ (page.cachedBackground.getHeight(), juce::roundToInt (624 * scale));
        EXPECT_EQ (page.cachedScale, scale);

        // Device pixel for device pixel what the picture rescaled to the device gives: no
        // resampling on the way, no shift.
        const auto expected = ui::Theme::rescaleImage (picture, shot.getWidth(), shot.getHeight());
        for (const auto p : { juce::Point<int> (0, 0), juce::Point<int> (shot.getWidth() - 1, shot.getHeight() - 1),
                              juce::Point<int> (shot.getWidth() / 3, shot.getHeight() / 2),
                              juce::Point<int> (shot.getWidth() * 3 / 4 + 1, shot.getHeight() / 5 + 1) })
        {
            const auto got = shot.getPixelAt (p.x, p.y);
            const auto want = expected.getPixelAt (p.x, p.y);
            EXPECT_NEAR (got.getRed(), want.getRed(), 1) << p.toString();
            EXPECT_NEAR (got.getGreen(), want.getGreen(), 1) << p.toString();
            EXPECT_NEAR (got.getBlue(), want.getBlue(), 1) << p.toString();
        }
    }
}

TEST_F (PagePainting, APageWithoutPictureShowsTheBackgroundAndItsLiveLayer)
{
    ProbePage page (processor, cabFrame, nullptr, 0);
    page.setSize (300, 120);
    EXPECT_TRUE (page.isOpaque());

    const auto shot = snapshot (page, 1.0f);
    EXPECT_EQ (shot.getPixelAt (200, 100), ui::Theme::background);
    EXPECT_EQ (shot.getPixelAt (11, 11), juce::Colours::lime); // painted over the background
}

TEST_F (PagePainting, TheCacheIsBuiltOncePerSizeAndScale)
{
    ProbePage page (processor, cabFrame, BinaryData::page_dark_jpg, BinaryData::page_dark_jpgSize);
    page.setSize (376, 156);
    // The first setSize already laid the page out; zeroing here counts only the later resize.
    page.layouts = 0;

    snapshot (page, 1.0f);
    snapshot (page, 1.0f);
    // The second snapshot at the same size and scale reuses the cache, so the art is baked once.
    EXPECT_EQ (page.backgroundArts, 1);

    page.setSize (752, 312);
    EXPECT_EQ (page.layouts, 1);
    EXPECT_FALSE (page.cachedBackground.isValid());

    snapshot (page, 2.0f);
    EXPECT_EQ (page.backgroundArts, 2);
    // Rebuilt at the new scale: 752 by 312 at scale 2 gives 1504 by 624 device pixels.
    EXPECT_EQ (page.cachedBackground.getWidth(), 1504);
    EXPECT_EQ (page.cachedBackground.getHeight(), 624);

    // Whoever changes the baked art drops the cache; the next paint bakes it again.
    page.cachedBackground = {};
    snapshot (page, 2.0f);
    EXPECT_EQ (page.backgroundArts, 3);
}

TEST_F (PagePainting, BypassFollowsThePluginSwitch)
{
    Page page (processor, cabFrame, nullptr, 0);
    auto& bypass = *processor.apvts.getParameter ("bypass");
    EXPECT_FALSE (page.isBypassed());
    bypass.setValueNotifyingHost (1.0f);
    EXPECT_TRUE (page.isBypassed());
    bypass.setValueNotifyingHost (0.0f);
    EXPECT_FALSE (page.isBypassed());
}

TEST_F (PagePainting, AValueBadgeFitsItsTextAndWearsTheAccent)
{
    // The theme's accent colours are globals, saved here and restored at the end so other tests
    // see the usual ones; every check below is an EXPECT, so the restore still runs when one
    // fails.
    const auto savedAccent = ui::Theme::accent;
    const auto savedLight = ui::Theme::accentLight;
    processor.accentColour = juce::Colour (0xff00ff00);
    processor.accentLightColour = juce::Colour (0xff0000ff);
    ui::Theme::accent = processor.accentColour;
    ui::Theme::accentLight = processor.accentLightColour;

    Page page (processor, cabFrame, nullptr, 0);
    juce::Slider slider;
    slider.setRange (0.0, 10.0);
    slider.setValue (5.0);
    slider.textFromValueFunction = [] (double) { return juce::String ("12.5 dB"); };

    const float height = 20.0f;
    const auto textWidth = ui::Theme::monoFont (0.62f * height, 0.04f).getStringWidthFloat ("12.5 dB");
    // With a height of 20 the text is set at 12.4 and 0.9 × 20 = 18 pixels are added to its width.
    const float expectedWidth = textWidth + 0.9f * height;

    juce::Image image (juce::Image::ARGB, 200, 40, true);
    {
        juce::Graphics g (image);
        page.drawValueReadout (g, slider, { 100.0f, 20.0f }, height);
    }

    int left = -1, right = -1;
    // Row 20 is the badge's vertical centre; pixels more than half opaque mark its left and right
    // edges.
    for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt (x, 20).getAlpha() > 0x80)
        {
            left = left < 0 ? x : left;
            right = x;
        }
    EXPECT_NEAR (right - left + 1, expectedWidth, 1.0f);
    EXPECT_NEAR ((left + right + 1) / 2.0f, 100.0f, 1.0f); // centred on the dial's point
    const int barPixel = (int) std::ceil (100.0f - expectedWidth / 2.0f); // wholly inside the 2-pixel bar
    // Pure green is the accent set above, so an exact match shows the bar uses the accent and not
    // the light accent.
    EXPECT_EQ (image.getPixelAt (barPixel, 20), juce::Colour (0xff00ff00)); // the accent bar at the left edge

    int textPixels = 0;
    // The rows and columns stay clear of the bar and the edges, so strong blue can only come from
    // text in the pure-blue light accent.
    for (int y = 12; y < 28; ++y)
        for (int x = left + 3; x < right - 1; ++x)
            textPixels += image.getPixelAt (x, y).getBlue() > 0x80 ? 1 : 0;
    EXPECT_GT (textPixels, 20); // the text in the light accent

    ui::Theme::accent = savedAccent;
    ui::Theme::accentLight = savedLight;
}

/** A page with a lamp whose glow reaches `glowReach` pixels past the square it repaints. */
struct LampPage : Page
{
    LampPage (QuentarixProcessor& p) : Page (p, cabFrame, nullptr, 0) {}

    // Repaints only the lamp square grown by glowReach, while paintPage draws 6 pixels past it, so
    // any reach under 6 leaves a rim unrepainted.
    void setLit (bool on, int glowReach)
    {
        lit = on;
        repaint (lampArea.expanded (glowReach));
    }

    void paintPage (juce::Graphics& g) override
    {
        if (lit)
        {
            g.setColour (juce::Colours::orange);
            g.fillEllipse (lampArea.toFloat().expanded (6.0f));
        }
    }

    const juce::Rectangle<int> lampArea { 40, 40, 20, 20 };
    bool lit = false;
};

/** A round control: it takes clicks only inside its circle. */
struct RoundControl : juce::Component
{
    bool hitTest (int x, int y) override
    {
        // The radius is half the width, which fits only a square control; the corners of its
        // bounds fall outside the circle.
        return getLocalBounds().toFloat().getCentre().getDistanceFrom ({ (float) x, (float) y }) <= (float) getWidth() / 2.0f;
    }
};

TEST_F (PagePainting, TheRepaintScreenFindsGlowsThatSpillPastTheirRepaint)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        LampPage page (processor);
        page.setSize (200, 100);
        auto& screen = PartialRepaintScreen::installOn (page, scale);

        page.setLit (true, 6); // repaints the glow's whole extent
        EXPECT_TRUE (screen.staleArea().isEmpty());

        page.setLit (false, 0); // forgets the glow's rim: it stays on the screen
        const auto stale = screen.staleArea();
        EXPECT_FALSE (stale.isEmpty());
        // staleArea reports device pixels, so the glow's extent is scaled before the containment
        // check.
        EXPECT_TRUE ((page.lampArea.expanded (6) * scale).contains (stale));

        page.lit = true; // changed without any repaint at all
        EXPECT_FALSE (screen.staleArea().isEmpty());
    }
}

TEST (PageLayoutChecks, FindControlsThatShareAPointOrLeaveThePage)
{
    juce::Component page;
    page.setSize (300, 200);
    RoundControl dial;
    juce::Component square, container, inner1, inner2, outside;
    square.setTitle ("square");
    inner1.setTitle ("inner1");
    inner2.setTitle ("inner2");
    outside.setTitle ("outside");
    for (auto* c : std::initializer_list<juce::Component*> { &dial, &square, &container, &outside })
        page.addAndMakeVisible (c);

    // The square covers the dial's bounding-box corner but not its circle.
    dial.setBounds (0, 0, 100, 100);
    // The square's point nearest the dial's centre, (90, 90), is about 56.6 pixels from (50, 50),
    // beyond the radius of 50.
    square.setBounds (90, 90, 20, 20);
    EXPECT_TRUE (pointsClaimedTwice (page, 1).empty());

    square.setBounds (70, 70, 20, 20); // now inside the circle
    EXPECT_FALSE (pointsClaimedTwice (page, 1).empty());
    square.setBounds (120, 120, 20, 20);

    // Controls nested in a container are checked among themselves.
    container.setBounds (200, 0, 100, 50);
    // The container takes no clicks itself, so it is not a control of its own but passes clicks to
    // inner1 and inner2.
    container.setInterceptsMouseClicks (false, true);
    container.addAndMakeVisible (inner1);
    container.addAndMakeVisible (inner2);
    inner1.setBounds (0, 0, 40, 40);
    // inner1 spans x 0 to 40 and inner2 x 30 to 70, so they share x 30 to 40; a grid step of 2
    // still lands in that band.
    inner2.setBounds (30, 0, 40, 40);
    const auto shared = pointsClaimedTwice (page, 2);
    ASSERT_FALSE (shared.empty());
    EXPECT_TRUE (shared.front().contains ("inner1 & inner2")) << shared.front();

    inner2.setBounds (50, 0, 40, 40);
    EXPECT_TRUE (pointsClaimedTwice (page, 1).empty());

    // Reaches x 320 on a 300-wide page.
    outside.setBounds (280, 150, 40, 40);
    const auto out = controlsOutside (page);
    ASSERT_EQ (out.size(), 1u);
    EXPECT_TRUE (out.front().startsWith ("outside"));
    inner2.setBounds (70, 0, 40, 40); // leaves the page through its container
    // The container itself takes no clicks, so only outside and inner2 are reported.
    EXPECT_EQ (controlsOutside (page).size(), 2u);
}
} // namespace
} // namespace qtx::test
