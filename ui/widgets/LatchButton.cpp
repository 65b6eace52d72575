/*
 * Draws and drives a latching key bound to one parameter. Parameter reports set `on` at the 0.5
 * threshold, repaint and call onChange; toggle writes the opposite value back as one complete
 * gesture, so `on` changes only when that report returns. paint builds the key from `area`
 * outward: a dark surround, a bevelled frame, a cap that sinks while pressed, the lamp bar, the
 * sub-label on the cap and the caption below the key.
 */
#include "ui/widgets/LatchButton.h"

#include "ui/Theme.h"
#include "ui/widgets/ControlSupport.h"

namespace qtx::ui
{
LatchButton::LatchButton (juce::RangedAudioParameter& parameter, juce::String labelText)
    : label (std::move (labelText)),
      attachment (parameter, [this] (float value) { parameterChanged (value); }, nullptr)
{
    detail::setTitleIfEmpty (*this, parameter.getName (64));
    // The initial update sets `on` from the parameter's current value before settleLamp is called.
    attachment.sendInitialUpdate();
    settleLamp();
}

void LatchButton::paint (juce::Graphics& g)
{
    const float x = area.getX();
    const float y = area.getY();
    const float w = area.getWidth();
    // With brightness 0.5 a fully lit lamp gives energy 0.5, which is not above the threshold
    // below, so the sub-label stays steel.
    const float energy = lamp * brightness;

    g.setColour (juce::Colour (0xff050505));
    g.fillRect (area.expanded (0.08f * w));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5b5b57), x, y, juce::Colour (0xff141413), x + w,
                                             area.getBottom(), false));
    g.fillRect (area);

    // While pressed the cap drops by 2% of the width, e.g. 0.8 px for a 40 px key.
    const auto cap = area.reduced (0.12f * w).translated (0.0f, pressed ? 0.02f * w : 0.0f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff2a2a28), cap.getY(), juce::Colour (0xff0d0d0c),
                                                       cap.getBottom()));
    g.fillRect (cap);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xb2));
    g.drawRect (cap, std::max (0.02f * w, 1.0f));

    paintLampBar (g, cap, energy);

    g.setFont (Theme::monoFont (0.26f * cap.getHeight(), 0.05f));
    g.setColour ((energy > 0.5f ? Theme::accentLight : Theme::steel).withAlpha (0.9f));
    g.drawText (subLabel, cap.withTrimmedTop (0.45f * cap.getHeight()), juce::Justification::centred, false);

    g.setFont (Theme::monoFont (0.2f * w, 0.18f));
    g.setColour (Theme::steel.withAlpha (0.85f));
    // The caption is centred 0.26 widths below the key in a box twice its width, so it lies
    // outside `area` and outside what hitTest accepts.
    const auto captionCentre = juce::Point<float> (area.getCentreX(), area.getBottom() + 0.26f * w);
    g.drawText (label, juce::Rectangle<float> (2.0f * w, 0.3f * w).withCentre (captionCentre),
                juce::Justification::centred, false);

    if (hovered)
    {
        g.setColour (Theme::accent.withAlpha ((juce::uint8) 0x80));
        g.drawRect (area.expanded (0.12f * w), 1.2f);
    }
}

bool LatchButton::hitTest (int x, int y) { return area.contains ((float) x, (float) y); }

// The lamp bar in the upper part of the cap; `energy` is the lamp dimmed by brightness.
void LatchButton::paintLampBar (juce::Graphics& g, juce::Rectangle<float> cap, float energy)
{
    const float w = area.getWidth();
    const auto bar = juce::Rectangle<float> (0.62f * cap.getWidth(), 0.16f * cap.getHeight())
                         .withCentre ({ cap.getCentreX(), cap.getY() + 0.3f * cap.getHeight() });

    g.setColour (juce::Colour (0xff080808));
    g.fillRect (bar.expanded (0.03f * w));

    // A lamp this dim draws only the unlit bar and skips the glow and highlight.
    if (energy <= 0.01f)
    {
        g.setColour (juce::Colour (0xff1c1c1b));
        g.fillRect (bar);
        return;
    }

    glow.drawElliptical (g, bar.getCentre(), 1.4f * bar.getWidth(), 3.0f * bar.getHeight(), Theme::accent, 0.6f * energy);
    g.setColour (detail::withAlphaFraction (Theme::accent, energy));
    g.fillRect (bar);
    g.setColour (detail::withAlphaFraction (Theme::accentLight, 0.8f * energy));
    g.fillRect (bar.reduced (0.15f * bar.getWidth(), 0.3f * bar.getHeight()));
}

void LatchButton::parameterChanged (float value)
{
    on = value >= 0.5f;
    repaint();
    if (onChange)
        onChange();
}

void LatchButton::toggle() { attachment.setValueAsCompleteGesture (on ? 0.0f : 1.0f); }
} // namespace qtx::ui
