#include "ui/widgets/LampSwitch.h"

#include "ui/widgets/ControlSupport.h"
#include "ui/widgets/Lamp.h"

namespace qtx::ui::detail
{
LampSwitch::LampSwitch()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setPaintingIsUnclipped (true); // the glow reaches past the bounds
}

bool LampSwitch::stepLamp()
{
    const bool moved = detail::stepLamp (lamp, on, { 0.35f, 0.003f });
    if (moved)
        repaintWithGlow();
    return moved;
}

void LampSwitch::repaintWithGlow()
{
    // Painting is unclipped: outside the bounds only the parent repaints.
    if (auto* parent = getParentComponent())
        parent->repaint ((glowArea() + getPosition().toFloat()).getSmallestIntegerContainer().expanded (1));
    else
        repaint();
}

void LampSwitch::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void LampSwitch::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    pressed = false;
    repaint();
}

void LampSwitch::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void LampSwitch::mouseUp (const juce::MouseEvent& e)
{
    // A key that takes clicks on part of its bounds only must be released on that part too.
    if (pressed && releasedInside (*this, e) && hitTest (e.x, e.y))
        toggle();

    pressed = false;
    repaint();
}

bool LampSwitch::keyPressed (const juce::KeyPress& key)
{
    return pressOnKey (key, [this] { toggle(); });
}

std::unique_ptr<juce::AccessibilityHandler> LampSwitch::createAccessibilityHandler()
{
    return makeToggleHandler (*this, [this] { return on; }, [this] { toggle(); });
}
} // namespace qtx::ui::detail
