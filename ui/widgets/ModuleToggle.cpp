/*
 * Draws a lamp window that switches a module, sending state changes through a parameter when bound
 * or straight to onChange when free. Clicks, activating keys and the accessibility toggle all run
 * toggle, which asks setState for the opposite state with notify. Bound, the request becomes a
 * parameter gesture and parameterChanged later sets `on`, calls onChange and repaints; free,
 * setState does those steps itself.
 */
#include "ui/widgets/ModuleToggle.h"

#include "ui/Theme.h"
#include "ui/widgets/ControlSupport.h"

namespace qtx::ui
{
ModuleToggle::ModuleToggle()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ModuleToggle::attach (juce::RangedAudioParameter& parameter)
{
    // The old binding goes first, so the new one's first report cannot reach the old parameter.
    attachment.reset();
    attachment = std::make_unique<juce::ParameterAttachment> (
        parameter, [this] (float value) { parameterChanged (value); }, nullptr);
    detail::setTitleIfEmpty (*this, parameter.getName (64));
    // onChange fires for this first report too.
    attachment->sendInitialUpdate();
}

void ModuleToggle::setState (bool state, bool notify)
{
    if (attachment != nullptr && notify)
    {
        attachment->setValueAsCompleteGesture (state ? 1.0f : 0.0f);
        // `on` is left alone here; it changes only when the parameter reports back.
        return;
    }

    on = state;
    if (notify && onChange)
        onChange (state);
    repaint();
}

void ModuleToggle::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void ModuleToggle::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void ModuleToggle::mouseUp (const juce::MouseEvent& e)
{
    if (detail::releasedInside (*this, e))
        toggle();
}

void ModuleToggle::paint (juce::Graphics& g)
{
    // The window scales with the shorter side: a 40 x 30 toggle gives s = 30 and a 12.6 x 18.6
    // window.
    const float s = (float) std::min (getWidth(), getHeight());
    const auto window = getLocalBounds().toFloat().withSizeKeepingCentre (0.42f * s, 0.62f * s);

    g.setColour (juce::Colour (0xff120c0a));
    g.fillRoundedRectangle (window.expanded (0.07f * s), 0.08f * s);
    // Hovering raises the frame's alpha from 0xcc to full.
    g.setColour (juce::Colour (0xff4a382e).withAlpha ((juce::uint8) (hovered ? 0xff : 0xcc)));
    g.drawRoundedRectangle (window.expanded (0.07f * s), 0.08f * s, std::max (0.04f * s, 1.0f));

    if (! on)
    {
        g.setColour (juce::Colour (0xff2a1410));
        g.fillRoundedRectangle (window, 0.05f * s);
        // An off window is a flat dark fill with no glow.
        return;
    }

    glow.drawRadial (g, window.getCentre(), 0.75f * s, Theme::accent, 0.45f);
    g.setGradientFill (juce::ColourGradient::vertical (Theme::accentLight, window.getY(), Theme::accent,
                                                       window.getBottom()));
    g.fillRoundedRectangle (window, 0.05f * s);
    g.setColour (juce::Colour (0xb2fff0e0));
    g.fillRoundedRectangle (window.reduced (0.3f * window.getWidth(), 0.22f * window.getHeight()), 0.03f * s);
}

bool ModuleToggle::keyPressed (const juce::KeyPress& key)
{
    return detail::pressOnKey (key, [this] { toggle(); });
}

std::unique_ptr<juce::AccessibilityHandler> ModuleToggle::createAccessibilityHandler()
{
    return detail::makeToggleHandler (*this, [this] { return on; }, [this] { toggle(); });
}

void ModuleToggle::parameterChanged (float value)
{
    on = value >= 0.5f;
    if (onChange)
        onChange (on);
    repaint();
}

void ModuleToggle::toggle() { setState (! on, true); }
} // namespace qtx::ui
