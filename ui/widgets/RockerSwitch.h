#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qtx::ui
{
/** A lit rocker (amp power, the K-unit module switches), drawn in `area`, which the owner sets. */
class RockerSwitch : public juce::Component
{
public:
    /** The flag is accepted for the callers' sake and changes nothing. */
    explicit RockerSwitch (juce::RangedAudioParameter& parameter, bool unused = false);

    /** One refresh tick of the lamp; repaints when it moved. */
    bool stepLamp();

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Public so it can be tested where no window exists to ask for it.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    float lamp = 0.0f;
    juce::Rectangle<float> area;
    std::function<void (bool)> onChange;
    bool on = false;
    bool hovered = false;
    bool pressed = false;

private:
    void parameterChanged (float value);
    void toggle();
    void paintOffFace (juce::Graphics&, float strength) const;

    // Last, so it is destroyed first: no parameter callback reaches the fields above mid-destruction.
    juce::ParameterAttachment attachment;
};
} // namespace qtx::ui
