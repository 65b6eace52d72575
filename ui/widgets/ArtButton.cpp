#include "ui/widgets/ArtButton.h"

#include "ui/widgets/ControlSupport.h"

namespace qtx::ui
{
void ArtButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void ArtButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void ArtButton::mouseUp (const juce::MouseEvent& e)
{
    if (detail::releasedInside (*this, e) && onClick)
        onClick();
}

void ArtButton::paint (juce::Graphics& g)
{
    if (onPaint)
        onPaint (g, getLocalBounds().toFloat(), hovered);
}

std::unique_ptr<juce::AccessibilityHandler> ArtButton::createAccessibilityHandler()
{
    return detail::makePressHandler (*this, [this] {
        if (onClick)
            onClick();
    });
}
} // namespace qtx::ui
