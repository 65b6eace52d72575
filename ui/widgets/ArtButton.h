#pragma once

#include "ui/widgets/PlainButton.h"

namespace qtx::ui
{
/** A button whose whole look is the owner's onPaint (icon buttons, the donation link). Without
    onPaint it is invisible but still clickable. */
class ArtButton : public detail::PlainButton
{
public:
    ArtButton() = default;

    void paint (juce::Graphics&) override;

    std::function<void (juce::Graphics&, juce::Rectangle<float>, bool hovered)> onPaint;
};
} // namespace qtx::ui
