/*
 * Implements the shared button behaviour: hover changes repaint, and a release inside the bounds,
 * an activating key or the accessibility press all reach click, which calls onClick only when one
 * is set.
 */
#include "ui/widgets/PlainButton.h"

#include "ui/widgets/ControlSupport.h"

namespace qtx::ui::detail
{
void PlainButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PlainButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void PlainButton::mouseUp (const juce::MouseEvent& e)
{
    if (releasedInside (*this, e))
        click();
}

bool PlainButton::keyPressed (const juce::KeyPress& key)
{
    return pressOnKey (key, [this] { click(); });
}

std::unique_ptr<juce::AccessibilityHandler> PlainButton::createAccessibilityHandler()
{
    return makePressHandler (*this, [this] { click(); });
}

void PlainButton::click()
{
    if (onClick)
        onClick();
}
} // namespace qtx::ui::detail
