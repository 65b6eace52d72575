#pragma once

#include "ui/widgets/ControlSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace qtx::ui::detail
{
/** What the panel and art buttons share: a hover flag, and a click (a press, then a release
    inside the bounds however far the pointer went between, or Space or Return while it holds the
    keyboard focus) that calls onClick. */
class PlainButton : public FocusMarked<juce::Component>
{
public:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    // Public so it can be tested where no window exists to ask for it.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::function<void()> onClick;
    bool hovered = false;

private:
    void click();
};
} // namespace qtx::ui::detail
