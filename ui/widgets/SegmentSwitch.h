#pragma once

#include "ui/widgets/ControlSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qtx::ui
{
/** Two labelled segments side by side for a two-valued parameter; a click picks the segment under
    it, and with the keyboard focus an arrow, Space or Return flips to the other one. */
class SegmentSwitch : public detail::FocusMarked<juce::Component>
{
public:
    SegmentSwitch (juce::RangedAudioParameter& parameter, juce::StringArray labels);
    ~SegmentSwitch() override;

    std::function<void (int)> onChange;
    juce::StringArray labels;
    int index = 0;

    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;

    // Public: JUCE hands a component's handler out only while it sits in a window.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:

    // Declared after everything its callback touches, so it is destroyed first.
    juce::ParameterAttachment attachment;
};
} // namespace qtx::ui
