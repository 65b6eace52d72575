/*
 * Paints the post page's faceplate and its glow mask from the art::post layout tables.
 * paintPostPage draws the textured plate, its screws and the upper-deck groove, then the logo,
 * main screen and section lamps, then, for each of four columns, a heading, one card per row and
 * that column's screen. Card geometry comes from columnLeft, columnRight and rowHeight, so cards
 * take their size from the row spacing in the layout. paintPostGlow builds a separate mask. It
 * redraws the screen rims, headings and logo at the same rectangles as the page, then clears the
 * screen interiors.
 */
#include "Materials.h"
#include "Pictures.h"

#include "core/ParameterLayout.h"
#include "ui/Theme.h"

namespace qtx::artgen
{
namespace
{
    namespace L = art::post;

    const juce::Colour legend { 0xffd9d4c8 };
    // Page-space x, y, width and height, so the plate spans x 70 to 2938 and y 40 to 1212;
    // paintPostPage's texture size and corner screws derive from it.
    const Rect faceplate { 70, 40, 2868, 1172 };

    // The card starts 48 px left of the rocker centre, which leaves room for the 68-px rocker
    // bezel drawn 34 px either side of it.
    float columnLeft (int c) { return L::rockerX[c] - 48; }
    // The card ends 188 px past the main dial centre, just past the name text box at main + 54 to
    // main + 184.
    float columnRight (int c) { return L::mainX[c] + 188; }
    // Card height is the gap to the nearer neighbouring row, capped at 116, less 10 so adjacent
    // cards keep a gap. The first and last rows use 1000 for the missing side, so only the real
    // neighbour counts. Rows at 300, 400 and 520 give row 1 min(100, 120, 116) - 10 = 90; a lone
    // row gets 116 - 10 = 106.
    float rowHeight (int c, int row)
    {
        const int n = L::rowCount[c];
        const float up = row > 0 ? L::rowY[c][row] - L::rowY[c][row - 1] : 1000.0f;
        const float down = row + 1 < n ? L::rowY[c][row + 1] - L::rowY[c][row] : 1000.0f;
        return std::min ({ up, down, 116.0f }) - 10.0f;
    }

    // The card is centred vertically on its row: with h = 90 and a row at 400, it runs from y 355
    // to 445, across the full column width.
    Rect cardRect (int c, int row)
    {
        const float h = rowHeight (c, row);
        return { columnLeft (c), L::rowY[c][row] - h / 2, columnRight (c) - columnLeft (c), h };
    }

    // Every position is an offset from the L::unitLogo box; paintPostGlow repeats the title and
    // accent stroke at the same offsets and font, so both places must change together.
    void paintLogo (juce::Graphics& g)
    {
        const auto r = rect (L::unitLogo);
        printText (g, "K-7730", Rect (r.getX() + 20, r.getY() + 6, 520, 130), 138, 3, 0.06f, legend,
                   juce::Justification::centredLeft);
        g.setColour (ui::Theme::accent.withAlpha (0.85f));
        g.fillRect (Rect (r.getX() + 26, r.getY() + 142, 90, 5));
        printText (g, "SOUND UNIT  //  20 MODULES", Rect (r.getX() + 130, r.getY() + 130, 520, 30), 25, 2, 0.35f,
                   legend.withAlpha (0.65f), juce::Justification::centredLeft);
        printText (g, "QUENTARIX", Rect (r.getX() + 26, r.getY() + 166, 300, 30), 24, 3, 0.6f, legend.withAlpha (0.4f),
                   juce::Justification::centredLeft);
    }

    // The bezel grows 18 px on every side of the screen. The steps run shadow, metal, bevel, then
    // the black glass, its inner shadow and the pane on top, so each layer covers the one before
    // it.
    void paintMainScreen (juce::Graphics& g)
    {
        const auto s = rect (L::mainScreen);
        const auto bezel = roundedRect (s.expanded (18), 20);
        softShadow (g, bezel, { 0, 8 }, 10, 0.9f);
        // The texture is 36 px larger than the screen to match the 18-px expansion on both sides.
        fillWithTexture (g, bezel, brushedMetal ((int) s.getWidth() + 36, (int) s.getHeight() + 36, juce::Colour (0xff2d2e31), 0.16f, 51));
        bevel (g, bezel, 4, 1.0f, true);
        const auto glass = roundedRect (s, 8);
        g.setColour (juce::Colour (0xff030303));
        g.fillPath (glass);
        innerShadow (g, glass, 10, 0.9f);
        glassPane (g, s, 8);
        // The four screws sit just outside the glass corners, each with its own angle so they
        // don't look identical.
        screw (g, { s.getX() - 8, s.getY() - 6 }, 6, 0.3f);
        screw (g, { s.getRight() + 8, s.getY() - 6 }, 6, 1.2f);
        screw (g, { s.getX() - 8, s.getBottom() + 6 }, 6, 2.0f);
        screw (g, { s.getRight() + 8, s.getBottom() + 6 }, 6, 0.8f);
    }

    void paintSectionLamps (juce::Graphics& g)
    {
        // The recessed column runs from 20 px above the first lamp to 20 px below the fourth, so
        // it expects four lamp rows in ascending order.
        const Rect column (L::sectionLampX1 - 14, L::sectionLampY[0] - 20, 230, L::sectionLampY[3] - L::sectionLampY[0] + 40);
        recess (g, column, 10, juce::Colour (0xff0a0a0b));
        printText (g, "SECTIONS", Rect (column.getX(), column.getY() - 36, column.getWidth(), 26), 22, 3, 0.5f,
                   legend.withAlpha (0.55f), juce::Justification::centredLeft);
        for (int i = 0; i < 4; ++i)
        {
            // Each lamp is a 6-px slot centred on its row, spanning sectionLampX1 to
            // sectionLampX2; it is filled 2 px larger in near-black as its seat.
            const Rect lamp (L::sectionLampX1, L::sectionLampY[i] - 3, L::sectionLampX2 - L::sectionLampX1, 6);
            g.setColour (juce::Colour (0xff030303));
            g.fillRoundedRectangle (lamp.expanded (2), 3);
            printText (g, L::sectionNames[i], Rect (2458, L::sectionLampY[i] - 11, 150, 22), 20, 3, 0.3f, legend.withAlpha (0.8f),
                       juce::Justification::centredLeft);
        }
    }

    // Seed 60 + c * 8 + row gives each card its own brushed grain; seeds stay distinct while a
    // column has no more than eight rows, so c = 1, row = 2 gives 70.
    void paintCard (juce::Graphics& g, int c, int row)
    {
        const auto r = cardRect (c, row);
        const float y = L::rowY[c][row];
        const auto card = roundedRect (r, 12);
        softShadow (g, card, { 0, 5 }, 6, 0.7f);
        fillWithTexture (g, card, brushedMetal ((int) r.getWidth(), (int) r.getHeight(), juce::Colour (0xff202124), 0.12f, 60 + c * 8 + row));
        sheen (g, card, 0.07f, 0.35f);
        bevel (g, card, 3, 1.0f, true);

        // Rocker bezel, dial seats, the MIX legend and the module's name.
        const Rect rocker (L::rockerX[c] - 34, y - 3.6f - 38, 68, 76);
        recess (g, rocker, 8, juce::Colour (0xff070707));
        // Each dial gets a dark seat 4% wider than the dial, dropped 3 px as a shadow; mix and
        // main dials share this loop.
        for (auto [x, size] : { std::pair { L::mixX[c], L::mixSize }, std::pair { L::mainX[c], L::mainSize } })
        {
            g.setColour (juce::Colours::black.withAlpha (0.55f));
            g.fillEllipse (Rect (size * 1.04f, size * 1.04f).withCentre ({ x, y + 3 }));
        }
        // The MIX legend is right-aligned and ends 36 px left of the mix dial's centre.
        printText (g, "MIX", Rect (L::mixX[c] - 100, y - 12, 64, 24), 21, 3, 0.35f, legend.withAlpha (0.55f),
                   juce::Justification::centredRight);
        // The rows of column c take consecutive entries of kUnitModules, starting at
        // L::firstModule[c].
        const auto& module = kUnitModules[(size_t) (L::firstModule[c] + row)];
        // Names keep inside main + 50 .. main + 175, where the dial's badge covers them while touched.
        float height = 28.0f;
        // The font shrinks one step at a time from 28 until the label measures 122 px or less. It
        // stops at 16 whatever the width, so a very long label may still run wider.
        while (height > 16.0f && ui::Theme::font (height, 3, 0.12f).getStringWidthFloat (module.label) > 122.0f)
            height -= 1.0f;
        printText (g, module.label, Rect (L::mainX[c] + 54, y - 16, 130, 32), height, 3, 0.12f, legend,
                   juce::Justification::centredLeft);
    }

    // The screen gets an 8-px bezel. Below it, the lamp strip recess spans lampStripX[c][0] - 7 to
    // lampStripX[c][1] + 7 and runs from lampStripY[c][0] - 9 to lampStripY[c][4] + 15, so it
    // reads the first and fifth strip rows.
    void paintSectionScreen (juce::Graphics& g, int c)
    {
        const auto s = rect (L::sectionScreens[c]);
        const auto bezel = roundedRect (s.expanded (8), 10);
        softShadow (g, bezel, { 0, 5 }, 6, 0.8f);
        g.setColour (juce::Colour (0xff2a2b2e));
        g.fillPath (bezel);
        bevel (g, bezel, 3, 1.0f, true);
        g.setColour (juce::Colour (0xff040404));
        g.fillRoundedRectangle (s, 4);
        // Lamp strip bezel.
        const float x1 = L::lampStripX[c][0], x2 = L::lampStripX[c][1];
        const Rect strip (x1 - 7, L::lampStripY[c][0] - 9, x2 - x1 + 14, L::lampStripY[c][4] - L::lampStripY[c][0] + 24);
        recess (g, strip, 5, juce::Colour (0xff060606));
    }
} // namespace

// Painting order sets what overlaps what: the plate, then the upper deck, then per column the
// cards, with the column's screen drawn last over them.
juce::Image paintPostPage()
{
    auto img = pageCanvas (juce::Colour (0xff0b0a0a), 50);
    juce::Graphics g (img);
    const auto plate = roundedRect (faceplate, 30);
    softShadow (g, plate, { 0, 30 }, 30, 0.95f);
    fillWithTexture (g, plate, brushedMetal ((int) faceplate.getWidth(), (int) faceplate.getHeight(), juce::Colour (0xff17181b), 0.12f, 52));
    sheen (g, plate, 0.07f, 0.45f);
    bevel (g, plate, 7, 1.2f, true);
    // Screws sit 34 px in from each faceplate corner.
    for (auto p : { faceplate.getTopLeft().translated (34, 34), faceplate.getTopRight().translated (-34, 34),
                    faceplate.getBottomLeft().translated (34, -34), faceplate.getBottomRight().translated (-34, -34) })
        screw (g, p, 11, 0.5f);
    // The upper deck with logo, screen and lamps is a raised strip of its own.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // A 3-px dark line at y 352 with a faint 1.5-px highlight just below it reads as the step
    // between the upper deck and the module area.
    g.fillRect (Rect (faceplate.getX() + 40, 352, faceplate.getWidth() - 80, 3));
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.fillRect (Rect (faceplate.getX() + 40, 355, faceplate.getWidth() - 80, 1.5f));

    paintLogo (g);
    paintMainScreen (g);
    paintSectionLamps (g);
    // Cooling vents at the right of the upper deck.
    for (int i = 0; i < 7; ++i)
        recess (g, Rect (2680, 112 + (float) i * 28, 190, 12), 6, juce::Colour (0xff050505));
    // Four columns; each loops over its own L::rowCount entry of cards.
    for (int c = 0; c < 4; ++c)
    {
        const float mid = (columnLeft (c) + columnRight (c)) / 2;
        printText (g, juce::String (L::sectionNames[c]), Rect (columnLeft (c), L::headingY - 6, columnRight (c) - columnLeft (c), 34),
                   32, 3, 0.45f, legend);
        g.setColour (ui::Theme::accent.withAlpha (0.7f));
        // An 80-px accent underline sits centred on the column, 30 px below the heading's y.
        g.fillRect (Rect (mid - 40, L::headingY + 30, 80, 2.5f));
        for (int row = 0; row < L::rowCount[c]; ++row)
            paintCard (g, c, row);
        paintSectionScreen (g, c);
    }
    return img;
}

// The mask is page-sized, so it lines up pixel for pixel with paintPostPage's image.
juce::Image paintPostGlow()
{
    auto mask = blankMask (art::pageWidth, art::pageHeight);
    // Bezel rims round the screens.
    addGlow (mask, [] (juce::Graphics& g)
    {
        // The rims are strokes just outside each screen: 3 px out for the main screen and 2 px out
        // for the section screens.
        g.drawRoundedRectangle (rect (L::mainScreen).expanded (3), 10, 3);
        for (const auto& s : L::sectionScreens)
            g.drawRoundedRectangle (rect (s).expanded (2), 5, 2);
    }, 10, 0.5f, 1, 0.45f);
    // Headings, the unit name and its accent strokes.
    addGlow (mask, [] (juce::Graphics& g)
    {
        // This repeats paintLogo's title and accent bar and the page's heading font and geometry,
        // so the glow sits exactly on the printed text.
        const auto r = rect (L::unitLogo);
        g.setFont (ui::Theme::font (138, 3, 0.06f));
        g.drawText ("K-7730", Rect (r.getX() + 20, r.getY() + 6, 520, 130), juce::Justification::centredLeft, false);
        g.fillRect (Rect (r.getX() + 26, r.getY() + 142, 90, 5));
        g.setFont (ui::Theme::font (32, 3, 0.45f));
        for (int c = 0; c < 4; ++c)
        {
            g.drawText (L::sectionNames[c], Rect (columnLeft (c), L::headingY - 6, columnRight (c) - columnLeft (c), 34),
                        juce::Justification::centred, false);
            const float mid = (columnLeft (c) + columnRight (c)) / 2;
            g.fillRect (Rect (mid - 40, L::headingY + 30, 80, 2.5f));
        }
    }, 16, 0.55f, 2, 0.75f);
    // Screen interiors stay dark: the code draws their content.
    clearMask (mask, roundedRect (rect (L::mainScreen), 8));
    // Clearing runs after both glows, so any light that spilled into a screen's rounded interior
    // is removed as well.
    for (const auto& s : L::sectionScreens)
        clearMask (mask, roundedRect (rect (s), 4));
    return mask;
}
} // namespace qtx::artgen
