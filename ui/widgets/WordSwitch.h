#pragma once

#include "ui/widgets/ControlSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/widgets/GlowImageCache.h"

#include <array>
#include <functional>

namespace qtx::ui
{
/** Two glowing words on plates for a two-valued parameter: the active word glows, a click on a
    word picks it and a click anywhere else flips to the other one, as an arrow, Space or Return
    does while it holds the keyboard focus. The owner places the words. */
class WordSwitch : public detail::FocusMarked<juce::Component>
{
public:
    WordSwitch (juce::RangedAudioParameter& parameter, juce::Colour colour);
    ~WordSwitch() override;

    std::array<juce::Rectangle<float>, 2> boxes;       // the words' areas, set by the owner
    std::array<juce::String, 2> words;
    std::array<juce::Colour, 2> wordColours;           // fully transparent: use `colour`
    float brightness = 1.0f;                           // the owning pedal's lamp level
    std::function<void (int)> onChange;
    juce::Colour colour;
    int index = 0;
    int hoverIndex = -1;

    /** The word whose widened box holds the point, else -1. */
    int wordAt (juce::Point<float> point) const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;

    // Public: JUCE hands a component's handler out only while it sits in a window.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void paintWord (juce::Graphics& g, int i);

    std::array<detail::GlowImageCache, 2> glows;

    // Declared after everything its callback touches, so it is destroyed first.
    juce::ParameterAttachment attachment;
};
} // namespace qtx::ui
