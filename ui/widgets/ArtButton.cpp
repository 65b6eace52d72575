/*
 * Paints the button by handing its bounds and hover state to onPaint.
 */
#include "ui/widgets/ArtButton.h"

namespace qtx::ui
{
void ArtButton::paint (juce::Graphics& g)
{
    if (onPaint)
        onPaint (g, getLocalBounds().toFloat(), hovered);
}
} // namespace qtx::ui
