#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qtx::ui
{
/** A square latching key with a lamp bar and a caption under it (SYNC, OCT -1), drawn in `area`,
    which the owner sets. `brightness` dims the lamp (the pedal it belongs to may be off). */
class LatchButton : public juce::Component
{
public:
    LatchButton (juce::RangedAudioParameter& parameter, juce::String label);

    /** One refresh tick of the lamp; repaints when it moved. */
    bool stepLamp();

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Public so it can be tested where no window exists to ask for it.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::function<void()> onChange;
    juce::Rectangle<float> area;
    juce::String subLabel { "-1" };
    float lamp = 0.0f;
    float brightness = 1.0f;
    juce::String label;
    bool on = false;
    bool hovered = false;
    bool pressed = false;

private:
    void parameterChanged (float value);
    void toggle();
    void paintLampBar (juce::Graphics&, juce::Rectangle<float> cap, float energy) const;

    // Last, so it is destroyed first: no parameter callback reaches the fields above mid-destruction.
    juce::ParameterAttachment attachment;
};
} // namespace qtx::ui
