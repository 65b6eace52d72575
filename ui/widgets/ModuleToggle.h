#pragma once

#include "ui/widgets/ControlSupport.h"
#include "ui/widgets/GlowImageCache.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace qtx::ui
{
/** A small lamp window that switches a module on and off (the footer's switches, cabinet B).
    Bound to a parameter through attach, or standing free and reporting through onChange. */
class ModuleToggle : public detail::FocusMarked<juce::Component>
{
public:
    ModuleToggle();

    /** Binds to the parameter, replacing any earlier binding; `on` follows it at once. */
    void attach (juce::RangedAudioParameter& parameter);

    /** Bound with notify: asks the parameter for the state as one gesture (the state returns
        through the parameter). Otherwise: shows the state, and with notify calls onChange. */
    void setState (bool state, bool notify);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;

    // Public so it can be tested where no window exists to ask for it.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::function<void (bool)> onChange;
    bool on = false;
    bool hovered = false;

private:
    void parameterChanged (float value);
    void toggle();

    detail::GlowImageCache glow;

    // Last, so it is destroyed first: no parameter callback reaches the fields above mid-destruction.
    std::unique_ptr<juce::ParameterAttachment> attachment;
};
} // namespace qtx::ui
