#pragma once

#include "ui/widgets/ControlSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qtx::ui::detail
{
/** What the rocker and the latch key share: a lamp that eases after `on` and repaints as it
    moves, the key drawn in `area` (set by the owner), hover and press flags, and a click (a press,
    then a release where the switch takes clicks, or Space or Return while it holds the keyboard
    focus, which marks the key) that asks the parameter for the opposite state. */
class LampSwitch : public FocusMarked<juce::Component>
{
public:
    /** One refresh tick of the lamp; repaints when it moved, with its glow. */
    bool stepLamp();
    /** Repaints the switch and, through its parent, the glow it spills past its bounds. */
    void repaintWithGlow();

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    // Public so it can be tested where no window exists to ask for it.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    float lamp = 0.0f;
    juce::Rectangle<float> area;
    bool on = false;
    bool hovered = false;
    bool pressed = false;

protected:
    LampSwitch();

    /** Asks the parameter for the opposite state as one complete gesture. */
    virtual void toggle() = 0;

    /** The focus mark outlines the key alone. */
    juce::Rectangle<int> focusMarkArea() const override { return area.getSmallestIntegerContainer(); }

    /** Where the lit glow may reach, in the switch's own coordinates. */
    virtual juce::Rectangle<float> glowArea() const { return getLocalBounds().toFloat(); }

    /** After the first parameter report: nothing fades in at start-up. */
    void settleLamp() { lamp = on ? 1.0f : 0.0f; }
};
} // namespace qtx::ui::detail
