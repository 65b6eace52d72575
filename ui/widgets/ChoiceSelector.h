#pragma once

#include "ui/widgets/ControlSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace qtx::ui
{
/** Steps through the choices of a choice parameter: a click on the left half (or the wheel up)
    picks the previous choice, on the right half (or the wheel down) the next, wrapping round.
    With the keyboard focus Left or Down picks the previous choice, Right, Up, Space or Return the next. */
class ChoiceSelector : public detail::FocusMarked<juce::Component>
{
public:
    explicit ChoiceSelector (juce::RangedAudioParameter& parameter);
    ~ChoiceSelector() override;

    juce::RangedAudioParameter& parameter;
    const juce::StringArray choices; // empty for a parameter that is not a choice: nothing shown, clicks ignored
    int index = 0;
    int hoverSide = 0; // -1 over the left half, +1 over the right half, 0 outside

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;

    // Public: JUCE hands a component's handler out only while it sits in a window.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void step (int direction);

    // Declared after everything its callback writes, so it is destroyed first.
    juce::ParameterAttachment attachment;
};
} // namespace qtx::ui
