/*
 * Draws a small labelled or padlock button and routes its clicks. A release inside the bounds, an
 * activating key or the accessibility action all call click, which flips the optional parameter as
 * one gesture and then calls onClick. With a parameter, its reports set `on` and repaint through
 * repaintWithGlow, since the lit glow reaches past the bounds and painting is unclipped; glowArea
 * sizes that region from the same glowRadius paint uses. paint picks the padlock or labelled
 * drawing by kind.
 */
#include "ui/widgets/MiniButton.h"

#include "ui/Theme.h"
#include "ui/widgets/ControlSupport.h"

namespace qtx::ui
{
MiniButton::MiniButton (Kind kindIn, juce::RangedAudioParameter* parameter, juce::String labelText)
    : kind (kindIn), label (std::move (labelText))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setPaintingIsUnclipped (true);
    // Without a parameter the label names the button.
    detail::setTitleIfEmpty (*this, parameter != nullptr ? parameter->getName (64) : label);

    // A button with no parameter has no attachment, so `on` stays false unless set from outside
    // and a click only calls onClick.
    if (parameter != nullptr)
    {
        attachment = std::make_unique<juce::ParameterAttachment> (
            *parameter,
            [this] (float value)
            {
                on = value >= 0.5f;
                repaintWithGlow();
            },
            nullptr);
        attachment->sendInitialUpdate();
    }
}

void MiniButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaintWithGlow();
}

void MiniButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaintWithGlow();
}

void MiniButton::mouseUp (const juce::MouseEvent& e)
{
    if (detail::releasedInside (*this, e))
        click();
}

bool MiniButton::keyPressed (const juce::KeyPress& key)
{
    return detail::pressOnKey (key, [this] { click(); });
}

juce::Rectangle<float> MiniButton::faceArea() const
{
    // Clamped at zero so a button narrower than 2 px gets an empty face rather than a negative
    // one.
    return { 1.0f, 1.0f, (float) std::max (0, getWidth() - 2), (float) std::max (0, getHeight() - 2) };
}

float MiniButton::glowRadius (juce::Rectangle<float> face) const
{
    return kind == Kind::lock ? 0.9f * face.getHeight() : 0.8f * face.getWidth();
}

juce::Rectangle<int> MiniButton::glowArea() const
{
    // getBounds is in the parent's coordinates, so the result is too. A labelled 40 x 20 button
    // has a 38 px face, radius 30.4, and grows by 31 + 1 = 32 px on each side.
    return getBounds().expanded (juce::roundToInt (std::ceil (glowRadius (faceArea()))) + 1);
}

void MiniButton::repaintWithGlow()
{
    // Outside the bounds only the parent repaints.
    if (auto* parent = getParentComponent())
        parent->repaint (glowArea());
    else
        repaint();
}

void MiniButton::paint (juce::Graphics& g)
{
    const auto face = faceArea();
    if (kind == Kind::lock)
        paintPadlock (g, face);
    else
        paintLabelled (g, face);
}

void MiniButton::paintLabelled (juce::Graphics& g, juce::Rectangle<float> face)
{
    // A running progress lights the button even when the parameter is off.
    const bool lit = on || progress > 0.0f;

    g.setColour (juce::Colour (0xff070707));
    g.fillRect (getLocalBounds()); // not fillAll: painting is unclipped, so that would cover the neighbours
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff2a2a28), face.getY(), juce::Colour (0xff111110),
                                                       face.getBottom()));
    g.fillRect (face);

    if (progress > 0.0f)
    {
        g.setColour (Theme::accent.withAlpha ((juce::uint8) 0x73));
        // Progress above 1 fills the face and goes no further.
        g.fillRect (face.withWidth (face.getWidth() * std::min (progress, 1.0f)));
    }

    if (lit)
    {
        glow.drawRadial (g, face.getCentre(), glowRadius (face), Theme::accent, 0.25f * brightness);
        g.setColour (detail::withAlphaFraction (Theme::accent, 0.18f * brightness));
        g.fillRect (face);
        g.setColour (detail::withAlphaFraction (Theme::accent, 0.9f * brightness));
    }
    else
    {
        g.setColour (hovered ? Theme::text.withAlpha ((juce::uint8) 0x99) : Theme::line.brighter (0.4f));
    }
    g.drawRect (face, 1.0f);

    g.setFont (Theme::monoFont (0.5f * face.getHeight(), 0.12f));
    // A lit label stays at least half visible when brightness is low.
    g.setColour (lit ? detail::withAlphaFraction (Theme::accentLight, std::max (brightness, 0.5f))
                     : Theme::steel.withAlpha (0.85f));
    g.drawText (progress > 0.0f ? juce::String ("LISTEN") : label, face, juce::Justification::centred, false);
}

void MiniButton::paintPadlock (juce::Graphics& g, juce::Rectangle<float> face)
{
    const float h = face.getHeight();
    const float bodyWidth = 0.62f * h;
    const float bodyHeight = 0.42f * h;
    const float bodyTop = face.getBottom() - 1.1f * bodyHeight;
    const float cx = face.getCentreX();
    const auto body = juce::Rectangle<float> (cx - bodyWidth / 2.0f, bodyTop, bodyWidth, bodyHeight);
    // Lit wins over hovered, and hovered over resting.
    const auto colour = on ? Theme::accentLight : hovered ? Theme::text : Theme::textDim;

    if (on)
        glow.drawRadial (g, body.getCentre(), glowRadius (face), Theme::accent, 0.35f * brightness);

    // Open, the shackle stands raised and its right leg stops short of the body.
    const float r = 0.31f * bodyWidth;
    const float lift = on ? 0.0f : 0.14f * h;
    // An open lock raises the shackle's top by 14% of the height; its right leg ends 0.6 of that
    // lift above the body, a gap of 0.084 h.
    const float top = bodyTop - 0.18f * h - lift;
    juce::Path shackle;
    shackle.startNewSubPath (cx - r, bodyTop);
    shackle.lineTo (cx - r, top);
    shackle.addCentredArc (cx, top, r, r, 0.0f, -juce::MathConstants<float>::halfPi,
                           juce::MathConstants<float>::halfPi);
    shackle.lineTo (cx + r, bodyTop - 0.6f * lift);
    g.setColour (colour.withAlpha (0.9f));
    g.strokePath (shackle, juce::PathStrokeType (std::max (0.09f * h, 1.2f)));

    g.fillRoundedRectangle (body, 0.06f * h);
    g.setColour (juce::Colour (0xff0a0a0a));
    g.fillEllipse (juce::Rectangle<float> (0.1f * h, 0.1f * h).withCentre (body.getCentre()));
}

std::unique_ptr<juce::AccessibilityHandler> MiniButton::createAccessibilityHandler()
{
    if (attachment == nullptr)
        return detail::makePressHandler (*this, [this] { click(); });
    // With a parameter the handler reports `on` as the toggle state.
    return detail::makeToggleHandler (*this, [this] { return on; }, [this] { click(); });
}

void MiniButton::click()
{
    if (attachment != nullptr)
        attachment->setValueAsCompleteGesture (on ? 0.0f : 1.0f);
    if (onClick)
        onClick();
}
} // namespace qtx::ui
