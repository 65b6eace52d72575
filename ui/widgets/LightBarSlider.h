#pragma once

#include "ui/widgets/ControlSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace qtx::ui
{

/** A thin horizontal bar lit from its left end in proportion to a parameter. Dragging sets the
    value as one open gesture, the wheel or an arrow key nudges it (Page Up and Page Down ten times as
    far) and a double-click returns it to the default;
    while hovered or dragged it shows its label and the value text above the bar. */
class LightBarSlider : public detail::FocusMarked<juce::Component>
{
public:
    LightBarSlider (juce::RangedAudioParameter& parameter, juce::Colour colour);
    ~LightBarSlider() override;

    /** Sets the value under horizontal position x as part of the open gesture. */
    void setValueFromX (float x);
    /** Sets the legal value nearest normalised position p (clamped to 0..1) as one complete gesture. */
    void setProportionAsCompleteGesture (float p);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

    /** The bar in component coordinates; horizontal at its start's y, so only the end's x counts. */
    juce::Line<float> bar;
    float brightness = 1.0f;
    juce::String label;
    juce::RangedAudioParameter* parameter;
    juce::Colour colour;
    float value = 1.0f; // normalised, as last reported
    bool hovered = false;
    bool pressed = false;

    /** Public so the handler can be inspected without a window (JUCE asks for it only inside one). */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:

    // Last, so it stops calling back before the fields it writes are gone.
    juce::ParameterAttachment attachment;
};

} // namespace qtx::ui
