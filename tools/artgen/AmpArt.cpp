/*
 * Paints the amplifier page pictures: the page itself, unlit or lit, a bare stage and a glow mask.
 * Positions of the head, valves, nameplate, dials, switches and jewel come from L, while the band,
 * panels, badges and feet use fixed page coordinates. paintAmpPage layers the parts back to front,
 * so later painters cover earlier ones. paintAmpGlow builds a separate mask from the same valve
 * plate and nameplate geometry, so the two must be changed together.
 */
#include "Materials.h"
#include "Pictures.h"

#include "ui/Theme.h"

namespace qtx::artgen
{
namespace
{
    namespace L = art::amp;

    const juce::Colour panelMetal { 0xff2b2c2e };
    const juce::Colour legend { 0xffd9d4c8 };
    const juce::Colour warm { 0xffffa040 };

    // The glass stands taller and narrower than the code's glow box, so the tubes read as
    // tubes; the glow box sits over the plates.
    struct ValveShape { float x, top, bottom, halfWidth; };

    // Worked example: with y 100, height 100 and halfWidth 20, the glass runs from 44 to 178 with
    // halfWidth 16.4.
    ValveShape valveShape (const L::Valve& v)
    {
        return { v.x, v.y - v.height * 0.56f, v.y + v.height * 0.78f, v.halfWidth * 0.82f };
    }

    // The path has straight sides from the bottom up to 0.8 half-widths below the top, then two
    // cubics that meet in a dome 0.25 half-widths above top. It is closed flat across the bottom.
    juce::Path valveGlass (const ValveShape& s)
    {
        juce::Path p;
        p.startNewSubPath (s.x - s.halfWidth, s.bottom);
        p.lineTo (s.x - s.halfWidth, s.top + s.halfWidth * 0.8f);
        p.cubicTo (s.x - s.halfWidth, s.top - s.halfWidth * 0.1f, s.x - s.halfWidth * 0.3f, s.top - s.halfWidth * 0.25f, s.x, s.top - s.halfWidth * 0.25f);
        p.cubicTo (s.x + s.halfWidth * 0.3f, s.top - s.halfWidth * 0.25f, s.x + s.halfWidth, s.top - s.halfWidth * 0.1f, s.x + s.halfWidth, s.top + s.halfWidth * 0.8f);
        p.lineTo (s.x + s.halfWidth, s.bottom);
        p.closeSubPath();
        return p;
    }

    void paintValve (juce::Graphics& g, const L::Valve& v, bool lit)
    {
        const auto s = valveShape (v);
        const float hw = s.halfWidth, height = s.bottom - s.top;
        const auto glass = valveGlass (s);
        // The shadow and halo go down before the glass so that they lie under it.
        softShadow (g, glass, { 0, 6 }, 6, 0.6f);
        if (lit)
            ui::drawRadialGlow (g, { v.x, v.y + v.height * 0.1f }, hw * 3.0f, warm, 0.35f);

        // Glass: mostly clear, a little smoke at the edges.
        juce::ColourGradient body (juce::Colour (0x80141311), s.x - hw, 0, juce::Colour (0x90080807), s.x + hw, 0, false);
        body.addColour (0.3, juce::Colour (0x30403a32));
        body.addColour (0.7, juce::Colour (0x20302a24));
        g.setGradientFill (body);
        g.fillPath (glass);

        // The clip stays until the function returns, so the outline stroked at the end is clipped
        // too and shows only its inner half.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (glass);
        // Anode: two ribbed grey plates with the slot between them.
        const float plateTop = v.y - v.height * 0.42f, plateBottom = v.y + v.height * 0.46f;
        const float plateW = hw * 1.25f;
        const Rect plate (s.x - plateW / 2, plateTop, plateW, plateBottom - plateTop);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a4640), plate.getX(), 0, juce::Colour (0xff1a1816), plate.getRight(), 0, false));
        g.fillRect (plate);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        // Dark ribs 1.5 wide every 6 px, starting 5 in from the left and stopping 2 short of the
        // right edge.
        for (float x = plate.getX() + 5; x < plate.getRight() - 2; x += 6)
            g.fillRect (x, plateTop, 1.5f, plate.getHeight());
        // The slot is the middle 32% of the plate, inset 4 px at top and bottom.
        const Rect slot (s.x - plateW * 0.16f, plateTop + 4, plateW * 0.32f, plate.getHeight() - 8);
        g.setColour (juce::Colour (0xff0c0a08));
        g.fillRect (slot);
        // Mica spacers and the silvered getter at the crown.
        g.setColour (juce::Colour (0xff8a847a));
        // Spacer bars, 1.7 half-widths long, sit 5 px above and below the plates.
        g.fillRect (Rect (hw * 1.7f, 3).withCentre ({ s.x, plateTop - 5 }));
        g.fillRect (Rect (hw * 1.7f, 3).withCentre ({ s.x, plateBottom + 5 }));
        // The gradient fades from nearly opaque to fully transparent over the top sixth of the
        // glass, which leaves a silvered crown.
        juce::ColourGradient getter (juce::Colour (0xe0cfcac0), s.x - hw * 0.4f, s.top - hw * 0.2f, juce::Colour (0x00302e2a), s.x, s.top + height * 0.16f, false);
        g.setGradientFill (getter);
        g.fillRect (Rect (s.x - hw, s.top - hw * 0.3f, hw * 2, height * 0.18f));
        // Drawn inside the glass clip, so the filament glow cannot spill past the bulb.
        if (lit)
        {
            const float fy = (plateTop + plateBottom) / 2;
            ui::drawEllipticalGlow (g, { s.x, fy }, slot.getWidth() * 1.1f, slot.getHeight() * 0.6f, juce::Colour (0xffff7a20), 1.0f);
            ui::drawEllipticalGlow (g, { s.x, fy }, slot.getWidth() * 0.35f, slot.getHeight() * 0.42f, juce::Colour (0xffffd9a0), 1.0f);
        }
        // Highlights down the glass.
        g.setColour (juce::Colours::white.withAlpha (0.28f));
        g.fillRoundedRectangle (s.x - hw * 0.78f, s.top + hw * 0.4f, hw * 0.14f, height * 0.7f, hw * 0.07f);
        g.setColour (juce::Colours::white.withAlpha (0.10f));
        g.fillRoundedRectangle (s.x + hw * 0.55f, s.top + hw * 0.6f, hw * 0.09f, height * 0.5f, hw * 0.045f);
        g.setColour (juce::Colours::white.withAlpha (0.22f));
        g.strokePath (glass, juce::PathStrokeType (1.5f));
    }

    // Drawn before each valve by paintUpperBand, so the glass and its shadow cover the top 4 px of
    // the base.
    void paintValveBase (juce::Graphics& g, const L::Valve& v)
    {
        const auto s = valveShape (v);
        const float hw = s.halfWidth;
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a2724), s.x - hw, 0, juce::Colour (0xff0a0908), s.x + hw, 0, false));
        g.fillRoundedRectangle (s.x - hw * 0.95f, s.bottom - 4, hw * 1.9f, 20, 4);
        g.setColour (juce::Colour (0xff5a5650));
        g.fillRoundedRectangle (s.x - hw * 1.25f, s.bottom + 14, hw * 2.5f, 7, 3);
    }

    // cx is the column centre: the slot is 40 wide and runs from y 288 to 952.
    void paintMeterMargin (juce::Graphics& g, float cx)
    {
        // A recessed slot behind the LED column; the code draws segments and readings.
        recess (g, Rect (cx - 20, 288, 40, 664), 10, juce::Colour (0xff070707));
    }

    // Head layers in order: shadow, tolex fill, sheen, two piping lines, bevel, then one metal cap
    // per corner.
    void paintHead (juce::Graphics& g)
    {
        const auto headRect = rect (L::head);
        const auto head = roundedRect (headRect, 34);
        softShadow (g, head, { 0, 34 }, 40, 0.9f);
        fillWithTexture (g, head, tolex ((int) headRect.getWidth(), (int) headRect.getHeight(), juce::Colour (0xff151413), 0.5f, 11));
        sheen (g, head, 0.06f, 0.35f);
        // Piping round the face.
        g.setColour (juce::Colour (0xff5d5a54).withAlpha (0.7f));
        g.drawRoundedRectangle (headRect.reduced (18), 22, 3.0f);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawRoundedRectangle (headRect.reduced (21), 20, 2.0f);
        bevel (g, head, 5, 1.0f, true);
        // Metal corner caps.
        for (auto c : { headRect.getTopLeft(), headRect.getTopRight(), headRect.getBottomLeft(), headRect.getBottomRight() })
        {
            // The signs point inward from each corner. std::min then finds the cap's top-left
            // either way: at a right corner x = 1000, min(1000, 916) = 916.
            const float sx = c.x < headRect.getCentreX() ? 1.0f : -1.0f;
            const float sy = c.y < headRect.getCentreY() ? 1.0f : -1.0f;
            juce::Path cap;
            cap.addRoundedRectangle (Rect (std::min (c.x, c.x + sx * 84), std::min (c.y, c.y + sy * 84), 84, 84), 30);
            // A saved state per corner, so each cap is clipped to the head's rounded outline and
            // the clip is reset before the next cap.
            juce::Graphics::ScopedSaveState s (g);
            g.reduceClipRegion (head);
            fillWithTexture (g, cap, brushedMetal (84, 84, juce::Colour (0xff5a5955), 0.25f, 40));
            sheen (g, cap, 0.25f, 0.5f);
            bevel (g, cap, 3, 1.0f, true);
            // The screw sits 46 px in along both axes, inside the 84 px cap.
            screw (g, c + juce::Point<float> (sx * 46, sy * 46), 8, 0.6f);
        }
    }

    // The lettering brightens when lit. The two words are split around a divider bar at 66.5% of
    // the width, between the name's right end at 64% and the model's start at 69%.
    void paintNameplate (juce::Graphics& g, bool lit)
    {
        const auto r = rect (L::nameplate);
        const auto plate = roundedRect (r, 10);
        softShadow (g, plate, { 0, 6 }, 8, 0.8f);
        fillWithTexture (g, plate, brushedMetal ((int) r.getWidth(), (int) r.getHeight(), juce::Colour (0xff1e1e20), 0.35f, 12));
        sheen (g, plate, 0.12f, 0.4f);
        bevel (g, plate, 3, 1.0f, true);
        const auto letters = lit ? juce::Colour (0xffffd6c8) : juce::Colour (0xff8a8780);
        // Drawn before the text so the glow sits behind the letters.
        if (lit)
            ui::drawEllipticalGlow (g, r.getCentre(), r.getWidth() * 0.45f, r.getHeight() * 0.7f, ui::Theme::accent, 0.35f);
        printText (g, "QUENTARIX", r.withTrimmedRight (r.getWidth() * 0.36f), 50, 3, 0.32f, letters,
                   juce::Justification::centredRight);
        printText (g, "7730H", r.withTrimmedLeft (r.getWidth() * 0.69f), 50, 1, 0.18f, letters.withMultipliedAlpha (0.8f),
                   juce::Justification::centredLeft);
        g.setColour (letters.withAlpha (0.5f));
        g.fillRect (Rect (3, 30).withCentre ({ r.getX() + r.getWidth() * 0.665f, r.getCentreY() }));
        screw (g, { r.getX() + 22, r.getCentreY() }, 7, 0.3f);
        screw (g, { r.getRight() - 22, r.getCentreY() }, 7, 1.1f);
    }

    // A grille-cloth band holds the valve window, the badge recess for the first triangle lamp and
    // the pilot jewel.
    void paintUpperBand (juce::Graphics& g, bool lit)
    {
        const Rect band (584, 318, 1882, 296);
        const auto bandPath = roundedRect (band, 12);
        fillWithTexture (g, bandPath, grilleCloth ((int) band.getWidth(), (int) band.getHeight(), juce::Colour (0xff0d0c0b),
                                                   juce::Colour (0xff3b352c), 13));
        innerShadow (g, bandPath, 14, 0.9f);

        // Valve window: the tubes seen through smoked glass in a metal frame.
        const auto win = rect (L::valveWindow);
        // The frame is 14 px larger on each side, which is why its texture is 28 px wider and
        // taller than the window.
        const auto frame = roundedRect (win.expanded (14), 18);
        softShadow (g, frame, { 0, 8 }, 10, 0.8f);
        fillWithTexture (g, frame, brushedMetal ((int) win.getWidth() + 28, (int) win.getHeight() + 28, juce::Colour (0xff3a3a3b), 0.3f, 14));
        bevel (g, frame, 3, 1.0f, true);
        const auto glass = roundedRect (win, 10);
        g.setColour (juce::Colour (0xff050505));
        g.fillPath (glass);
        {
            juce::Graphics::ScopedSaveState s (g);
            g.reduceClipRegion (glass);
            // The chassis behind the tubes, lit from below when the amp runs.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0c0b0a), win.getX(), win.getY(),
                                                     lit ? juce::Colour (0xff3a1c0c) : juce::Colour (0xff141210),
                                                     win.getX(), win.getBottom(), false));
            g.fillRect (win);
            // Each base is painted just before its valve, so every valve covers its own base.
            for (const auto& v : L::valves)
            {
                paintValveBase (g, v);
                paintValve (g, v, lit);
            }
        }
        innerShadow (g, glass, 10, 0.9f);
        glassPane (g, win, 10);

        // Badge plate behind triangle lamp 1: plain and dark, the code strokes the triangle.
        const Rect badge (690, 304, 166, 126);
        recess (g, badge, 14, juce::Colour (0xff080808));

        // Pilot jewel.
        const juce::Point<float> jewel (L::jewelX, L::jewelY);
        // A linear grey bezel from upper left to lower right, then a radial lens whose colours
        // depend on lit.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffb8b6b0), jewel.translated (-18, -22), juce::Colour (0xff222120),
                                                 jewel.translated (20, 24), false));
        g.fillEllipse (Rect (64, 64).withCentre (jewel));
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.drawEllipse (Rect (64, 64).withCentre (jewel), 2);
        juce::ColourGradient lens (lit ? juce::Colour (0xffff6a5a) : juce::Colour (0xff4a1014), jewel.translated (-6, -8),
                                   lit ? juce::Colour (0xff8a0710) : juce::Colour (0xff140304), jewel.translated (10, 14), true);
        g.setGradientFill (lens);
        g.fillEllipse (Rect (L::jewelRadius * 2, L::jewelRadius * 2).withCentre (jewel));
        g.setColour (juce::Colours::white.withAlpha (0.55f));
        // A small white highlight above and left of the lens centre.
        g.fillEllipse (Rect (8, 6).withCentre (jewel.translated (-7, -8)));
        printText (g, "PILOT", Rect (jewel.x - 50, jewel.y + 38, 100, 24), 21, 2, 0.3f, legend.withAlpha (0.7f));
    }

    // A brushed panel with an accent rule along its foot, then a scale, shadow and label for each
    // of seven dials.
    void paintControlPanel (juce::Graphics& g)
    {
        const Rect panel (584, 626, 1664, 250);
        const auto panelPath = roundedRect (panel, 14);
        softShadow (g, panelPath, { 0, 10 }, 12, 0.9f);
        fillWithTexture (g, panelPath, brushedMetal ((int) panel.getWidth(), (int) panel.getHeight(), panelMetal, 0.24f, 15));
        sheen (g, panelPath, 0.10f, 0.45f);
        bevel (g, panelPath, 4, 1.0f, true);
        // A fine accent rule along the foot of the fascia.
        g.setColour (ui::Theme::accent.withAlpha (0.5f));
        g.fillRect (Rect (panel.getX() + 24, panel.getBottom() - 16, panel.getWidth() - 48, 2));

        for (int i = 0; i < 7; ++i)
        {
            const juce::Point<float> c (L::dialX[i], L::dialY);
            g.setColour (juce::Colours::black.withAlpha (0.45f));
            // The shadow disc sits 4 px below the dial centre, so the dial appears raised.
            g.fillEllipse (Rect (132, 132).withCentre (c.translated (0, 4)));
            dialScale (g, c, 66, 76, 11, legend.withAlpha (0.55f), 10.0f);
            printText (g, L::dialLabels[i], Rect (c.x - 95, L::labelY - 16, 190, 30), 30, 3, 0.22f, legend,
                       juce::Justification::centred);
        }
    }

    // The channel plate carries its title, an accent rule, a recessed well with the three channel
    // names beside their rows, the VOICING legend and four corner screws.
    void paintChannelPlate (juce::Graphics& g)
    {
        const auto r = rect (L::channelSwitch);
        const auto plate = roundedRect (r, 16);
        softShadow (g, plate, { 0, 12 }, 14, 0.9f);
        fillWithTexture (g, plate, brushedMetal ((int) r.getWidth(), (int) r.getHeight(), juce::Colour (0xff232325), 0.2f, 16));
        bevel (g, plate, 4, 1.0f, true);
        printText (g, "CHANNEL", Rect (r.getX(), r.getY() + 22, r.getWidth(), 34), 32, 3, 0.4f, legend);
        g.setColour (ui::Theme::accent.withAlpha (0.6f));
        g.fillRect (Rect (r.getCentreX() - 60, r.getY() + 62, 120, 2));
        // The dark well that holds the three lamps and names.
        const Rect well (r.getX() + 22, 680, r.getWidth() - 44, 160);
        recess (g, well, 10, juce::Colour (0xff070707));
        for (int i = 0; i < 3; ++i)
        {
            printText (g, L::channelNames[i], Rect (750, L::channelRowY[i] - 15, 110, 30), 29, 3, 0.12f, legend,
                       juce::Justification::centredLeft);
        }
        printText (g, "VOICING", Rect (r.getX(), 860, r.getWidth(), 28), 22, 2, 0.5f, legend.withAlpha (0.45f));
        for (auto p : { r.getTopLeft().translated (18, 18), r.getTopRight().translated (-18, 18),
                        r.getBottomLeft().translated (18, -18), r.getBottomRight().translated (-18, -18) })
            screw (g, p, 7, 0.9f);
    }

    // The power rocker gets a bezel 10 px outside its rectangle and a recess 2 px outside it, with
    // the legend placed across the power bounds.
    void paintRightModule (juce::Graphics& g)
    {
        const Rect module (2276, 430, 222, 446);
        const auto path = roundedRect (module, 14);
        softShadow (g, path, { 0, 10 }, 12, 0.9f);
        fillWithTexture (g, path, brushedMetal ((int) module.getWidth(), (int) module.getHeight(), panelMetal, 0.2f, 17));
        sheen (g, path, 0.10f, 0.45f);
        bevel (g, path, 4, 1.0f, true);
        // Power rocker bezel just outside the rocker, with its legend beneath.
        const auto rocker = rect (L::powerRocker).expanded (10);
        const auto bezel = roundedRect (rocker, 10);
        softShadow (g, bezel, { 0, 4 }, 5, 0.8f);
        g.setColour (juce::Colour (0xff111111));
        g.fillPath (bezel);
        bevel (g, bezel, 4, 1.0f, true);
        recess (g, rect (L::powerRocker).expanded (2), 6, juce::Colour (0xff060606));
        printText (g, "POWER", Rect (L::powerBounds.x1, 832, L::powerBounds.x2 - L::powerBounds.x1, 30), 26, 3, 0.4f, legend);
    }

    // The floor glow, two feet and the lower badge are all painted before the head.
    void paintPlinth (juce::Graphics& g)
    {
        const auto head = rect (L::head);
        // Floor: the head's reflection fading into the dark.
        ui::drawEllipticalGlow (g, { head.getCentreX(), 1010 }, 1250, 150, juce::Colour (0xff2a2622), 0.5f);
        // Rubber feet under the head.
        for (float x : { 640.0f, 2300.0f })
        {
            const auto foot = roundedRect (Rect (x, 980, 120, 34), 10);
            softShadow (g, foot, { 0, 6 }, 6, 0.9f);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1c1b1a), x, 980, juce::Colour (0xff070707), x, 1014, false));
            g.fillPath (foot);
        }
        // The badge under the head that carries triangle lamp 2.
        const Rect badge (1440, 1104, 130, 120);
        const auto path = roundedRect (badge, 16);
        softShadow (g, path, { 0, 8 }, 10, 0.8f);
        fillWithTexture (g, path, brushedMetal (130, 120, juce::Colour (0xff202022), 0.3f, 18));
        bevel (g, path, 3, 1.0f, true);
        recess (g, badge.reduced (10), 10, juce::Colour (0xff070707));
    }
} // namespace

// Back-to-front order: meter margins, plinth, head, upper band, nameplate, control panel, channel
// plate, right module, and finally a warm wash over the valve window when lit.
juce::Image paintAmpPage (bool lit)
{
    auto img = pageCanvas (juce::Colour (0xff0c0a09), 10);
    juce::Graphics g (img);
    // Stage light from above on the head.
    ui::drawEllipticalGlow (g, { 1530, 420 }, 1500, 620, juce::Colour (0xff3a3128), 0.55f);
    // The two margins centre on x 80 and x 2928, one at each side of the page.
    paintMeterMargin (g, 80);
    paintMeterMargin (g, 2928);
    paintPlinth (g);
    paintHead (g);
    paintUpperBand (g, lit);
    paintNameplate (g, lit);
    paintControlPanel (g);
    paintChannelPlate (g);
    paintRightModule (g);
    if (lit)
        ui::drawEllipticalGlow (g, rect (L::valveWindow).getCentre(), 520, 200, warm, 0.12f);
    return img;
}

// The bare stage the head stands on (an unused spare picture, kept small).
juce::Image paintAmpStage()
{
    // An RGB image with no alpha channel; fillAll covers every pixel, so it need not be cleared.
    juce::Image img (juce::Image::RGB, art::pageWidth, art::pageHeight, false);
    juce::Graphics g (img);
    g.fillAll (juce::Colour (0xff0c0a09));
    ui::drawEllipticalGlow (g, { 1530, 420 }, 1500, 620, juce::Colour (0xff3a3128), 0.55f);
    vignette (g, img.getBounds().toFloat(), 0.75f);
    return img;
}

// Each addGlow call draws shapes through its callback into the mask; the valve halos and filament
// cores reuse the valve geometry from paintValve.
juce::Image paintAmpGlow()
{
    auto mask = blankMask (art::pageWidth, art::pageHeight);
    // Valves: broad warm halo round each bulb, hot cores on the filaments.
    addGlow (mask, [] (juce::Graphics& g)
    {
        for (const auto& v : L::valves)
            g.fillEllipse (Rect (v.halfWidth * 1.6f, v.height * 0.9f).withCentre ({ v.x, v.y + v.height * 0.05f }));
    }, 26, 0.62f, 6, 0.0f);
    addGlow (mask, [] (juce::Graphics& g)
    {
        for (const auto& v : L::valves)
        {
            const float plateTop = v.y - v.height * 0.42f, plateBottom = v.y + v.height * 0.46f;
            // A core is 0.3 half-widths wide and 75% of the plate height, centred in the same
            // plate span paintValve uses.
            g.fillRoundedRectangle (Rect (v.halfWidth * 0.3f, (plateBottom - plateTop) * 0.75f).withCentre ({ v.x, (plateTop + plateBottom) / 2 }), 4);
        }
    }, 10, 0.5f, 3, 0.95f);
    // Nameplate lettering.
    addGlow (mask, [] (juce::Graphics& g)
    {
        // These strings, fonts and rectangles match paintNameplate's printText calls, so the glow
        // falls on the painted letters.
        const auto r = rect (L::nameplate);
        g.setFont (ui::Theme::font (50, 3, 0.32f));
        g.drawText ("QUENTARIX", r.withTrimmedRight (r.getWidth() * 0.36f), juce::Justification::centredRight, false);
        g.setFont (ui::Theme::font (50, 1, 0.18f));
        g.drawText ("7730H", r.withTrimmedLeft (r.getWidth() * 0.69f), juce::Justification::centredLeft, false);
    }, 16, 0.55f, 2, 0.85f);
    // Pilot jewel.
    addGlow (mask, [] (juce::Graphics& g) { g.fillEllipse (Rect (40, 40).withCentre ({ L::jewelX, L::jewelY })); },
             30, 0.6f, 5, 0.95f);
    return mask;
}
} // namespace qtx::artgen
