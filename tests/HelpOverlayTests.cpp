/*
 * Drives the help overlay the way the editor does. A fixture sizes the overlay to a window, counts
 * onClose calls and keeps the theme fonts alive, and each test then clicks, sends keys, reads the
 * built sections or renders snapshots. The close paths are the close button, a plain Escape and a
 * click outside the centred panel, and every other input must leave onClose uncalled. The content
 * tests check what buildContent produces and how the scrolled column lays it out, while a suite
 * parameterised by scale samples pixels of the veil, the panel and its accent-coloured corner
 * brackets.
 */
#include "WidgetTestSupport.h"
#include "ui/HelpOverlay.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace qtx::test
{
namespace
{
    using ui::HelpOverlay;

    const juce::String donationAddress { "https://example.org/donate" };

    /** The overlay as the editor holds it: the whole window, closing through onClose. */
    struct OpenManual
    {
        // Defaults to 1600 x 800, the size the panel coordinates in the click and drawing tests
        // are worked out for.
        explicit OpenManual (int width = 1600, int height = 800)
        {
            overlay.setBounds (0, 0, width, height);
            // Each onClose call counts once, so a test can tell one close from none or from two.
            overlay.onClose = [this] { ++closes; };
        }

        // Declared before overlay, so the fonts are acquired before the overlay is built and
        // released only after it is destroyed, since members are destroyed in reverse order.
        const std::shared_ptr<void> fonts = ui::Theme::acquireFonts(); // as the editor holds them
        HelpOverlay overlay { donationAddress };
        int closes = 0;
    };

    TEST (HelpOverlay, CloseButtonCloses)
    {
        OpenManual manual;
        // Clicks the exact centre of the button, in the button's own coordinates, so the click
        // cannot land on the panel around it.
        Pointer (manual.overlay.closeButton).click (manual.overlay.closeButton.getLocalBounds().toFloat().getCentre());
        EXPECT_EQ (manual.closes, 1);
        EXPECT_EQ (manual.overlay.closeButton.getTitle(), "Close manual");
    }

    // Keyboard focus (taking it on opening, handing it back on closing) needs the overlay on a
    // real window, which the bare virtual display of the tests cannot open; keys are sent directly.
    TEST (HelpOverlay, OnlyAPlainEscapeCloses)
    {
        struct Row
        {
            const char* name;
            juce::KeyPress key;
            bool closes;
        };
        // Only the first row closes the overlay: Escape with any modifier, or another key, must be
        // left unconsumed.
        const Row rows[] {
            { "Escape", juce::KeyPress (juce::KeyPress::escapeKey), true },
            { "Shift+Escape", juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), false },
            { "Ctrl+Escape", juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0), false },
            { "Alt+Escape", juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, 0), false },
            { "Return", juce::KeyPress (juce::KeyPress::returnKey), false },
        };

        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            // A new overlay for each row, so closes starts at 0 and one row's close cannot leak
            // into the next.
            OpenManual manual;
            // keyPressed returning true means the overlay consumed the key; false lets the key
            // travel on to the parent component.
            EXPECT_EQ (manual.overlay.keyPressed (row.key), row.closes) << "an unused key goes on to the parent";
            EXPECT_EQ (manual.closes, row.closes ? 1 : 0);
        }

        // onClose is left unset here, so nothing can close the overlay and Escape must not be
        // swallowed.
        HelpOverlay unowned { donationAddress };
        EXPECT_FALSE (unowned.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)))
            << "without an owner to close it, Escape goes on";
    }

    TEST (HelpOverlay, AClickOutsideThePanelClosesAndInsideDoesNot)
    {
        // The panel is 0.64 x 0.86 of the overlay, centred: x 288..1312, y 56..744 at 1600 x 800.
        struct Row
        {
            juce::Point<float> at;
            bool closes;
        };
        // The panel edges are half-open: 287.5 and 1312 fall just outside and close, while 288,
        // 1311.5 and 743.5 fall just inside and do not; (800, 20) lies above the panel top at 56.
        const Row rows[] { { { 100.0f, 400.0f }, true },  { { 800.0f, 20.0f }, true },  { { 287.5f, 400.0f }, true },
                           { { 1312.0f, 400.0f }, true }, { { 288.0f, 400.0f }, false }, { { 800.0f, 60.0f }, false },
                           { { 1311.5f, 743.5f }, false } };

        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.at.toString());
            OpenManual manual;
            Pointer (manual.overlay).click (row.at);
            EXPECT_EQ (manual.closes, row.closes ? 1 : 0);
        }
    }

    TEST (HelpOverlay, HoldsEverySectionAndNamesTheTabsAsTheRailDoes)
    {
        // buildContent is static, so the sections can be checked without constructing or laying
        // out an overlay.
        const auto sections = HelpOverlay::buildContent (donationAddress);
        const char* titles[] { "QUENTARIX-7730H by VARLOK",
                               "Getting around",
                               "Presets",
                               "Header and sections",
                               "PRE-FX 1: SYNTH  (guitar synth / arpeggiator)",
                               "PRE-FX 2: CITY  (resonant filter / machine ambience)",
                               "AMP: QUENTARIX-7730H head",
                               "CAB",
                               "EQ-7730",
                               "PRE/POST: K-7730 quentarix sound unit",
                               "Footer: Gate, Comp, Tuner, Doubler",
                               "Support" };
        // ASSERT rather than EXPECT, so a wrong count stops the test before titles[i] is read past
        // its end.
        ASSERT_EQ (sections.size(), std::size (titles));

        for (size_t i = 0; i < sections.size(); ++i)
        {
            EXPECT_EQ (sections[i].title, titles[i]);
            EXPECT_FALSE (sections[i].body.contains ("POST-FX")) << titles[i];
        }

        // The Header section names the tabs in the same order as the rail shows them.
        EXPECT_TRUE (sections[3].body.contains ("(PRE-FX, AMP, CAB, PRE/POST, EQ)"));
        // The Support section ends with the address passed to buildContent, in the form the reader
        // sees.
        EXPECT_TRUE (sections[11].body.endsWith ("opens example.org/donate. Thank you!"));
    }

    TEST (HelpOverlay, TextFillsTheColumnAndScrollsOnlyDownward)
    {
        // Uses a small window and a large one, so the layout is shown to follow the overlay size
        // in both directions.
        for (const auto size : { juce::Point<int> (1200, 600), juce::Point<int> (2560, 1280) })
        {
            SCOPED_TRACE (size.toString());
            OpenManual manual (size.x, size.y);
            const auto& viewport = manual.overlay.viewport;
            const auto& content = *manual.overlay.content;

            // One text layout per section, twelve in all, as in the title list of the test above.
            ASSERT_EQ (content.layouts.size(), 12u);
            // The column is exactly 14 pixels narrower than the viewport, and with the horizontal
            // bar hidden the text has to wrap to the column instead of scrolling sideways.
            EXPECT_EQ (content.getWidth(), viewport.getWidth() - 14);
            EXPECT_GT (content.getHeight(), viewport.getHeight()) << "the manual is longer than its window";
            EXPECT_TRUE (viewport.isVerticalScrollBarShown());
            EXPECT_FALSE (viewport.isHorizontalScrollBarShown());

            // Each section starts no higher than the bottom of the section before it, so the
            // laid-out sections never overlap.
            for (size_t i = 1; i < content.tops.size(); ++i)
                EXPECT_GE (content.tops[i], content.tops[i - 1] + content.layouts[i - 1].getHeight());
            for (const auto& layout : content.layouts)
                EXPECT_LE (layout.getWidth(), (float) content.getWidth() + 0.5f) << "no line runs past the column";
        }
    }

    // The drawing tests change the global Theme::accent, so the fixture saves it on construction
    // and restores it in its destructor, which keeps later tests on the saved colour.
    class HelpOverlayDrawing : public ::testing::TestWithParam<float>
    {
    protected:
        ~HelpOverlayDrawing() override { ui::Theme::accent = savedAccent; }
        const std::shared_ptr<void> fonts = ui::Theme::acquireFonts();
        juce::Colour savedAccent = ui::Theme::accent;
    };

    // Each drawing test runs at scale 1 and at scale 2; snapshot and pixelAt both take the scale,
    // so the sample points stay in overlay coordinates.
    INSTANTIATE_TEST_SUITE_P (Scales, HelpOverlayDrawing, ::testing::Values (1.0f, 2.0f));

    TEST_P (HelpOverlayDrawing, VeilPanelAndCornerBrackets)
    {
        // A pure green accent makes the bracket pixels recognisable by their green channel alone.
        ui::Theme::accent = juce::Colour (0xff00ff00);
        OpenManual manual;
        const auto image = snapshot (manual.overlay, GetParam());
        const auto at = [&] (float x, float y) { return pixelAt (image, { x, y }, GetParam()); };

        // The point (100, 400) lies left of the panel, so only the veil is drawn there: nearly
        // black with alpha 0xcc.
        EXPECT_EQ (at (100.0f, 400.0f).getAlpha(), 0xcc) << "a see-through veil outside the panel";
        EXPECT_LT (at (100.0f, 400.0f).getBrightness(), 0.02f);

        // Brackets (26 units of a 1024-unit panel, 3 px thick) inside each corner of the panel.
        for (const auto corner : { juce::Point<float> (289.0f, 57.0f), juce::Point<float> (1310.0f, 57.0f),
                                   juce::Point<float> (289.0f, 742.0f), juce::Point<float> (1310.0f, 742.0f) })
        {
            SCOPED_TRACE (corner.toString());
            // Each point sits one pixel inside a corner of the panel, which spans 288..1312 by
            // 56..744; at 1024 pixels wide the brackets are 26 pixels long, so these pixels lie on
            // a bracket.
            EXPECT_GT (at (corner.x, corner.y).getFloatGreen(), 0.9f);
        }

        // The accent is read at paint time: after it is switched to blue and the overlay
        // repainted, a new snapshot shows the bracket in blue.
        ui::Theme::accent = juce::Colour (0xff0000ff);
        manual.overlay.repaint();
        EXPECT_GT (pixelAt (snapshot (manual.overlay, GetParam()), { 289.0f, 57.0f }, GetParam()).getFloatBlue(), 0.9f)
            << "the frame follows the accent";

        // at still samples the first snapshot, taken with the green accent; (800, 70) lies inside
        // the panel just below its top edge.
        const auto panelInside = at (800.0f, 70.0f);
        EXPECT_GT (panelInside.getAlpha(), 0xf8) << "the panel covers the veil";
        EXPECT_LT (panelInside.getFloatGreen(), 0.2f) << "the panel itself is dark";
    }
} // namespace
} // namespace qtx::test
