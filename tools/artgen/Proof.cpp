/*
 * Builds check images that draw layout geometry over the generated art so the two can be compared.
 * registrationProof loads the named page's JPEG and lays its glow mask and dial pictures where the
 * layout puts them. It then outlines boxes and rings from the art layout tables in cyan and halves
 * the result. editorMock composes the chrome, a page, the five tab icons, the logo and the title
 * into a half-size editor preview. Both read files by fixed names from the given art folder, so
 * those files must be written first.
 */
#include "Proof.h"

#include "assets/ArtLayout.h"
#include "Materials.h"

#include "ui/Theme.h"

namespace qtx::artgen
{
namespace
{
    const juce::Colour outline { 0xff30e0ff };

    // juce::ImageFileFormat::loadFrom returns an invalid Image when the file is missing or
    // unreadable; dial and pageGlow test for that before using a glow.
    juce::Image load (const juce::File& folder, const char* name)
    {
        return juce::ImageFileFormat::loadFrom (folder.getChildFile (name));
    }

    // The picture is stretched into a square of side size centred on x and y, so the high
    // resampling quality keeps scaled dials smooth. A glow image is used only as an alpha mask
    // filled with the accent colour, and passing an empty image skips it.
    void dial (juce::Graphics& g, const juce::Image& picture, const juce::Image& glow, float x, float y, float size)
    {
        const Rect r (x - size / 2, y - size / 2, size, size);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (picture, r);
        if (glow.isValid())
        {
            g.setColour (ui::Theme::accent.withAlpha (0.8f));
            g.drawImage (ui::Theme::toAlphaMask (glow), r, juce::RectanglePlacement::stretchToFit, true);
        }
    }

    // Boxes are given as two corners, so { x - 50, 808, x + 50, 842 } is a 100 by 34 rectangle.
    void box (juce::Graphics& g, art::Box b)
    {
        g.setColour (outline.withAlpha (0.8f));
        g.drawRect (rect (b), 2.0f);
    }

    void ring (juce::Graphics& g, float x, float y, float radius)
    {
        g.setColour (outline.withAlpha (0.8f));
        g.drawEllipse (Rect (radius * 2, radius * 2).withCentre ({ x, y }), 2.0f);
    }

    // A missing glow file simply leaves the page without glow.
    void pageGlow (juce::Graphics& g, const juce::Image& mask, float level)
    {
        if (! mask.isValid())
            return;
        const auto m = ui::Theme::toAlphaMask (mask);
        ui::Theme::drawGlowImage (g, m, ui::Theme::makeGlow (m), ui::Theme::accent, level);
    }
} // namespace

juce::Image registrationProof (const juce::String& page, const juce::File& art)
{
    namespace A = art::amp;
    namespace P = art::pre;
    namespace K = art::post;
    namespace E = art::eq;

    // The page is converted to RGB before any drawing. Page names other than amp, pre, post, eq
    // and dark get no overlays, only the halved page.
    auto img = load (art, ("page_" + page + ".jpg").toRawUTF8()).convertedToFormat (juce::Image::RGB);
    juce::Graphics g (img);
    if (page == "amp")
    {
        pageGlow (g, load (art, "amp_glow.png"), 0.6f);
        const auto d = load (art, "dial_amp.png"), glow = load (art, "dial_amp_glow.png");
        for (float x : A::dialX)
        {
            dial (g, d, glow, x, A::dialY, A::dialSize);
            // Each amp dial gets a 100-px-wide box spanning y 808 to 842 below it.
            box (g, { x - 50, 808, x + 50, 842 });
        }
        box (g, A::channelSwitch);
        for (float y : A::channelRowY)
        {
            // Two rings per channel row: radius 8.25 for the lamp and 50 for its outer circle.
            ring (g, A::channelLampX, y, 8.25f);
            ring (g, A::channelLampX, y, 50);
        }
        box (g, A::octLatch);
        box (g, { 2355, 477, 2435, 557 });
        box (g, A::powerRocker);
        box (g, A::powerBounds);
        // Each triangle array holds six floats, read as three x, y corner pairs.
        for (const auto* t : { A::triangle1, A::triangle2 })
        {
            juce::Path p;
            p.addTriangle (t[0], t[1], t[2], t[3], t[4], t[5]);
            g.setColour (outline);
            g.strokePath (p, juce::PathStrokeType (2));
        }
        box (g, A::inMeter);
        box (g, A::outMeter);
        box (g, { 20, 956, 140, 1016 });
        box (g, { 22, 1026, 138, 1066 });
        box (g, { 2870, 1026, 2986, 1066 });
        ring (g, A::jewelX, A::jewelY, A::jewelRadius);
        // Valve boxes are built from a centre, a half-width and a full height.
        for (const auto& v : A::valves)
            box (g, { v.x - v.halfWidth, v.y - v.height / 2, v.x + v.halfWidth, v.y + v.height / 2 });
    }
    else if (page == "pre")
    {
        pageGlow (g, load (art, "pre_glow.png"), 0.6f);
        const auto ghost = load (art, "dial_ghost.png"), ghostGlow = load (art, "dial_ghost_glow.png");
        const auto city = load (art, "dial_city.png");
        for (float x : P::synthDialX)
            dial (g, ghost, ghostGlow, x, P::synthDialY, P::dialSize);
        // City dials are drawn without a glow.
        for (const auto& s : P::cityDials)
            dial (g, city, {}, s.x, s.y, s.size);
        for (const auto& s : P::synthSlits)
            box (g, { s.cx - s.w / 2, s.cy - s.h / 2, s.cx + s.w / 2, s.cy + s.h / 2 });
        for (const auto& s : P::cityBars)
            box (g, { s.cx - s.w / 2, s.cy - s.h / 2, s.cx + s.w / 2, s.cy + s.h / 2 });
        for (float x : { P::synthLedX, P::cityLedX })
        {
            ring (g, x, P::ledY, P::ledRadius);
            ring (g, x, P::switchY, P::switchDiameter / 2);
        }
        box (g, P::syncLatch);
        box (g, P::synthMode);
        box (g, P::cityMode);
        box (g, P::mixBar);
        // A yellow line marks L::offSeam across the full page height.
        g.setColour (juce::Colours::yellow.withAlpha (0.6f));
        g.drawVerticalLine ((int) P::offSeam, 0, (float) art::pageHeight);
    }
    else if (page == "post")
    {
        // The post glow is shown at 0.9, stronger than the 0.6 used for amp and pre.
        pageGlow (g, load (art, "post_glow.png"), 0.9f);
        const auto d = load (art, "dial_post.png"), glow = load (art, "dial_post_glow.png");
        for (int c = 0; c < 4; ++c)
        {
            for (int r = 0; r < K::rowCount[c]; ++r)
            {
                const float y = K::rowY[c][r];
                dial (g, d, glow, K::mixX[c], y, K::mixSize);
                dial (g, d, glow, K::mainX[c], y, K::mainSize);
                // The rocker box is 60 by 68 centred 3.6 px above the row, 4 px inside the 68 by
                // 76 bezel that paintCard draws.
                box (g, { K::rockerX[c] - 30, y - 3.6f - 34, K::rockerX[c] + 30, y - 3.6f + 34 });
                // This box sits above and right of the main dial, from main + 74 to main + 190 and
                // from 44 to 22 px above the row.
                box (g, { K::mainX[c] + 74, y - 44, K::mainX[c] + 190, y - 22 });
            }
            box (g, K::sectionScreens[c]);
        }
        box (g, K::mainScreen);
    }
    else if (page == "eq")
    {
        // The EQ page reuses the amp dial images.
        const auto d = load (art, "dial_amp.png"), glow = load (art, "dial_amp_glow.png");
        for (const auto& s : E::shelves)
        {
            dial (g, d, glow, s.x, s.y, s.size);
            box (g, { s.x - 60, 1119, s.x + 60, 1165 });
        }
        box (g, E::panel);
        for (float x : E::columnX)
            box (g, { x - 61, E::slotTop, x + 61, E::slotBottom });
        ring (g, E::pedalX, E::pedalY, E::pedalRadius);
        box (g, { 1374, 1119, 1634, 1165 });
        box (g, E::statusBar);
    }
    else if (page == "dark")
    {
        // The dark page shows only the cab slot outlines.
        for (const auto& s : art::cab::slots)
            box (g, s);
    }
    // The proof is halved to half the page's width and height.
    return ui::Theme::rescaleImage (img, img.getWidth() / 2, img.getHeight() / 2);
}

juce::Image editorMock (const juce::String& page, const juce::File& art)
{
    namespace C = art::chrome;
    // The canvas matches the chrome size and starts cleared.
    juce::Image img (juce::Image::RGB, C::width, C::height, true);
    juce::Graphics g (img);
    g.drawImageAt (load (art, "chrome.jpg"), 0, 0);
    // A 0x40-alpha black wash, about 25%, darkens the chrome under everything drawn after it.
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x40));
    // The page is drawn at a fixed 3008 by 1248, right of the rail and below the header.
    g.drawImage (load (art, ("page_" + page + ".jpg").toRawUTF8()), Rect (C::railRight, C::headerBottom, 3008, 1248));

    const char* icons[] { "icon_pre.png", "icon_amp.png", "icon_cab.png", "icon_post.png", "icon_eq.png" };
    // The rail space between header and footer is split into five equal tabs; with headerBottom
    // 100 and footerTop 1100, each tab is 200 high and tab 0's middle is at 200.
    const float tabHeight = (C::footerTop - C::headerBottom) / 5.0f;
    for (int i = 0; i < 5; ++i)
    {
        const float mid = C::headerBottom + tabHeight * ((float) i + 0.5f);
        // Icons are 96 px, centred on the rail's width and raised 20 px above the tab's middle to
        // leave room for the label below.
        const Rect icon (C::railRight / 2 - 48, mid - 20 - 48, 96, 96);
        // Tab 1 is tinted as the selected one; the others get a dimmer steel tint.
        ui::Theme::drawTintedImage (g, load (art, icons[i]), icon, i == 1 ? ui::Theme::accentLight : ui::Theme::steel.withAlpha (0.7f));
        g.setColour (ui::Theme::textDim);
        g.setFont (ui::Theme::font (26, 3, 0.2f));
        // Labels follow the same order as the icons array.
        g.drawText (juce::StringArray { "PRE-FX", "AMP", "CAB", "PRE/POST", "EQ" }[i], Rect (0, icon.getY() + 110, C::railRight, 32),
                    juce::Justification::centred, false);
    }
    const auto logo = load (art, "logo.png");
    // The logo is scaled to 48 px high with its width set to keep its aspect ratio; the title
    // starts 32 px right of it.
    const float lh = 48, lw = (float) logo.getWidth() * lh / (float) logo.getHeight();
    g.setColour (ui::Theme::accentLight);
    g.drawImage (logo, Rect (52, 40, lw, lh), juce::RectanglePlacement::stretchToFit, true);
    g.setColour (ui::Theme::text);
    g.setFont (ui::Theme::font (44, 3, 0.2f));
    g.drawText ("QUENTARIX-7730H", Rect (52 + lw + 32, 36, 600, 56), juce::Justification::centredLeft, false);
    // The mock is halved to half the chrome size.
    return ui::Theme::rescaleImage (img, C::width / 2, C::height / 2);
}
} // namespace qtx::artgen
