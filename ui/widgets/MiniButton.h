#pragma once

#include "ui/widgets/ControlSupport.h"
#include "ui/widgets/GlowImageCache.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace qtx::ui
{
/** A small labelled or padlock button (AUTO, LIMIT, the two locks). With a parameter a click
    flips it as one gesture; with or without one, a click then calls onClick. */
class MiniButton : public detail::FocusMarked<juce::Component>
{
public:
    enum class Kind
    {
        action, // labelled
        toggle, // labelled
        lock    // padlock
    };

    MiniButton (Kind kind, juce::RangedAudioParameter* parameter, juce::String label);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;

    /** Repaints the button and, through its parent, the glow it spills over its neighbours when
        it lights up or goes dark (set `progress`, then call this). */
    void repaintWithGlow();
    /** Where the glow may reach, in the parent's coordinates: beyond the bounds, since painting is unclipped. */
    juce::Rectangle<int> glowArea() const;

    // Public so it can be tested where no window exists to ask for it.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::function<void()> onClick;
    float progress = 0.0f; // while above 0 a labelled button shows a bar and "LISTEN"
    float brightness = 1.0f;
    Kind kind;
    juce::String label;
    bool on = false;
    bool hovered = false;

private:
    void click();
    /** The button's face: its bounds less a one-pixel rim. */
    juce::Rectangle<float> faceArea() const;
    /** How far the glow reaches from its centre, which lies inside the face. */
    float glowRadius (juce::Rectangle<float> face) const;
    void paintLabelled (juce::Graphics&, juce::Rectangle<float> face);
    void paintPadlock (juce::Graphics&, juce::Rectangle<float> face);

    detail::GlowImageCache glow;

    // Last, so it is destroyed first: no parameter callback reaches the fields above mid-destruction.
    std::unique_ptr<juce::ParameterAttachment> attachment;
};
} // namespace qtx::ui
