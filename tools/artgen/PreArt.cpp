/*
 * Paints the pre page, two pedal enclosures side by side, and its glow mask. paintPrePage lays a
 * warm background glow, then calls paintSynth and paintCity. Each builds on paintEnclosure and
 * shared helpers for dial seats, LEDs, foot switches and light slits, placed from the art::pre
 * layout. The city pedal's window holds a skyline drawn from a fixed random seed, with window
 * lights, rain and warm glows only when cityLit is set. paintPreGlow reuses synthTraces and
 * tracePads so its glowing traces fall on the painted ones. It then clears the spots the running
 * code lights, and everything from x 1470 rightwards.
 */
#include "Materials.h"
#include "Pictures.h"

#include "ui/Theme.h"

namespace qtx::artgen
{
namespace
{
    namespace L = art::pre;

    const juce::Colour legend { 0xffd9d4c8 };
    const juce::Colour paperLight { 0xfff4efe8 };

    void paintEnclosure (juce::Graphics& g, Rect r, juce::Colour base, int seed)
    {
        const auto body = roundedRect (r, 44);
        softShadow (g, body, { 0, 36 }, 36, 0.95f);
        fillWithTexture (g, body, brushedMetal ((int) r.getWidth(), (int) r.getHeight(), base, 0.14f, seed));
        sheen (g, body, 0.09f, 0.5f);
        bevel (g, body, 9, 1.2f, true);
        // The lid sits a step inside the cast edge.
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawRoundedRectangle (r.reduced (22), 28, 2.5f);
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.drawRoundedRectangle (r.reduced (24), 26, 1.5f);
        for (auto p : { r.getTopLeft().translated (46, 46), r.getTopRight().translated (-46, 46),
                        r.getBottomLeft().translated (46, -46), r.getBottomRight().translated (-46, -46) })
            screw (g, p, 11, 0.7f);
    }

    // The shadow disc is 8% wider than the dial and dropped 6 px. The scale is given 0.54 and 0.6
    // of the dial size, with seven marks.
    void paintDialSeats (juce::Graphics& g, juce::Point<float> c, float size)
    {
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillEllipse (Rect (size * 1.08f, size * 1.08f).withCentre (c.translated (0, 6)));
        dialScale (g, c, size * 0.54f, size * 0.6f, 7, legend.withAlpha (0.5f), 40.0f);
    }

    // The LED is built in layers: a 46-px bezel with a linear grey gradient lit from upper left, a
    // black rim, a 30-px dark red lens with a radial gradient, and a small highlight offset up and
    // left.
    void paintLed (juce::Graphics& g, juce::Point<float> c)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffbdbbb5), c.translated (-14, -16), juce::Colour (0xff2a2927),
                                                 c.translated (14, 18), false));
        g.fillEllipse (Rect (46, 46).withCentre (c));
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.drawEllipse (Rect (46, 46).withCentre (c), 2);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a0a0c), c.translated (-4, -6), juce::Colour (0xff0c0203),
                                                 c.translated (8, 10), true));
        g.fillEllipse (Rect (30, 30).withCentre (c));
        g.setColour (juce::Colours::white.withAlpha (0.45f));
        g.fillEllipse (Rect (8, 5).withCentre (c.translated (-5, -7)));
    }

    // A chrome stomp switch: hex nut round a domed cap, drawn where the code's hit circle is.
    void paintFootSwitch (juce::Graphics& g, juce::Point<float> c)
    {
        juce::Path nut;
        // A hexagon of radius 60 rotated by pi/6 (30 degrees), so it has flat top and bottom
        // edges.
        nut.addPolygon (c, 6, 60, juce::MathConstants<float>::pi / 6);
        softShadow (g, nut, { 0, 10 }, 10, 0.9f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd8d6d0), c.translated (-40, -50), juce::Colour (0xff3b3a37),
                                                 c.translated (40, 50), false));
        g.fillPath (nut);
        bevel (g, nut, 3, 1.0f, true);
        const auto cap = circle (c, 44);
        softShadow (g, cap, { 0, 5 }, 5, 0.8f);
        // The dome gradient is radial and centred up-left of the switch's centre, with a mid-grey
        // stop halfway to make it read as a curved cap.
        juce::ColourGradient dome (juce::Colour (0xfff4f2ec), c.translated (-14, -18), juce::Colour (0xff47453f), c.translated (30, 36), true);
        dome.addColour (0.5, juce::Colour (0xff9b9890));
        g.setGradientFill (dome);
        g.fillPath (cap);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.strokePath (cap, juce::PathStrokeType (2));
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.drawEllipse (Rect (64, 64).withCentre (c), 1.5f);
    }

    // Light slits: dark cuts in the lid that the code lights.
    void paintSlit (juce::Graphics& g, Rect r)
    {
        // The slit is cut 3 px larger on each side, and its corner radius is half the slit's short
        // side plus 2. A 10-px-wide slit becomes 16 px wide with a 7-px radius, so the ends come
        // out almost fully round.
        recess (g, r.expanded (3), std::min (r.getWidth(), r.getHeight()) * 0.5f + 2, juce::Colour (0xff050505));
    }

    // Printed circuit traces joining the SYNTH light slits, like a light-pipe board seen through the lid.
    juce::Path synthTraces()
    {
        // Each subpath starts at one slit's edge and ends at another slit's edge or at a free end,
        // so traces stop at the cuts rather than running through them. Vertical runs meet a slit
        // at cy ± h/2, horizontal ones at cx ± w/2. Slits 0 to 7 are used, so synthSlits needs at
        // least eight entries.
        juce::Path p;
        const auto s = [] (int i) { return L::synthSlits[i]; };
        p.startNewSubPath (s (6).cx + s (6).w / 2, s (6).cy);                 // 409,738 bar
        p.lineTo (500, 738); p.lineTo (545, 693); p.lineTo (545, s (0).cy + s (0).h / 2);
        p.startNewSubPath (545, s (0).cy - s (0).h / 2); p.lineTo (545, 560); p.lineTo (780, 560);
        p.lineTo (800, 580); p.lineTo (800, 598); p.lineTo (s (5).cx - s (5).w / 2, 598);
        p.startNewSubPath (s (5).cx + s (5).w / 2, 598); p.lineTo (941, 598); p.lineTo (941, s (1).cy - s (1).h / 2);
        p.startNewSubPath (941, s (1).cy + s (1).h / 2); p.lineTo (941, 760); p.lineTo (1000, 760); p.lineTo (1068, 692);
        p.lineTo (1068, s (2).cy + s (2).h / 2);
        p.startNewSubPath (1068, s (2).cy - s (2).h / 2); p.lineTo (1068, 560); p.lineTo (1135, 560);
        p.lineTo (1135, s (3).cy - s (3).h / 2);
        p.startNewSubPath (1135, s (3).cy + s (3).h / 2); p.lineTo (1135, 640); p.lineTo (1242, 640);
        p.lineTo (1242, s (4).cy - s (4).h / 2);
        p.startNewSubPath (s (7).cx - s (7).w / 2, 782); p.lineTo (400, 782); p.lineTo (370, 752); p.lineTo (370, 600);
        p.startNewSubPath (s (7).cx + s (7).w / 2, 782); p.lineTo (620, 782); p.lineTo (660, 742); p.lineTo (860, 742);
        p.startNewSubPath (1242, s (4).cy + s (4).h / 2); p.lineTo (1242, 790); p.lineTo (1200, 810); p.lineTo (1010, 810);
        return p;
    }

    // These points are the traces' three free ends and three of their corners, typed as literals
    // to match synthTraces by hand; moving a trace means moving its pad too. Both the page and the
    // glow mask draw from this list.
    std::vector<juce::Point<float>> tracePads()
    {
        return { { 370, 600 }, { 860, 742 }, { 1010, 810 }, { 780, 560 }, { 1000, 760 }, { 500, 738 } };
    }

    void paintSynth (juce::Graphics& g)
    {
        const auto r = rect (L::synthPedal);
        // Seed 21 gives the SYNTH body grain distinct from the CITY body's seed 31.
        paintEnclosure (g, r, juce::Colour (0xff1d1c21), 21);
        // A red print band along the top edge, the SYNTH's colour.
        g.setColour (ui::Theme::accent.withAlpha (0.75f));
        // The band is inset 90 px from each side and sits 34 px below the enclosure's top edge.
        g.fillRect (Rect (r.getX() + 90, r.getY() + 34, r.getWidth() - 180, 3));

        for (int i = 0; i < 6; ++i)
        {
            const juce::Point<float> c (L::synthDialX[i], L::synthDialY);
            paintDialSeats (g, c, L::dialSize);
            // Labels are centred under each dial at a shared row, L::synthLabelY.
            const float w = i == 2 ? 70.0f : 180.0f;   // ARP keeps clear of the SYNC key
            printText (g, L::synthLabels[i], Rect (c.x - w / 2, L::synthLabelY, w, 30), 29, 3, 0.2f, legend);
        }

        // The light-pipe board.
        const Rect board (330, 540, 970, 300);
        // The board is a recessed panel at fixed page coordinates that encloses the traces and
        // slits.
        recess (g, board, 16, juce::Colour (0xff0b0a0d));
        const auto traces = synthTraces();
        g.setColour (juce::Colour (0xff2a2630));
        // The traces are stroked twice, a wide dark pass under a narrow lighter one, which gives
        // them an edged look; the order matters, because the reverse would hide the thin line.
        g.strokePath (traces, juce::PathStrokeType (7, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
        g.setColour (juce::Colour (0xff4a3e48));
        g.strokePath (traces, juce::PathStrokeType (2.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
        // Each pad is a 16-px disc with a 6-px dark hole, like a via.
        for (auto p : tracePads())
        {
            g.setColour (juce::Colour (0xff3c3440));
            g.fillEllipse (Rect (16, 16).withCentre (p));
            g.setColour (juce::Colour (0xff0b0a0d));
            g.fillEllipse (Rect (6, 6).withCentre (p));
        }
        // Slits go on after the traces, so each cut covers the trace ends that meet it.
        for (const auto& s : L::synthSlits)
            paintSlit (g, slitRect (s));
        // The small legend sits in the board's lower-right corner, 20 px in from the edge.
        printText (g, "ENGINE", Rect (board.getRight() - 140, board.getBottom() - 34, 120, 24), 20, 2, 0.45f, legend.withAlpha (0.4f),
                   juce::Justification::centredRight);

        paintLed (g, { L::synthLedX, L::ledY });
        paintFootSwitch (g, { L::synthSwitchX, L::switchY });

        // The title's rectangle, font and underline match paintPreGlow's second glow layer; keep
        // them in step.
        printText (g, "SYNTH", Rect (110, 950, 480, 96), 104, 3, 0.16f, legend, juce::Justification::centredLeft);
        g.setColour (ui::Theme::accent.withAlpha (0.8f));
        g.fillRect (Rect (114, 1052, 56, 4));
        printText (g, "GUITAR SYNTHESIZER", Rect (180, 1040, 420, 26), 22, 2, 0.4f, legend.withAlpha (0.6f),
                   juce::Justification::centredLeft);
        // The MODE legend sits 30 px above the synthMode box and spans its width.
        printText (g, "MODE", Rect (L::synthMode.x1, L::synthMode.y1 - 30, L::synthMode.x2 - L::synthMode.x1, 24), 21, 2, 0.45f,
                   legend.withAlpha (0.5f));
    }

    void paintSkyline (juce::Graphics& g, Rect glass, bool lit)
    {
        // A vertical sky gradient with a stop at 60% of the height; when lit, the lower sky turns
        // warm and the middle takes a blue cast, and when unlit it stays near black.
        juce::ColourGradient sky (juce::Colour (0xff03050a), glass.getX(), glass.getY(),
                                  lit ? juce::Colour (0xff2a1a14) : juce::Colour (0xff07080a), glass.getX(), glass.getBottom(), false);
        sky.addColour (0.6, lit ? juce::Colour (0xff0b1020) : juce::Colour (0xff05060a));
        g.setGradientFill (sky);
        g.fillRect (glass);
        if (lit)
            ui::drawEllipticalGlow (g, { glass.getCentreX(), glass.getBottom() }, glass.getWidth() * 0.6f, 140,
                                    juce::Colour (0xffffa040), 0.25f);

        // A fixed seed makes the skyline repeat exactly for a given lit value. Draws depend on
        // lit, because window colour and alpha draws happen only for lit windows, so the lit and
        // unlit sequences need not match.
        juce::Random random (77);
        // Three rows of towers, farthest first; the near ones are darker and carry more windows.
        for (int layer = 0; layer < 3; ++layer)
        {
            // Towers start 10 px left of the glass and continue until one starts past the right
            // edge; overhang is cut by the clip that paintCity sets.
            float x = glass.getX() - 10;
            while (x < glass.getRight())
            {
                // Widths run 40 to 100 px on the far layer and 40 to 140 px on the nearest.
                const float w = 40.0f + random.nextFloat() * (60.0f + 20.0f * (float) layer);
                // Heights are 30% to 75% of the glass height, scaled by 1, 0.82 and 0.64 for
                // layers 0 to 2.
                const float h = glass.getHeight() * (0.3f + 0.45f * random.nextFloat()) * (1.0f - 0.18f * (float) layer);
                const Rect tower (x, glass.getBottom() - h, w, h);
                // Shade 18, 13 and 8 for layers 0 to 2, with blue raised by 5, so nearer towers
                // are darker and slightly cool.
                const int shade = 18 - layer * 5;
                g.setColour (juce::Colour ((juce::uint8) shade, (juce::uint8) (shade + 1), (juce::uint8) (shade + 5)));
                g.fillRect (tower);
                g.setColour (juce::Colours::white.withAlpha (0.05f));
                g.drawVerticalLine ((int) tower.getX(), tower.getY(), tower.getBottom());
                // Window slots are 5 by 7 px on a 11-px by 14-px grid, kept clear of the tower's
                // edges.
                for (float wy = tower.getY() + 10; wy < tower.getBottom() - 8; wy += 14)
                {
                    for (float wx = tower.getX() + 6; wx < tower.getRight() - 8; wx += 11)
                    {
                        // A slot is lit when chance is at most 0.16, 0.26 or 0.36 for layers 0, 1
                        // and 2, so nearer towers show more windows; unlit skylines skip every
                        // slot.
                        const float chance = random.nextFloat();
                        if (! lit || chance > 0.16f + 0.1f * (float) layer)
                            continue;
                        // About 55% of lit windows are warm orange and the rest pale, each with
                        // alpha from 0.45 to 0.95.
                        const bool warm = random.nextFloat() < 0.55f;
                        g.setColour ((warm ? juce::Colour (0xffffb060) : paperLight).withAlpha (0.45f + 0.5f * random.nextFloat()));
                        g.fillRect (Rect (wx, wy, 5, 7));
                    }
                }
                // Each tower is followed by a gap of 0 to 8 px.
                x += w + random.nextFloat() * 8.0f;
            }
        }
        // There are 140 faint streaks, each 26 px long and slanting 6 px left, then warm glows at
        // the layout's L::cityWarmPoints.
        if (lit)
        {
            // Rain: thin bright streaks slanting across the glass.
            for (int i = 0; i < 140; ++i)
            {
                const float x = glass.getX() + random.nextFloat() * glass.getWidth();
                const float y = glass.getY() + random.nextFloat() * glass.getHeight();
                g.setColour (paperLight.withAlpha (0.05f + 0.08f * random.nextFloat()));
                g.drawLine (x, y, x - 6, y + 26, 1.2f);
            }
            for (const auto& p : L::cityWarmPoints)
                ui::drawEllipticalGlow (g, { p.x, p.y }, 30, 55, juce::Colour (0xffffa040), 0.35f);
        }
    }

    void paintCity (juce::Graphics& g, bool lit)
    {
        const auto r = rect (L::cityPedal);
        // Seed 31 keeps this body's grain distinct from the SYNTH's.
        paintEnclosure (g, r, juce::Colour (0xff1a1c20), 31);
        g.setColour (ui::Theme::amber.withAlpha (0.7f));
        g.fillRect (Rect (r.getX() + 90, r.getY() + 34, r.getWidth() - 180, 3));

        // One y per row of dials: i / 2 maps dials 0 and 1 to 326, 2 and 3 to 538, and 4 and 5 to
        // 755, so L::cityDials is read as three pairs.
        const float labelY[] { 326, 538, 755 };
        for (int i = 0; i < 6; ++i)
        {
            const auto& d = L::cityDials[i];
            paintDialSeats (g, { d.x, d.y }, d.size);
            printText (g, L::cityLabels[i], Rect (d.x - 100, labelY[i / 2], 200, 28), 27, 3, 0.2f, legend);
        }

        // The city window: a framed pane with light slits in its frame.
        const auto win = rect (L::cityWindow);
        const auto frame = roundedRect (win, 18);
        softShadow (g, frame, { 0, 8 }, 10, 0.8f);
        fillWithTexture (g, frame, brushedMetal ((int) win.getWidth(), (int) win.getHeight(), juce::Colour (0xff2c2d30), 0.18f, 32));
        bevel (g, frame, 4, 1.0f, true);
        // The glass is inset 34 px at the sides and 30 px at the top and bottom of the window
        // frame.
        const auto glass = Rect (win.getX() + 34, win.getY() + 30, win.getWidth() - 68, win.getHeight() - 60);
        {
            // The saved state drops the rounded clip once the skyline is done, so the inner
            // shadow, glass pane and frame slits below are not clipped to the glass.
            juce::Graphics::ScopedSaveState s (g);
            g.reduceClipRegion (roundedRect (glass, 8));
            paintSkyline (g, glass, lit);
        }
        innerShadow (g, roundedRect (glass, 8), 10, 0.9f);
        glassPane (g, glass, 8);
        // The frame's light slits are cut after the glass is finished, so they sit on top of the
        // frame.
        for (const auto& b : L::cityBars)
            paintSlit (g, slitRect (b));

        paintSlit (g, slitRect (L::cityStrip));
        paintLed (g, { L::cityLedX, L::ledY });
        paintFootSwitch (g, { L::citySwitchX, L::switchY });
        printText (g, "MIX", Rect (L::mixBar.x1 + 6, L::mixBar.y1 - 30, 120, 26), 24, 3, 0.4f, legend.withAlpha (0.75f),
                   juce::Justification::centredLeft);
        // The mode legend is right-aligned so it ends 10 px left of the cityMode box, 26 px below
        // its top.
        printText (g, "NIGHT / RAIN", Rect (L::cityMode.x1 - 190, L::cityMode.y1 + 26, 180, 24), 20, 2, 0.3f, legend.withAlpha (0.45f),
                   juce::Justification::centredRight);

        // The title, underline and subtitle use fixed page coordinates on the city half; the glow
        // mask clears this side, so the title gets no glow.
        printText (g, "CITY", Rect (1650, 950, 420, 96), 104, 3, 0.16f, legend, juce::Justification::centredLeft);
        g.setColour (ui::Theme::amber.withAlpha (0.85f));
        g.fillRect (Rect (1654, 1052, 56, 4));
        printText (g, "RESONANT FILTER", Rect (1720, 1040, 380, 26), 22, 2, 0.4f, legend.withAlpha (0.6f),
                   juce::Justification::centredLeft);
    }
} // namespace

juce::Image paintPrePage (bool cityLit)
{
    auto img = pageCanvas (juce::Colour (0xff0c0a09), 20);
    juce::Graphics g (img);
    // The warm background glow goes down first, so both enclosures and their shadows are painted
    // over it.
    ui::drawEllipticalGlow (g, { 1504, 560 }, 1600, 560, juce::Colour (0xff2e2824), 0.5f);
    paintSynth (g);
    paintCity (g, cityLit);
    return img;
}

// The mask is built in the same page coordinates as paintPrePage. Glows are added first and clears
// applied after, so the cleared regions stay dark even where glow spread into them.
juce::Image paintPreGlow()
{
    auto mask = blankMask (art::pageWidth, art::pageHeight);
    addGlow (mask, [] (juce::Graphics& g)
    {
        // Traces are stroked at 4 px, inside the 7-px painted trace, and pads at 12 px inside the
        // 16-px painted pads.
        g.strokePath (synthTraces(), juce::PathStrokeType (4));
        for (auto p : tracePads())
            g.fillEllipse (Rect (12, 12).withCentre (p));
    }, 12, 0.5f, 2, 0.62f);
    // This layer repeats the SYNTH title, its underline and the red top band at the page's exact
    // geometry.
    addGlow (mask, [] (juce::Graphics& g)
    {
        g.setFont (ui::Theme::font (104, 3, 0.16f));
        g.drawText ("SYNTH", Rect (110, 950, 480, 96), juce::Justification::centredLeft, false);
        g.fillRect (Rect (114, 1052, 56, 4));
        const auto r = rect (L::synthPedal);
        g.fillRect (Rect (r.getX() + 90, r.getY() + 34, r.getWidth() - 180, 3));
    }, 18, 0.55f, 2, 0.8f);
    // The code lights the dials, switch and LED itself; keep the mask dark there.
    for (float x : L::synthDialX)
        clearMask (mask, circle ({ x, L::synthDialY }, L::dialSize * 0.55f));
    // The dial clears use 0.55 of the dial size, a little past its radius; the switch and LED
    // clears use their layout radii.
    clearMask (mask, circle ({ L::synthSwitchX, L::switchY }, L::switchDiameter * 0.5f));
    clearMask (mask, circle ({ L::synthLedX, L::ledY }, L::ledRadius));
    juce::Path cityHalf;
    // Everything from x 1470 to the right edge is cleared, so no glow of this mask reaches the
    // CITY pedal.
    cityHalf.addRectangle (1470, 0, (float) art::pageWidth - 1470, (float) art::pageHeight);
    clearMask (mask, cityHalf);
    return mask;
}
} // namespace qtx::artgen
