#pragma once

#include "ui/widgets/ControlSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qtx::ui
{
/** The invisible, circular stomp area over a pedal picture. It draws only the keyboard focus mark:
    the page paints the pedal and its lamp from `lamp`, `on`, `hovered` and `pressed`, so every
    change of those repaints the page. Space or Return stomps it while it holds the focus. */
class FootSwitch : public detail::FocusMarked<juce::Component>
{
public:
    explicit FootSwitch (juce::RangedAudioParameter& parameter);

    /** One refresh tick of the lamp; the page repaints when it returns true. */
    bool stepLamp();

    bool hitTest (int x, int y) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    // Public so it can be tested where no window exists to ask for it.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::function<void (bool)> onChange;
    float lamp = 0.0f;
    bool on = false;
    bool hovered = false;
    bool pressed = false;

private:
    void parameterChanged (float value);
    void toggle();
    void repaintPage();

    // Last, so it is destroyed first: no parameter callback reaches the fields above mid-destruction.
    juce::ParameterAttachment attachment;
};
} // namespace qtx::ui
