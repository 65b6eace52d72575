/*
 * Draws a tuner panel from readings the owner pushes each tick. setReading stores the raw values,
 * eases shownCents and inTuneGlow toward them, and repaints only when something visible moved.
 * paint draws the title and frequency, then paintMeter lights the segments around shownCents, and
 * paintNoteArea shows either a prompt or the note with its cents. The glowing note is rendered
 * into a device-resolution image and reused until its note, colours, area or scale change. A click
 * and the accessibility press both call onClick.
 */
#include "ui/widgets/TunerDisplay.h"

#include "ui/Theme.h"
#include "ui/widgets/ControlSupport.h"

#include <cmath>

namespace qtx::ui
{
namespace
{
    // 41 segments with the centre at index 20 leave 20 on each side; paintMeter spreads ±50 cents
    // across indices 0..40.
    constexpr int segmentCount = 41;
    constexpr int centreSegment = 20;
    // isInTune tests the raw cents against this value, not the eased shownCents.
    constexpr float inTuneCents = 3.0f;
    constexpr float visibleCents = 0.05f; // smaller differences do not show

    juce::String centsText (float cents)
    {
        // Only values above visibleCents get a "+", and the number is written with one decimal
        // place.
        return (cents > visibleCents ? "+" : "") + juce::String (cents, 1);
    }
} // namespace

TunerDisplay::TunerDisplay()
{
    setTitle ("TUNER");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

TunerDisplay::~TunerDisplay() = default;

bool TunerDisplay::isInTune() const
{
    return isPitched() && std::abs (cents) < inTuneCents;
}

void TunerDisplay::setReading (const Reading& r)
{
    // This is compared against the previous fields before they are overwritten; a cents change no
    // bigger than visibleCents does not count.
    const bool changed = r.active != active || r.hasPitch != hasPitch || r.note != note
                         || std::abs (r.cents - cents) > visibleCents;
    active = r.active;
    hasPitch = r.hasPitch;
    note = r.note;
    cents = r.cents;
    hz = r.hz;

    if (hasPitch)
        shownCents += (cents - shownCents) * 0.45f;

    const float previousGlow = inTuneGlow;
    // Moves 30% of the way toward 1 while in tune and toward 0 otherwise: from 0 it goes 0.3,
    // 0.51, 0.657.
    inTuneGlow += ((isInTune() ? 1.0f : 0.0f) - inTuneGlow) * 0.3f;

    // Also repaints while shownCents or the glow is still settling, so the eased meter is redrawn
    // each tick even when the reading itself is steady.
    if (changed || std::abs (inTuneGlow - previousGlow) > 0.01f
        || (hasPitch && std::abs (shownCents - cents) > visibleCents))
        repaint();
}

void TunerDisplay::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void TunerDisplay::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void TunerDisplay::mouseUp (const juce::MouseEvent& e)
{
    if (detail::releasedInside (*this, e) && onClick)
        onClick();
}

void TunerDisplay::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();

    // The hover wash appears only while the tuner is off.
    if (hovered && ! active)
    {
        g.setColour (Theme::accent.withAlpha ((juce::uint8) 0x0d));
        g.fillRoundedRectangle (2.0f, 2.0f, w - 4.0f, h - 4.0f, 0.06f * h);
    }

    g.setColour (active ? Theme::text : Theme::textDim);
    g.setFont (Theme::font (0.17f * h, 3, 0.45f));
    g.drawText ("TUNER", juce::Rectangle<float> (0.42f * h, 0.05f * h, 0.3f * w, 0.32f * h),
                juce::Justification::centredLeft, false);

    if (isPitched())
    {
        g.setColour (Theme::textDim);
        g.setFont (Theme::monoFont (0.14f * h, 0.05f));
        g.drawText (juce::String (hz, 1) + " HZ", juce::Rectangle<float> (0.7f * w - 0.1f * h, 0.05f * h, 0.3f * w, 0.32f * h),
                    juce::Justification::centredRight, false);
    }

    paintMeter (g);
    paintNoteArea (g);
}

void TunerDisplay::paintMeter (juce::Graphics& g) const
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // The segments span 86% of the width starting at 7%, which leaves equal 7% margins.
    const float step = 0.86f * w / (float) segmentCount;
    const bool pitched = isPitched();
    // Maps shownCents onto -1..1 over ±50 cents, then onto a fractional segment position q: 0
    // cents gives 20, +25 gives 30, and anything past ±50 is pinned to 0 or 40.
    const float p = pitched ? juce::jlimit (-1.0f, 1.0f, shownCents / 50.0f) : 0.0f;
    const float q = (p + 1.0f) * 20.0f;

    for (int i = 0; i < segmentCount; ++i)
    {
        const float heightFactor = i == centreSegment ? 1.0f : (i % 5 == 0 ? 0.8f : 0.58f);
        const auto segment = juce::Rectangle<float> (0.5f * step, 0.2f * h * heightFactor)
                                 .withCentre ({ 0.07f * w + ((float) i + 0.5f) * step, 0.77f * h });
        // Segments within 1.6 of q light up with a linear falloff: for q = 30.8, segment 31 gets
        // 0.875, segment 30 gets 0.5, segment 32 gets 0.25 and segment 29 gets none.
        const float light = pitched ? std::max (1.0f - std::abs ((float) i - q) / 1.6f, 0.0f) : 0.0f;
        // Segments 18 to 22 use the lighter accent to mark the zone around the centre.
        const auto lightColour = std::abs (i - centreSegment) < 3 ? Theme::accentLight : Theme::accent;

        g.setColour (Theme::line.withAlpha (active ? 0.9f : 0.5f));
        g.fillRect (segment);
        if (light > 0.0f)
        {
            g.setColour (lightColour.withAlpha (0.35f * light));
            g.fillRect (segment.expanded (0.35f * step));
            g.setColour (lightColour.withAlpha (light));
            g.fillRect (segment);
        }
        else if (i == centreSegment && active)
        {
            g.setColour (detail::withAlphaFraction (Theme::accentLight, 0.6f * inTuneGlow + 0.25f));
            g.fillRect (segment);
        }
    }
}

void TunerDisplay::paintNoteArea (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const juce::Rectangle<float> area (0.25f * w, 0.06f * h, 0.5f * w, 0.56f * h);

    // Without a pitch, the area shows a prompt that depends on whether the tuner is on; describe
    // returns the same strings.
    if (! isPitched())
    {
        g.setColour ((active ? Theme::text : Theme::textDim).withAlpha ((juce::uint8) 0xcc));
        g.setFont (Theme::font (0.19f * h, 2, 0.45f));
        g.drawText (active ? "PLAY A STRING" : "CLICK TO TUNE", area, juce::Justification::centred, false);
        return;
    }

    const bool inTune = isInTune();
    drawGlowingNote (g, area, inTune);

    g.setColour (inTune ? Theme::accentLight : Theme::textDim);
    g.setFont (Theme::monoFont (0.13f * h, 0.05f));
    g.drawText (centsText (cents), juce::Rectangle<float> (0.75f * w - 0.25f * h, 0.06f * h, 0.9f * h, 0.56f * h),
                juce::Justification::centredLeft, false);
}

void TunerDisplay::drawGlowingNote (juce::Graphics& g, juce::Rectangle<float> area, bool inTune)
{
    const float h = (float) getHeight();
    const float glowRadius = 0.06f * h;
    // The scale is at least 1, so the cached image never falls below logical resolution.
    const float scale = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    const auto textColour = inTune ? Theme::accentLight : Theme::text;
    const auto glowColour = inTune ? Theme::accentLight : Theme::accent;

    // Any input that changes the rendered pixels invalidates the cache, and an invalid image
    // forces the first render.
    if (! glowingNote.image.isValid() || glowingNote.note != note || glowingNote.textColour != textColour
        || glowingNote.glowColour != glowColour || glowingNote.area != area || glowingNote.scale != scale)
    {
        // Room for the glow, which reaches three radii past the text box.
        const auto device = (area.expanded (std::ceil (glowRadius * 3.0f) + 1.0f) * scale).getSmallestIntegerContainer();
        glowingNote = { juce::Image (juce::Image::ARGB, device.getWidth(), device.getHeight(), true), device.getPosition(),
                        note, textColour, glowColour, area, scale };
        juce::Graphics noteGraphics (glowingNote.image);
        // Maps logical coordinates into the image: it scales up, then shifts so the device box's
        // corner lands on the image origin.
        noteGraphics.addTransform (juce::AffineTransform::scale (scale).translated (-device.getPosition().toFloat()));
        Theme::glowText (noteGraphics, note, area, Theme::monoFont (0.46f * h, 0.02f), juce::Justification::centred,
                         textColour, glowColour, inTune ? 0.9f : 0.35f, glowRadius);
    }

    // Saves the state so the resampling and opacity changes below do not leak into later drawing.
    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality); // whole pixels: a straight copy
    g.setOpacity (1.0f);
    // Undoes the cache transform: places the image at its device origin, then scales by 1/scale
    // back to logical units.
    g.drawImageTransformed (glowingNote.image,
                            juce::AffineTransform::translation (glowingNote.origin.toFloat()).scaled (1.0f / scale));
}

juce::String TunerDisplay::describe() const
{
    if (! isPitched())
        return active ? "PLAY A STRING" : "CLICK TO TUNE";
    // With a pitch, the text is the note followed by its signed cents.
    return note + " " + centsText (cents) + " cents";
}

std::unique_ptr<juce::AccessibilityHandler> TunerDisplay::createAccessibilityHandler()
{
    // The press action and a mouse click share onClick, and the description is rebuilt on every
    // query.
    return detail::makePressHandler (
        *this, [this] { if (onClick) onClick(); }, [this] { return describe(); });
}

} // namespace qtx::ui
