/*
 * Paints the window chrome, the plain dark page, the five tab icons, the logo and the application
 * icon. Shared materials and vignettes give the opaque pieces their surface, and logoPath is
 * shared by the logo and the app icon. Icons are white shapes on transparent 112-pixel canvases;
 * they use even-odd filling to cut windows into solid bodies and then draw details inside those
 * windows. Fixed seeds make every run paint the same pixels.
 */
#include "Materials.h"
#include "Pictures.h"

#include "ui/Theme.h"

namespace qtx::artgen
{
namespace
{
    namespace C = art::chrome;

    // The mark: a hexagonal ring broken by a Q's tail, with a small triangle at its heart.
    juce::Path logoPath (Rect area)
    {
        // The mark sits a little left of and above the centre of area: 3% of the width left and 2%
        // of the height up.
        const auto c = area.getCentre().translated (-area.getWidth() * 0.03f, -area.getHeight() * 0.02f);
        const float r = std::min (area.getWidth(), area.getHeight()) * 0.47f;
        // Vertex i of a hexagon with a point at the top: i * 60 degrees clockwise from straight
        // up, with y growing downwards.
        const auto corner = [&] (int i, float radius)
        {
            const float a = juce::MathConstants<float>::pi / 3.0f * (float) i;
            return c + juce::Point<float> (std::sin (a), -std::cos (a)) * radius;
        };
        juce::Path shape;
        // Outer ring one way round, inner the other, so the middle stays open.
        shape.startNewSubPath (corner (0, r));
        for (int i = 1; i < 6; ++i)
            shape.lineTo (corner (i, r));
        shape.closeSubPath();
        shape.startNewSubPath (corner (0, r * 0.70f));
        for (int i = 5; i > 0; --i)
            shape.lineTo (corner (i, r * 0.70f));
        shape.closeSubPath();
        // The Q's tail, cutting out across the lower right edge.
        juce::Path tail;
        // A bar 0.22r wide and 0.78r long around the origin. It is rotated by -0.72 radians, then
        // moved out past the lower right of the ring.
        tail.addRectangle (-r * 0.11f, -r * 0.25f, r * 0.22f, r * 0.78f);
        tail.applyTransform (juce::AffineTransform::rotation (-0.72f).translated (c.x + r * 0.70f, c.y + r * 0.62f));
        shape.addPath (tail);
        // A small triangle, point down, at the heart of the ring.
        shape.addTriangle (c.x - r * 0.30f, c.y - r * 0.20f, c.x + r * 0.30f, c.y - r * 0.20f, c.x, c.y + r * 0.32f);
        return shape;
    }

    juce::Image glyphCanvas() { return juce::Image (juce::Image::ARGB, 112, 112, true); }

    // Rounded caps and curved joins, used for the amp handle and the trace on the K unit screen.
    juce::PathStrokeType stroke (float w) { return { w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded }; }
} // namespace

juce::Image paintDarkPage()
{
    // Its own seed and grain contrast, with a lighter vignette than pageCanvas uses.
    auto img = grain (art::pageWidth, art::pageHeight, juce::Colour (0xff0c0807), 0.05f, 80);
    juce::Graphics g (img);
    vignette (g, img.getBounds().toFloat(), 0.6f);
    return img;
}

juce::Image paintChrome()
{
    auto img = brushedMetal (C::width, C::height, juce::Colour (0xff18181a), 0.06f, 90);
    juce::Graphics g (img);
    // Seams where the header, rail and footer meet the page area.
    const auto seam = [&] (Rect line, bool lightBelow)
    {
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillRect (line);
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.fillRect (lightBelow ? line.translated (0, line.getHeight()) : line.translated (line.getWidth(), 0));
    };
    seam (Rect (0, C::headerBottom - 5, (float) C::width, 2), true);
    seam (Rect (0, C::footerTop + 2, (float) C::width, 2), true);
    seam (Rect (C::railRight - 5, C::headerBottom, 2, C::footerTop - C::headerBottom), false);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.fillRect (Rect (0, 0, (float) C::width, 2));
    // A hairline of accent light under the header, brightest in the middle.
    juce::ColourGradient hairline (ui::Theme::accent.withAlpha (0.0f), 0, 0, ui::Theme::accent.withAlpha (0.0f), (float) C::width, 0, false);
    hairline.addColour (0.5, ui::Theme::accent.withAlpha (0.35f));
    g.setGradientFill (hairline);
    g.fillRect (Rect (0, C::headerBottom - 8, (float) C::width, 2));
    return img;
}

juce::Image paintIcon (int tab)
{
    auto img = glyphCanvas();
    juce::Graphics g (img);
    g.setColour (juce::Colours::white);
    juce::Path cut;
    // Even-odd filling: an inner shape added to cut becomes a hole in the outer one instead of
    // adding to it.
    cut.setUsingNonZeroWinding (false);
    switch (tab)
    {
        case 0: // PRE-FX: a stompbox with two knobs and its switch
            // The body with two knob holes and a round footswitch hole. The disc and bar drawn
            // after the fill turn the switch hole into a ring and add a stripe.
            cut.addRoundedRectangle (24, 8, 64, 98, 10);
            cut.addEllipse (34, 20, 16, 16);
            cut.addEllipse (62, 20, 16, 16);
            cut.addEllipse (42, 66, 28, 28);
            g.fillPath (cut);
            g.fillEllipse (49, 73, 14, 14);
            g.fillRect (36.0f, 46.0f, 40.0f, 5.0f);
            break;
        case 1: // AMP: a head with handle, grille and a row of knobs
            // The handle is stroked on its own before the body, as an outline rather than a solid.
            g.strokePath ([] { juce::Path p; p.addRoundedRectangle (38, 14, 36, 16, 6); return p; }(), stroke (6));
            cut.addRoundedRectangle (6, 28, 100, 74, 10);
            // The grille window. Four 2.5-pixel bars drawn 6.5 pixels apart later fill it, from y
            // = 43 to about 65.
            cut.addRoundedRectangle (16, 38, 80, 30, 4);
            for (int i = 0; i < 5; ++i)
                cut.addEllipse (17.0f + (float) i * 17.0f, 78, 10, 10);
            g.fillPath (cut);
            for (int i = 0; i < 4; ++i)
                g.fillRect (20.0f, 43.0f + (float) i * 6.5f, 72.0f, 2.5f);
            break;
        case 2: // CAB: a cabinet with four cones
            cut.addRoundedRectangle (8, 6, 96, 100, 10);
            // Four cone holes of radius 19 at fixed centres. The second loop draws a ring of
            // radius 12 and a dust cap inside each hole.
            for (auto [x, y] : { std::pair { 33.0f, 32.0f }, { 79.0f, 32.0f }, { 33.0f, 80.0f }, { 79.0f, 80.0f } })
                cut.addEllipse (x - 19, y - 19, 38, 38);
            g.fillPath (cut);
            for (auto [x, y] : { std::pair { 33.0f, 32.0f }, { 79.0f, 32.0f }, { 33.0f, 80.0f }, { 79.0f, 80.0f } })
            {
                g.drawEllipse (x - 12, y - 12, 24, 24, 3.5f);
                g.fillEllipse (x - 5, y - 5, 10, 10);
            }
            break;
        case 3: // PRE/POST: the K unit, a rack module with a trace on its screen
        {
            cut.addRoundedRectangle (6, 14, 100, 84, 10);
            cut.addRoundedRectangle (16, 24, 80, 40, 5);
            for (int i = 0; i < 4; ++i)
                cut.addEllipse (20.0f + (float) i * 20.0f, 74, 12, 12);
            g.fillPath (cut);
            juce::Path wave;
            for (int x = 0; x <= 70; ++x)
            {
                // 71 points over 1.5 cycles across the screen window, centred on y = 44. The swing
                // grows from 40% to 100% of 12 pixels from left to right.
                const float y = 44 - 12 * std::sin ((float) x / 70.0f * juce::MathConstants<float>::twoPi * 1.5f)
                                         * (0.4f + 0.6f * (float) x / 70.0f);
                x == 0 ? wave.startNewSubPath (21, y) : wave.lineTo (21.0f + (float) x, y);
            }
            g.strokePath (wave, stroke (4));
            break;
        }
        // Tab 4 and any other value land here. Each fader is a slot 5 wide with an 18 x 14 cap
        // centred on its level.
        default: // EQ: five faders at different heights
        {
            const float levels[] { 70, 44, 28, 52, 36 };
            for (int i = 0; i < 5; ++i)
            {
                const float x = 16.0f + (float) i * 20.0f;
                g.fillRoundedRectangle (x - 2.5f, 8, 5, 98, 2.5f);
                g.fillRoundedRectangle (x - 9, levels[i] - 7, 18, 14, 3);
            }
            break;
        }
    }
    return img;
}

juce::Image paintLogo()
{
    juce::Image img (juce::Image::ARGB, 128, 115, true);
    juce::Graphics g (img);
    g.setColour (juce::Colours::white);
    // The mark is inset a few pixels inside the 128 x 115 canvas so its edges are not cut.
    g.fillPath (logoPath (Rect (4, 3, 120, 109)));
    return img;
}

juce::Image paintAppIcon()
{
    juce::Image img (juce::Image::RGB, 512, 512, true);
    juce::Graphics g (img);
    // An opaque brushed background, so the icon has no transparency.
    g.drawImageAt (brushedMetal (512, 512, juce::Colour (0xff141416), 0.08f, 95), 0, 0);
    vignette (g, img.getBounds().toFloat(), 0.8f);
    const auto mark = logoPath (Rect (96, 96, 320, 320));
    // A blurred copy of the mark, tinted accent at 0.8, is drawn under the mark as a glow.
    auto glow = ui::Theme::renderMask (512, 512, [&] (juce::Graphics& m) { m.fillPath (mark); }, 22);
    g.setColour (ui::Theme::accent.withAlpha (0.8f));
    g.drawImageAt (glow, 0, 0, true);
    // A vertical gradient over the mark's 320-pixel height, from a lighter red at its top to a
    // deeper red at its bottom.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffff6a70), 256, 96, juce::Colour (0xffc0101a), 256, 416, false));
    g.fillPath (mark);
    printText (g, "7730H", Rect (0, 430, 512, 50), 46, 3, 0.35f, juce::Colour (0xffd9d4c8));
    return img;
}
} // namespace qtx::artgen
