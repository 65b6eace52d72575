#pragma once

#include "ui/widgets/ControlSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace qtx::ui
{

/** The rotary control of every page: a slider drawn as a turned dial picture with a glow in the
    accent colour, a dimming veil and a hover ring. Keeps all of juce::Slider's mouse interaction;
    with the keyboard focus an arrow turns it a hundredth of its travel and Page Up or Page Down a
    tenth, each press one gesture.

    A repaint copies one cached image 1:1 on whole device pixels (plus the hover ring). The
    picture turned to the current value (with its shadow) and its turned glow mask are rebuilt
    only when the pointer would move by a device pixel at the rim or the pixel size changes; the
    lit image made from them only when that happens or the glow colour or level changes. */
class DialKnob : public detail::FocusMarked<juce::Slider>
{
public:
    /** Styles 0 amp, 1 ghost, 2 city (no glow), 3 post; any other number draws the post dial without glow. */
    explicit DialKnob (int style = 3);
    ~DialKnob() override;

    /** The style's picture, decoded once per run and shared by every dial of that style. */
    static juce::Image dialImage (int style);
    /** The style's glow mask, or an invalid image for styles without one. */
    static juce::Image glowImage (int style);

    void setStyle (int style);
    /** 0..1 from the owning page; changes of 0.003 or less are ignored. */
    void setGlowLevel (float level);

    /** Where the dial draws, in its parent's coordinates: its ring, glow and shadow reach past
        its bounds, and a repaint of its own covers only the bounds. */
    juce::Rectangle<int> paintedArea() const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    /** Only the knob's circle takes clicks, so a control over a corner keeps its own. */
    bool hitTest (int x, int y) override;

    /** Called with (this dial, hovered or pressed) whenever either flag changes. */
    std::function<void (DialKnob&, bool)> onActiveChange;
    juce::String label;
    juce::Image dial;
    juce::Image dialScaled;
    juce::Image glow;
    juce::Image glowScaled;
    bool hovered = false;
    bool pressed = false;
    float glowLevel = 1.0f;

private:
    /** The turned picture (over its shadow) and the turned glow mask, in device pixels, for one
        pointer step at one pixel size. */
    struct Turned
    {
        juce::Image body;
        juce::Image glow;
        int pixels = 0;
        int step = -1;
        juce::Point<float> centre; // the dial's centre inside the images
    };

    /** The turned images with the glow and veil applied: what a repaint copies. */
    struct Lit
    {
        juce::Image image;
        juce::Colour glowColour;
        juce::Colour veilColour;
    };

    void reportActive (bool active);
    void updateScaledPictures (int pixels);
    /** Returns true when the turned images were rebuilt. */
    bool updateTurned (int pixels, juce::Point<float> centre, int step, int steps);
    void updateLit (bool turnedChanged);

    Turned turned;
    Lit lit;
};

namespace detail
{
    /** Binds `dial` to a parameter, adds it to `parent` and makes the parent repaint when the dial is
        touched or turned. An unknown ID leaves the dial unbound.
        Declare a parameter attachment after the widget it listens to, so it is destroyed first. */
    void setupDial (DialKnob& dial, juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                    const juce::String& label,
                    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>& attachment,
                    juce::Component& parent);
} // namespace detail

} // namespace qtx::ui
