#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qtx::ui
{
/** A button whose whole look is the owner's onPaint (icon buttons, the donation link). Without
    onPaint it is invisible but still clickable. */
class ArtButton : public juce::Component
{
public:
    ArtButton() = default;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Public so it can be tested where no window exists to ask for it.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::function<void()> onClick;
    std::function<void (juce::Graphics&, juce::Rectangle<float>, bool hovered)> onPaint;
    bool hovered = false;
};
} // namespace qtx::ui
