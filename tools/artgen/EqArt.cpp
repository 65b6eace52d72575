/*
 * Paints the graphic equalizer page as one image. paintEqPage lays a brushed-metal faceplate, with
 * shadow, sheen, bevel and four corner screws, onto a page canvas. It then paints the status bar,
 * the fader panel and the lower deck in that order, so later parts cover earlier ones. Positions
 * come from the art::eq layout constants, and the printed lettering shares the legend colour.
 */
#include "Materials.h"
#include "Pictures.h"

#include "ui/Theme.h"

namespace qtx::artgen
{
namespace
{
    namespace L = art::eq;

    const juce::Colour legend { 0xffd9d4c8 };
    // The plate outline, its texture size and the corner screw positions all come from this one
    // rectangle.
    const Rect faceplate { 150, 36, 2708, 1176 };

    void paintFaderPanel (juce::Graphics& g)
    {
        const auto p = rect (L::panel);
        const auto frame = roundedRect (p.expanded (16), 24);
        softShadow (g, frame, { 0, 10 }, 12, 0.8f);
        // The texture is 32 pixels larger than the panel in each direction, to cover the frame,
        // which is expanded by 16 on every side.
        fillWithTexture (g, frame, brushedMetal ((int) p.getWidth() + 32, (int) p.getHeight() + 32, juce::Colour (0xff2a2b2e), 0.14f, 71));
        bevel (g, frame, 4, 1.0f, true);
        const auto screen = roundedRect (p, 12);
        juce::ColourGradient fill (juce::Colour (0xff0a0a0b), p.getX(), p.getY(), juce::Colour (0xff050505), p.getX(), p.getBottom(), false);
        g.setGradientFill (fill);
        g.fillPath (screen);
        innerShadow (g, screen, 18, 0.95f);
        // Faint printed guide lines at the dB steps, under everything the code draws.
        for (int i = 0; i < 5; ++i)
        {
            // Of the five dB steps, the middle line (i == 2) is twice as strong as the others.
            // Each label is right-aligned in a box ending at x 388, just left of where the lines
            // start at 410.
            g.setColour (juce::Colours::white.withAlpha (i == 2 ? 0.06f : 0.03f));
            g.fillRect (Rect (410, L::dbY[i] - 1, 2190, 2));
            printText (g, L::dbLabels[i], Rect (308, L::dbY[i] - 14, 80, 28), 25, 2, 0.1f, legend.withAlpha (0.55f),
                       juce::Justification::centredRight);
        }
        for (int i = 0; i < 10; ++i)
            printText (g, L::bandLabels[i], Rect (L::columnX[i] - 70, 852, 140, 34), 29, 3, 0.12f, legend.withAlpha (0.8f));
        printText (g, "HZ", Rect (2580, 852, 110, 34), 22, 2, 0.3f, legend.withAlpha (0.4f), juce::Justification::centredRight);
        printText (g, "DB", Rect (308, 310, 80, 28), 22, 2, 0.3f, legend.withAlpha (0.4f), juce::Justification::centredRight);
        // The glass goes on last, so it lies over the screen, the lines and the labels.
        glassPane (g, p, 12);
    }

    void paintStatusBar (juce::Graphics& g)
    {
        const auto s = rect (L::statusBar);
        recess (g, s, 10, juce::Colour (0xff060606));
        printText (g, "GRAPHIC EQUALIZER", Rect (1180, 62, 960, 56), 52, 3, 0.28f, legend);
        g.setColour (ui::Theme::accent.withAlpha (0.8f));
        g.fillRect (Rect (1464, 118, 80, 3));
        printText (g, juce::String (juce::CharPointer_UTF8 ("10 BANDS  //  SHELVES  //  \xc2\xb1" "12 DB")), Rect (1180, 196, 960, 26), 22, 2, 0.4f, legend.withAlpha (0.45f));
    }

    void paintLowerDeck (juce::Graphics& g)
    {
        for (int i = 0; i < 2; ++i)
        {
            const auto& d = L::shelves[i];
            const juce::Point<float> c (d.x, d.y);
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            // A shadow 8 % wider than the dial, shifted 6 pixels down.
            g.fillEllipse (Rect (d.size * 1.08f, d.size * 1.08f).withCentre (c.translated (0, 6)));
            dialScale (g, c, d.size * 0.55f, d.size * 0.62f, 11, legend.withAlpha (0.5f), 40.0f);
            printText (g, L::shelfLabels[i], Rect (d.x - 150, 926, 300, 34), 31, 3, 0.22f, legend);
        }
        // The recess the code draws its foot switch into.
        const juce::Point<float> c (L::pedalX, L::pedalY);
        // A radius of 74 gives a diameter of 148, the size of the black rim drawn below. The faint
        // light ring is 4 larger and 1.5 lower, so it shows mainly along the bottom edge.
        const auto well = circle (c, 74);
        g.setColour (juce::Colour (0xff070707));
        g.fillPath (well);
        innerShadow (g, well, 12, 0.95f);
        g.setColour (juce::Colours::white.withAlpha (0.09f));
        g.drawEllipse (Rect (152, 152).withCentre (c.translated (0, 1.5f)), 2);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.drawEllipse (Rect (148, 148).withCentre (c), 2);

        printText (g, "QUENTARIX", Rect (230, 1010, 300, 36), 30, 3, 0.5f, legend.withAlpha (0.55f), juce::Justification::centredLeft);
        g.setColour (ui::Theme::accent.withAlpha (0.8f));
        g.fillRect (Rect (232, 1052, 60, 3));
        printText (g, "EQ-10", Rect (304, 1042, 200, 24), 22, 2, 0.4f, legend.withAlpha (0.4f), juce::Justification::centredLeft);
        printText (g, "OUTPUT STAGE", Rect (2478, 1010, 300, 36), 26, 3, 0.4f, legend.withAlpha (0.45f), juce::Justification::centredRight);
    }
} // namespace

juce::Image paintEqPage()
{
    auto img = pageCanvas (juce::Colour (0xff0b0a0a), 70);
    juce::Graphics g (img);
    const auto plate = roundedRect (faceplate, 30);
    softShadow (g, plate, { 0, 30 }, 30, 0.95f);
    fillWithTexture (g, plate, brushedMetal ((int) faceplate.getWidth(), (int) faceplate.getHeight(), juce::Colour (0xff18191c), 0.12f, 72));
    sheen (g, plate, 0.07f, 0.45f);
    bevel (g, plate, 7, 1.2f, true);
    // Each screw is set 34 pixels in from its corner of the faceplate.
    for (auto p : { faceplate.getTopLeft().translated (34, 34), faceplate.getTopRight().translated (-34, 34),
                    faceplate.getBottomLeft().translated (34, -34), faceplate.getBottomRight().translated (-34, -34) })
        screw (g, p, 11, 1.3f);
    paintStatusBar (g);
    paintFaderPanel (g);
    paintLowerDeck (g);
    return img;
}
} // namespace qtx::artgen
