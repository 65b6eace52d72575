/*
 * Draws a rocker switch bound to one parameter whose reports set `on` at 0.5, call onChange and
 * repaint; toggle writes the opposite value as one complete gesture. paint crossfades by `lamp`:
 * the dark off face at strength 1 - lamp, then the glow and lit panel scaled by lamp, so both are
 * drawn while lamp lies between the two thresholds.
 */
#include "ui/widgets/RockerSwitch.h"

#include "ui/Theme.h"
#include "ui/widgets/ControlSupport.h"

namespace qtx::ui
{
RockerSwitch::RockerSwitch (juce::RangedAudioParameter& parameter, bool)
    : attachment (parameter, [this] (float value) { parameterChanged (value); }, nullptr)
{
    detail::setTitleIfEmpty (*this, parameter.getName (64));
    attachment.sendInitialUpdate();
    settleLamp();
}

void RockerSwitch::paint (juce::Graphics& g)
{
    const float w = area.getWidth();
    const float h = area.getHeight();

    // At lamp 0.4 the off face draws at 0.6 strength under a glow and panel scaled by 0.4.
    if (lamp < 0.999f)
        paintOffFace (g, 1.0f - lamp);

    if (lamp > 0.01f)
    {
        glow.drawRadial (g, area.getCentre(), glowRadius(), Theme::accent, 0.3f * lamp);
        g.setColour (detail::withAlphaFraction (Theme::accentLight, 0.22f * lamp));
        g.fillRoundedRectangle (area.getX() + 0.2f * w, area.getY() + 0.15f * h, 0.6f * w, 0.7f * h, 0.05f * w);
    }

    // Pressed shading takes precedence, so a pressed switch shows no hover outline.
    if (pressed)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
        g.fillRoundedRectangle (area, 0.08f * w);
    }
    else if (hovered)
    {
        g.setColour (Theme::accent.withAlpha ((juce::uint8) 0x73));
        g.drawRoundedRectangle (area.expanded (0.16f * w), 0.14f * w, 1.2f);
    }
}

// The dark rocker face, faded out as the lamp comes up.
void RockerSwitch::paintOffFace (juce::Graphics& g, float strength) const
{
    const float x = area.getX();
    const float y = area.getY();
    const float w = area.getWidth();
    const float h = area.getHeight();

    g.setColour (detail::withAlphaFraction (juce::Colour (0xff0b0706), strength));
    g.fillRoundedRectangle (area.expanded (0.08f * w), 0.1f * w);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3b1a12), x, y, juce::Colour (0xff160806), x, y + h, false));
    // The opacity fades the gradient, which has no single colour to scale.
    g.setOpacity (strength);
    g.fillRoundedRectangle (area, 0.08f * w);

    g.setColour (detail::withAlphaFraction (juce::Colour (0xff120705), strength));
    g.fillRoundedRectangle (x + 0.22f * w, y + 0.16f * h, w - 0.44f * w, h - 0.32f * h, 0.05f * w);

    g.setColour (detail::withAlphaFraction (juce::Colour (0xff5a4034), 0.8f * strength));
    g.drawRoundedRectangle (area, 0.08f * w, std::max (0.05f * w, 1.0f));
}

void RockerSwitch::parameterChanged (float value)
{
    on = value >= 0.5f;
    if (onChange)
        onChange (on);
    repaint();
}

juce::Rectangle<float> RockerSwitch::glowArea() const
{
    const float r = glowRadius();
    // The union keeps the whole component in the region even when the glow square is smaller than
    // it.
    return getLocalBounds().toFloat().getUnion (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (area.getCentre()));
}

void RockerSwitch::toggle() { attachment.setValueAsCompleteGesture (on ? 0.0f : 1.0f); }
} // namespace qtx::ui
