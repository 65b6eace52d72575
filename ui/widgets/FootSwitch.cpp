/*
 * Binds a circular stomp area to a parameter through a ParameterAttachment. parameterChanged sets
 * `on` from each reported value and calls onChange. Mouse clicks, Space or Return and the
 * accessibility toggle all lead to toggle, which asks for the opposite value. Each flag change
 * repaints the parent page, which draws the pedal.
 */
#include "ui/widgets/FootSwitch.h"

#include "ui/widgets/ControlSupport.h"
#include "ui/widgets/Lamp.h"

namespace qtx::ui
{
namespace
{
    // Example: from 0 the lamp moves to 0.28 after one tick and 0.4816 after two, snapping once
    // within 0.002 of its target.
    constexpr detail::LampEasing footLamp { 0.28f, 0.002f };
}

FootSwitch::FootSwitch (juce::RangedAudioParameter& parameter)
    : attachment (parameter, [this] (float value) { parameterChanged (value); }, nullptr)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    detail::setTitleIfEmpty (*this, parameter.getName (64));
    // Runs parameterChanged at once, so `on` is set before the lamp is settled below.
    attachment.sendInitialUpdate();
    // The lamp starts at its target, so nothing fades in at start-up.
    lamp = on ? 1.0f : 0.0f;
}

bool FootSwitch::stepLamp() { return detail::stepLamp (lamp, on, footLamp); }

bool FootSwitch::hitTest (int x, int y)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    return std::hypot (w / 2.0f - (float) x, h / 2.0f - (float) y) <= std::min (w, h) / 2.0f;
}

void FootSwitch::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaintPage();
}

void FootSwitch::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    pressed = false;
    repaintPage();
}

void FootSwitch::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaintPage();
}

void FootSwitch::mouseUp (const juce::MouseEvent& e)
{
    // A click needs a press here, released inside the circle.
    if (pressed && hitTest (e.x, e.y))
        toggle();

    pressed = false;
    repaintPage();
}

bool FootSwitch::keyPressed (const juce::KeyPress& key)
{
    return detail::pressOnKey (key, [this] { toggle(); });
}

std::unique_ptr<juce::AccessibilityHandler> FootSwitch::createAccessibilityHandler()
{
    return detail::makeToggleHandler (*this, [this] { return on; }, [this] { toggle(); });
}

void FootSwitch::parameterChanged (float value)
{
    // Example: 0.49 reads as off and 0.5 as on.
    on = value >= 0.5f;
    if (onChange)
        onChange (on);
    repaintPage();
}

// Sends 0 when on and 1 when off, with the gesture begun and ended around it.
void FootSwitch::toggle() { attachment.setValueAsCompleteGesture (on ? 0.0f : 1.0f); }

void FootSwitch::repaintPage()
{
    // The first parameter report arrives inside the constructor, before there is a page.
    if (auto* page = getParentComponent())
        page->repaint();
}
} // namespace qtx::ui
