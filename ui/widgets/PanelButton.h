#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qtx::ui
{
/** A framed text button ("LOAD IR", "CLEAR", the header's text buttons). */
class PanelButton : public juce::Component
{
public:
    explicit PanelButton (juce::String text);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Public so it can be tested where no window exists to ask for it.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::function<void()> onClick;
    juce::String text;
    bool hovered = false;
};
} // namespace qtx::ui
