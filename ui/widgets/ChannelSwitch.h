#pragma once

#include "ui/widgets/ControlSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/widgets/GlowImageCache.h"

#include <array>
#include <functional>

namespace qtx::ui
{
/** The amp's three channel lamps: pressing a channel's area selects it (on press, not release);
    with the keyboard focus Left or Down selects the previous channel, Right, Up, Space or Return
    the next, wrapping round.
    The owner places the areas and lamps; the channel names are painted by the owner too. */
class ChannelSwitch : public detail::FocusMarked<juce::Component>
{
public:
    explicit ChannelSwitch (juce::RangedAudioParameter& parameter);
    ~ChannelSwitch() override;

    std::array<juce::Rectangle<float>, 3> positions; // click areas
    std::array<juce::Point<float>, 3> ledCentres;
    float ledRadius = 6.0f;
    std::function<void()> onChange;
    int index = 2; // what the switch shows until its parameter reports
    int hoverIndex = -1;
    float brightness = 1.0f; // scales the lit lamp

    /** The first position (0, 1, 2) holding the point, else -1: where areas overlap the lower one wins. */
    int positionAt (juce::Point<float> point) const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;

    // Public: JUCE hands a component's handler out only while it sits in a window.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void paintChannel (juce::Graphics& g, int i);

    std::array<detail::GlowImageCache, 3> halos;

    juce::RangedAudioParameter& parameter; // for the channels' names
    // Declared after everything its callback touches, so it is destroyed first.
    juce::ParameterAttachment attachment;
};
} // namespace qtx::ui
