/*
 * Renders the dial artwork as 400-pixel square images. paintDial shades every pixel of the round
 * body through bodyPixel, which uses the style's DialLook, the lightDir vector and ringNoise's
 * table. It then draws the groove, the pointer and the marks for each style on top. paintDialGlow
 * draws a mask of the parts that glow. A given style number gives the same picture on every run,
 * because the noise seed comes from it.
 */
#include "Materials.h"
#include "Pictures.h"

#include "ui/Theme.h"

#include <cmath>
#include <vector>

namespace qtx::artgen
{
namespace
{
    constexpr int size = 400;
    constexpr float centre = 200.0f;
    constexpr float bodyRadius = 196.0f;   // 98 % of the square: the page's veil is a 0.98 circle

    // What one dial style is made of, from the rim inwards.
    struct DialLook
    {
        juce::Colour skirt;        // knurled outer ring
        float skirtGloss;
        // Number of ridges around the skirt; 0 leaves it smooth, as style 1 does.
        int flutes;
        float capRadius;           // the spun top
        juce::Colour cap;
        float capSpin;             // strength of the machined highlight
        juce::Colour pointer;
        // Distances upwards from the centre where the pointer stroke starts and ends, then its
        // stroke width.
        float pointerInner, pointerOuter, pointerWidth;
        bool glass;                // a smoked-glass dome instead of metal
    };

    // Styles 0, 1 and 2 have their own looks; any other value, negative ones included, gets the
    // default.
    DialLook look (int style)
    {
        switch (style)
        {
            case 0: return { juce::Colour (0xff151515), 0.6f, 48, 146, juce::Colour (0xff6e6e72), 0.9f,
                             juce::Colour (0xfff2eee6), 44, 140, 11, false };
            case 1: return { juce::Colour (0xff141218), 0.35f, 0, 160, juce::Colour (0xff1f1c26), 0.25f,
                             juce::Colour (0xffd8d2ff), 70, 186, 8, true };
            case 2: return { juce::Colour (0xff1b1b1b), 0.6f, 64, 150, juce::Colour (0xffa8a49a), 0.8f,
                             juce::Colour (0xff141414), 30, 142, 10, false };
            default: return { juce::Colour (0xff101011), 0.3f, 36, 156, juce::Colour (0xff2a2a2c), 0.35f,
                              juce::Colour (0xffe8e4dc), 96, 188, 10, false };
        }
    }

    const juce::Point<float> lightDir { -0.55f, -0.83f }; // light from the upper left

    float clamp01 (float v) { return juce::jlimit (0.0f, 1.0f, v); }

    // Positive amounts blend towards white and negative ones towards black, capped at the full
    // way: lit (c, 0.3) is 30 % of the way to white, and lit (c, -2) is black.
    juce::Colour lit (juce::Colour c, float amount)
    {
        return amount >= 0 ? c.interpolatedWith (juce::Colours::white, clamp01 (amount))
                           : c.interpolatedWith (juce::Colours::black, clamp01 (-amount));
    }

    // A seeded, smoothed random walk. Each value keeps 0.6 of the last and adds up to ±0.4 of new
    // noise, so a value inside -1..1 leads to a next value inside -1..1.
    std::vector<float> ringNoise (int seed)
    {
        juce::Random random (seed);
        std::vector<float> rings (1000);
        float v = 0;
        for (auto& r : rings)
            r = v = v * 0.6f + (random.nextFloat() * 2 - 1) * 0.4f;
        return rings;
    }

    // r is the distance from the centre in pixels, and angle runs clockwise from straight up, so
    // angle 0 gives outward (0, -1) and π/2 gives (1, 0).
    juce::Colour bodyPixel (const DialLook& d, float r, float angle, const std::vector<float>& rings)
    {
        const juce::Point<float> outward (std::sin (angle), -std::cos (angle));
        const float facing = outward.x * lightDir.x + outward.y * lightDir.y; // -1..1

        if (r > d.capRadius)
        {
            // Skirt: a sloped ring, brighter on the side facing the light, cut by flutes.
            const float t = (r - d.capRadius) / (bodyRadius - d.capRadius);
            // t runs from 0 at the cap edge to 1 at the body edge; the base tilt lights the side
            // facing the light and darkens the other.
            float v = 0.18f * facing * d.skirtGloss + 0.06f;
            if (d.flutes > 0)
            {
                const float c = std::cos (angle * (float) d.flutes);
                const float flute = c >= 0 ? std::sqrt (c) : -std::sqrt (-c); // crisp ridges, not a soft ripple
                v += 0.22f * d.skirtGloss * flute * (0.4f + 0.6f * t) * (0.6f + 0.4f * facing);
            }
            // Rounded outer lip and the step down to the cap.
            v -= 0.55f * std::pow (t, 6.0f);
            // The sixth power of t darkens only near the rim (t = 0.9 takes off about 0.29). The
            // Gaussian at capRadius + 4, 3 pixels wide, lifts the step on the lit side and darkens
            // it where facing is below -0.5.
            v += 0.25f * std::exp (-std::pow ((r - d.capRadius - 4) / 3.0f, 2.0f)) * (0.5f + facing);
            return lit (d.skirt, v);
        }

        if (d.glass)
        {
            // Smoked glass dome: a dim inner ring of light and a specular sweep.
            const float rr = r / d.capRadius;
            // rr is 0 at the centre and 1 at the cap edge; the dome darkens outwards and gets a
            // bright ring at rr 0.62, where paintDialGlow also puts style 1's glow ring.
            float v = -0.2f * rr * rr + 0.1f * facing * rr;
            v += 0.35f * std::exp (-std::pow ((rr - 0.62f) / 0.05f, 2.0f));
            const juce::Point<float> p (outward * rr);
            const float spec = std::exp (-(std::pow ((p.x + 0.35f) / 0.35f, 2.0f) + std::pow ((p.y + 0.45f) / 0.22f, 2.0f)));
            return lit (d.cap, v + 0.45f * spec);
        }

        // Machined cap: concentric rings and the two-lobed highlight of spun metal.
        const float lobe = std::pow (std::abs (std::cos (angle - 2.5f)), 6.0f);
        // The lobe peaks at angle 2.5 and 2.5 + π, because |cos| repeats every π, which gives two
        // opposite highlights. r × 4 takes 4 noise entries per pixel of radius, clamped to the
        // table.
        const float ring = rings[(size_t) juce::jlimit (0, 999, (int) (r * 4))];
        const float edge = std::exp (-std::pow ((d.capRadius - r) / 2.5f, 2.0f));
        const float v = d.capSpin * (0.5f * lobe - 0.2f) + 0.06f * ring - 0.1f * (r / d.capRadius) + 0.3f * edge * facing;
        return lit (d.cap, v);
    }

    // The black stroke is 2 pixels longer at each end and 4 wider than the coloured one, so a
    // 2-pixel dark border shows all round the pointer.
    void drawPointer (juce::Graphics& g, const DialLook& d, juce::Colour colour)
    {
        const juce::Line<float> line (centre, centre - d.pointerInner, centre, centre - d.pointerOuter);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawLine (line.withShortenedStart (-2).withShortenedEnd (-2), d.pointerWidth + 4);
        g.setColour (colour);
        g.drawLine (line, d.pointerWidth);
    }
} // namespace

juce::Image paintDial (int style)
{
    const auto d = look (style);
    const auto rings = ringNoise (100 + style);
    juce::Image img (juce::Image::ARGB, size, size, true);
    {
        // The bitmap data is scoped so that its writes reach the image before the Graphics context
        // below draws on it.
        juce::Image::BitmapData data (img, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < size; ++y)
        {
            for (int x = 0; x < size; ++x)
            {
                const float dx = (float) x + 0.5f - centre, dy = (float) y + 0.5f - centre;
                const float r = std::sqrt (dx * dx + dy * dy);
                // One-pixel antialiased edge: coverage is 1 up to r = 195.5, 0.5 at 196, and 0
                // from 196.5 on, where the pixel is skipped and stays transparent.
                const float coverage = clamp01 (bodyRadius - r + 0.5f);
                if (coverage <= 0)
                    continue;
                const float angle = std::atan2 (dx, -dy);
                data.setPixelColour (x, y, bodyPixel (d, r, angle, rings).withAlpha (coverage));
            }
        }
    }
    juce::Graphics g (img);
    // A dark groove between skirt and cap.
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawEllipse (Rect (d.capRadius * 2, d.capRadius * 2).withCentre ({ centre, centre }), 2.5f);
    drawPointer (g, d, d.pointer);
    if (style == 2)
    {
        // An ivory index dot on the skirt for the CITY dials.
        g.setColour (ui::Theme::paper);
        // Centred 174 above the centre with an 8-pixel radius, the dot spans 166..182 from the
        // centre, inside style 2's skirt from 150 to 196.
        g.fillEllipse (Rect (16, 16).withCentre ({ centre, centre - 174 }));
    }
    if (style == 0)
    {
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillEllipse (Rect (30, 30).withCentre ({ centre, centre }));
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.drawEllipse (Rect (30, 30).withCentre ({ centre, centre }), 1.5f);
    }
    return img;
}

// The pointer glow uses the same line as drawPointer. Style 1's ring has a diameter of 1.24 ×
// capRadius, so it sits at 0.62 of the radius on the dome's bright ring. Style 3's ring sits at
// capRadius + 4, on the lip highlight.
juce::Image paintDialGlow (int style)
{
    const auto d = look (style);
    auto mask = blankMask (size, size);
    addGlow (mask, [&] (juce::Graphics& g)
    {
        g.drawLine (centre, centre - d.pointerInner, centre, centre - d.pointerOuter, d.pointerWidth);
    }, 6, 0.55f, 1, 1.0f);
    if (style == 1)
    {
        // The ghost dial's inner ring breathes with the pedal.
        addGlow (mask, [&] (juce::Graphics& g)
        {
            g.drawEllipse (Rect (d.capRadius * 1.24f, d.capRadius * 1.24f).withCentre ({ centre, centre }), 5);
        }, 8, 0.5f, 2, 0.6f);
    }
    if (style == 3)
    {
        addGlow (mask, [&] (juce::Graphics& g)
        {
            g.drawEllipse (Rect (d.capRadius * 2 + 8, d.capRadius * 2 + 8).withCentre ({ centre, centre }), 2);
        }, 3, 0.25f, 1, 0.0f);
    }
    return mask;
}
} // namespace qtx::artgen
