/*
 * Draws the K-7730 page's screens from one PostAnimation snapshot: a main screen with a bottom
 * glow, stars, a scan band and a signal readout, and four section screens picked by section
 * number. drawSectionScreen clips to the screen, lays the backdrop grid, hands off to one content
 * drawer, then adds the scanline frame, so content always sits between backdrop and frame. The
 * member paths (curve, globeLines, orbit) are cleared and refilled on every call, never rebuilt.
 * Every size is multiplied by u, so the screens keep their proportions at any page width.
 */
#include "ui/pages/PostScreens.h"

#include "ui/Theme.h"
#include "ui/pages/PostAnimation.h"
#include "ui/widgets/ControlSupport.h"

#include <cmath>

namespace qtx::ui
{
namespace
{
using detail::withAlphaFraction;
using M = KUnitSection::Module;
constexpr float pi = juce::MathConstants<float>::pi;

// scopePoints is how many samples span the oscilloscope's width; crossingSearch is how far into
// the buffer a rising crossing is looked for. Reads below reach index start + 639, at most 383 +
// 639 = 1022.
constexpr int scopePoints = 640;
constexpr int crossingSearch = 384;

/** Where the oscilloscope starts: the first rising zero crossing, so a steady note stands still. */
int scopeStart (const std::array<float, PostAnimation::scopeSize>& scope)
{
    // Starts at 1 so i - 1 is a valid index. A crossing is a sample below zero followed by one at
    // or above zero, e.g. -0.2 then 0.1 returns that second index. With no crossing in the search
    // range the trace starts at 0 and is free to drift.
    for (int i = 1; i < crossingSearch; ++i)
        if (scope[(size_t) i - 1] < 0.0f && scope[(size_t) i] >= 0.0f)
            return i;
    return 0;
}
} // namespace

juce::String PostScreens::readoutText (float outputDb)
{
    // At -90 dB and below the value shows as dashes; otherwise it has one decimal, e.g. -12.34
    // gives "SIGNAL -12.3 DB".
    return "SIGNAL " + (outputDb <= -90.0f ? juce::String ("--") : juce::String (outputDb, 1)) + " DB";
}

void PostScreens::drawMainScreen (juce::Graphics& g, juce::Rectangle<float> screen, float u, const PostAnimation& a,
                                  const Colours& c)
{
    // Saving the state undoes the clip on return, and the clip keeps the wide glows and stars from
    // spilling past the screen.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (screen.getSmallestIntegerContainer());
    const float w = screen.getWidth(), h = screen.getHeight();

    // Anchored at the bottom centre; its alpha follows lowLevel, from 0.08 when silent up to 0.53
    // at lowLevel 1.
    mainGlow.drawElliptical (g, { screen.getCentreX(), screen.getBottom() }, 0.6f * w, 0.7f * h, c.accent,
                             0.45f * a.lowLevel + 0.08f);

    // Star positions are fractions of the screen. Each is a rectangle 1.6 times wider than it is
    // tall, plus a glow four times its size that fades with its life.
    for (const auto& s : a.stars)
    {
        const juce::Point<float> p (screen.getX() + w * s.x, screen.getY() + h * s.y);
        g.setColour (withAlphaFraction (c.accentLight, s.life));
        g.fillRect (juce::Rectangle<float> (1.6f * s.size * u, s.size * u).withCentre (p));
        drawRadialGlow (g, p, 4.0f * s.size * u, c.accent, 0.35f * s.life);
    }

    const float scanY = screen.getY() + h * a.scan;
    // The band is 24u tall and ends 2u below the scan line. Its gradient is transparent at both
    // ends and peaks at 92 % of the way down, just at the line, with alpha 0.1 + 0.2 * level.
    const juce::Rectangle<float> band (screen.getX(), scanY - 22.0f * u, w, 24.0f * u);
    juce::ColourGradient fade (c.accent.withAlpha (0.0f), 0.0f, band.getY(), c.accent.withAlpha (0.0f), 0.0f,
                               band.getBottom(), false);
    fade.addColour (0.92, withAlphaFraction (c.accent, 0.2f * a.level + 0.1f));
    g.setGradientFill (fade);
    g.fillRect (band);

    g.setColour (c.accentLight.withAlpha ((juce::uint8) 217));
    g.setFont (Theme::monoFont (24.0f * u, 0.08f));
    g.drawText (readoutText (a.outputDb), screen.reduced (14.0f * u, 10.0f * u), juce::Justification::bottomRight, false);

    // A flash above 0.05 tints the whole screen, at most 0.12 alpha at flash 1.
    if (a.flash > 0.05f)
    {
        g.setColour (withAlphaFraction (c.accent, 0.12f * a.flash));
        g.fillRect (screen);
    }
}

void PostScreens::drawSectionScreen (juce::Graphics& g, int section, juce::Rectangle<float> screen, float u,
                                     const PostAnimation& a, const Colours& c)
{
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (screen.getSmallestIntegerContainer()); // glows near the edge stay on the screen

    drawScreenBackdrop (g, screen, u, c.accent);
    // Any value other than harmonics, time or space, chaos included, gets the globe.
    switch (section)
    {
        case harmonics: drawOscilloscope (g, screen, u, a, c); break;
        case time: drawTime (g, screen, u, a, c); break;
        case space: drawSpectrum (g, screen, a, c); break;
        default: drawGlobe (g, screen, u, a, c); break;
    }
    drawScreenFrame (g, screen, u, c.accent);
}

void PostScreens::drawScreenBackdrop (juce::Graphics& g, juce::Rectangle<float> screen, float u, juce::Colour accent)
{
    g.setColour (juce::Colour (0xff0b0605));
    g.fillRect (screen);

    // The floor of 1 pixel keeps the loop finite and the grid lines apart at tiny u; e.g. u = 0.25
    // gives a step of 6.5.
    const float step = std::max (26.0f * u, 1.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 18));
    for (float x = screen.getX() + step; x < screen.getRight(); x += step)
        g.fillRect (juce::Rectangle<float> (x, screen.getY(), 1.0f, screen.getHeight()));
    for (float y = screen.getY() + step; y < screen.getBottom(); y += step)
        g.fillRect (juce::Rectangle<float> (screen.getX(), y, screen.getWidth(), 1.0f));
}

void PostScreens::drawScreenFrame (juce::Graphics& g, juce::Rectangle<float> screen, float u, juce::Colour accent)
{
    // Scanlines are three times a line pitch that never drops below 0.5, so they are at least 1.5
    // pixels apart.
    const float step = 3.0f * std::max (2.0f * u, 0.5f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 46));
    for (float y = screen.getY(); y < screen.getBottom(); y += step)
        g.fillRect (juce::Rectangle<float> (screen.getX(), y, screen.getWidth(), 1.0f));

    // A radial gradient, clear at the centre and darkest at the radius of the corner, shades the
    // screen's edges.
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, screen.getCentre(),
                                             juce::Colours::black.withAlpha ((juce::uint8) 115), screen.getTopLeft(), true));
    g.fillRect (screen);

    g.setColour (accent.withAlpha ((juce::uint8) 115));
    g.drawRect (screen, 1.0f);
}

void PostScreens::drawOscilloscope (juce::Graphics& g, juce::Rectangle<float> screen, float u, const PostAnimation& a,
                                    const Colours& c)
{
    // The peak is taken over the shown window only, so the gain fits what is actually drawn.
    const int start = scopeStart (a.scope);
    float peak = 0.0f;
    for (int j = 0; j < scopePoints; ++j)
        peak = std::max (peak, std::abs (a.scope[(size_t) (start + j)]));

    // Scales the peak to 85 % of the swing; the 0.0001 floor avoids a division by zero, and the
    // cap of 12 keeps near-silence from filling the screen. E.g. peak 0.1 gives 8.5; peak 0.01
    // would give 85 but is held at 12.
    const float gain = std::min (0.85f / std::max (peak, 0.0001f), 12.0f);
    // Quiet signals draw smaller: level 0 keeps 15 % of the gain, and any level of 0.2125 or more
    // keeps all of it.
    const float drive = gain * juce::jlimit (0.15f, 1.0f, 4.0f * a.level + 0.15f);
    const float centreY = screen.getCentreY();
    const float swing = 0.46f * screen.getHeight();
    const float dx = screen.getWidth() / (float) (scopePoints - 1);
    // Clamping k * sample to ±1 keeps the trace within 46 % of the height above or below the
    // centre line.
    const auto yOf = [&] (float sample, float k) { return centreY - juce::jlimit (-1.0f, 1.0f, k * sample) * swing; };

    g.setColour (c.accent.withAlpha ((juce::uint8) 26));
    g.fillRect (juce::Rectangle<float> (screen.getX(), centreY, screen.getWidth(), 1.0f));

    curve.clear();
    for (int j = 0; j < scopePoints; ++j)
    {
        const juce::Point<float> p (screen.getX() + (float) j * dx, yOf (a.scope[(size_t) (start + j)], drive));
        if (j == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }

    // A wide, faint stroke makes the halo; the thin bright one on top stays at least 1 pixel wide.
    g.setColour (c.mix.withAlpha ((juce::uint8) 46));
    g.strokePath (curve, juce::PathStrokeType (10.0f * u));
    g.setColour (c.mix.withAlpha ((juce::uint8) 230));
    g.strokePath (curve, juce::PathStrokeType (std::max (2.2f * u, 1.0f)));

    // When the synth, octave and FM modules together show more than 0.02 activity, bars from the
    // centre line to every 8th sample (80 bars) are drawn at 1.4 times the drive.
    if (a.activity[M::synthModule] + a.activity[M::octaveModule] + a.activity[M::fmModule] > 0.02f)
    {
        g.setColour (c.mix.withAlpha ((juce::uint8) 140));
        for (int j = 0; j < scopePoints; j += 8)
        {
            const float y = yOf (a.scope[(size_t) (start + j)], 1.4f * drive);
            // Taking the smaller y and the absolute distance gives a positive height whether the
            // sample is above or below the centre.
            g.fillRect (juce::Rectangle<float> (screen.getX() + (float) j * dx, std::min (y, centreY), 1.0f,
                                                std::abs (y - centreY)));
        }
    }
}

void PostScreens::drawTime (juce::Graphics& g, juce::Rectangle<float> screen, float u, const PostAnimation& a,
                            const Colours& c)
{
    const float x0 = screen.getX(), w = screen.getWidth(), h = screen.getHeight(), bottom = screen.getBottom();

    g.setColour (withAlphaFraction (c.mix, 0.5f * a.level + 0.35f));
    // The baseline sits 18 % of the height above the bottom and spans the middle 96 % of the
    // width.
    g.fillRect (juce::Rectangle<float> (x0 + 0.02f * w, bottom - 0.18f * h, 0.96f * w, 1.5f));

    for (const auto& s : a.sparks)
    {
        // Spark heights are measured up from the bottom.
        const juce::Point<float> p (x0 + w * s.x, bottom - h * s.y);
        // Life is clamped because it drives both alphas directly.
        const float life = juce::jlimit (0.0f, 1.0f, s.life);
        g.setColour (withAlphaFraction (c.mix, 0.18f * life));
        g.fillEllipse (juce::Rectangle<float> (3.2f * s.size * u, 3.2f * s.size * u).withCentre (p));
        g.setColour (withAlphaFraction (c.accentLight, 0.85f * life));
        g.fillRect (juce::Rectangle<float> (s.size * u, s.size * u).withCentre (p));
    }

    for (const auto& grain : a.grains)
    {
        if (grain.level <= 0.01f)
            continue;
        // Grain position runs right to left (0 is the right edge); pitch sets height as 0.45 +
        // 0.25 * pitch, held to 5–95 %, so pitch 0 sits at 45 %.
        const juce::Point<float> p (x0 + w - w * grain.position,
                                    bottom - h * juce::jlimit (0.05f, 0.95f, 0.25f * grain.pitch + 0.45f));
        drawRadialGlow (g, p, (grain.level + 0.5f) * 14.0f * u, c.accentLight, 0.6f * grain.level);
        g.setColour (withAlphaFraction (c.accentLight, grain.level));
        const float side = 3.0f * u + 1.0f;
        g.fillRect (juce::Rectangle<float> (side, side).withCentre (p));
    }
}

void PostScreens::drawSpectrum (juce::Graphics& g, juce::Rectangle<float> screen, const PostAnimation& a, const Colours& c)
{
    const float cw = screen.getWidth() / (float) PostAnimation::numBands;
    const float full = 0.92f * screen.getHeight();
    const float bottom = screen.getBottom();

    for (size_t b = 0; b < a.bands.size(); ++b)
    {
        const float cx = screen.getX() + ((float) b + 0.5f) * cw;
        const float height = full * a.bands[b];
        // Bars under half a pixel are skipped, but the peak marker below is still drawn.
        if (height > 0.5f)
        {
            g.setColour (c.mix.withAlpha ((juce::uint8) 46));
            g.fillRect (juce::Rectangle<float> (cx - 0.45f * cw, bottom - height, 0.9f * cw, height));

            // The bright core is a third of the column, never under 1 pixel.
            const float coreWidth = std::max (0.32f * cw, 1.0f);
            g.setGradientFill (juce::ColourGradient (c.accentLight, 0.0f, bottom - height,
                                                     c.mix.withAlpha ((juce::uint8) 153), 0.0f, bottom, false));
            g.fillRect (juce::Rectangle<float> (cx - coreWidth / 2.0f, bottom - height, coreWidth, height));
        }

        // The peak marker is a 1.5-pixel line at the peak's height whose alpha fades with the peak
        // value.
        g.setColour (withAlphaFraction (c.accentLight, 0.7f * a.peaks[b]));
        g.fillRect (juce::Rectangle<float> (cx - 0.35f * cw, bottom - full * a.peaks[b], 0.7f * cw, 1.5f));
    }
}

PostScreens::SpacePoint PostScreens::projectPoint (float radius, float latitude, float longitude, float phase, float tilt)
{
    // Spherical to Cartesian with the longitude shifted by phase (a turn about the vertical axis),
    // then a turn about the x axis by tilt. E.g. latitude 0, longitude + phase 0 gives (0, 0, r);
    // a tilt of π/2 moves it to (0, -r, 0).
    const float x = radius * std::cos (latitude) * std::sin (longitude + phase);
    const float y = radius * std::sin (latitude);
    const float z = radius * std::cos (latitude) * std::cos (longitude + phase);
    return { x, y * std::cos (tilt) - z * std::sin (tilt), y * std::sin (tilt) + z * std::cos (tilt) };
}

void PostScreens::drawGlobe (juce::Graphics& g, juce::Rectangle<float> screen, float u, const PostAnimation& a,
                             const Colours& c)
{
    const auto centre = screen.getCentre();
    // The radius is 40 % of the screen height and shrinks by up to 55 % as drop reaches 1.
    const float R = (1.0f - 0.55f * a.drop) * 0.4f * screen.getHeight();
    // With all mod values and level at zero, wobble is 0.05 * 0.35 = 0.0175 of the radius.
    const float wobble = ((std::abs (a.modValue[1]) + std::abs (a.modValue[0])) * 0.25f + 0.05f + 0.12f * a.level) * 0.35f;

    // Each point's radius ripples with a sine of its latitude and longitude, driven by the phase
    // and the mod values, so the sphere wobbles.
    const auto point = [&] (float p, float q)
    {
        const float r = R * (1.0f + wobble * std::sin (3.0f * p + 2.0f * a.globePhase + 3.0f * a.modValue[2])
                                         * std::cos (2.0f * q - a.globePhase + 2.0f * a.modValue[3]));
        return projectPoint (r, p, q, a.globePhase, a.globeTilt);
    };
    // Screen y grows downward while SpacePoint y points up, hence the minus.
    const auto onScreen = [&] (SpacePoint v) { return juce::Point<float> (centre.x + v.x, centre.y - v.y); };

    for (auto& path : globeLines)
        path.clear();

    // Every segment goes to the path of its kind (0 meridian, 1 parallel) and side (front, back).
    const auto addSegment = [&] (int kind, SpacePoint from, SpacePoint to)
    {
        // The index is 2 * kind plus the side: 0 front meridians, 1 back meridians, 2 front
        // parallels, 3 back parallels. The side comes from the segment's mean z.
        auto& path = globeLines[2 * kind + (from.z + to.z >= 0.0f ? 0 : 1)];
        path.startNewSubPath (onScreen (from));
        path.lineTo (onScreen (to));
    };

    // Twelve meridians 30° apart, each split into 24 segments from pole to pole.
    for (int k = 0; k < 12; ++k)
    {
        const float q = (float) k * pi / 6.0f;
        for (int s = 0; s < 24; ++s)
            addSegment (0, point (-pi / 2.0f + (float) s * pi / 24.0f, q), point (-pi / 2.0f + (float) (s + 1) * pi / 24.0f, q));
    }
    // Seven parallels at k * 22.5° - 90°, so the poles themselves are left out; 36 segments each.
    for (int k = 1; k <= 7; ++k)
    {
        const float p = (float) k * pi / 8.0f - pi / 2.0f;
        for (int s = 0; s < 36; ++s)
            addSegment (1, point (p, (float) s * 2.0f * pi / 36.0f), point (p, (float) (s + 1) * 2.0f * pi / 36.0f));
    }

    // Lines facing the viewer are drawn several times brighter than those behind.
    const float alphas[4] { 0.75f, 0.18f, 0.6f, 0.14f };
    for (int i = 0; i < 4; ++i)
    {
        g.setColour (withAlphaFraction (c.mix, alphas[i]));
        g.strokePath (globeLines[i], juce::PathStrokeType (1.0f));
    }

    // The orbit is an ellipse 1.45R by 0.38R rotated by incline, -0.35 rad when the mod value is
    // 0.
    const float incline = 0.3f * a.modValue[1] - 0.35f;
    const auto orbitPoint = [&] (float angle)
    {
        return centre + juce::Point<float> (1.45f * R * std::cos (angle), 0.38f * R * std::sin (angle)).rotatedAboutOrigin (incline);
    };
    orbit.clear();
    orbit.startNewSubPath (orbitPoint (0.0f));
    for (int s = 1; s <= 64; ++s)
        orbit.lineTo (orbitPoint ((float) s * 2.0f * pi / 64.0f));
    g.setColour (withAlphaFraction (c.mix, 0.5f));
    g.strokePath (orbit, juce::PathStrokeType (1.0f));
    // The moving dot runs round the orbit at 1.7 times the globe's phase.
    drawRadialGlow (g, orbitPoint (1.7f * a.globePhase), 10.0f * u + 4.0f, c.accentLight, 0.8f);

    // As drop rises, the centre darkens and a ring half the radius across marks it.
    if (a.drop > 0.01f)
    {
        drawRadialGlow (g, centre, 0.9f * R, juce::Colours::black, 0.9f * a.drop);
        g.setColour (c.accentLight);
        g.drawEllipse (juce::Rectangle<float> (0.5f * R, 0.5f * R).withCentre (centre), 1.0f);
    }
}
} // namespace qtx::ui
