#pragma once

// Small pieces the switches and buttons share: their accessibility, titles, click rule and alphas.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>

namespace qtx::ui::detail
{
/** A painted two-state control as screen readers see it: a checkable toggle button reading
    "On" or "Off", whose toggle and press actions do what a click does. */
std::unique_ptr<juce::AccessibilityHandler> makeToggleHandler (juce::Component& control, std::function<bool()> isOn,
                                                               std::function<void()> toggle);

/** A painted push button whose press action does what a click does, and which reads `describe`
    as its value when one is given. */
std::unique_ptr<juce::AccessibilityHandler> makePressHandler (juce::Component& control, std::function<void()> press,
                                                              std::function<juce::String()> describe = {});

/** Gives the control a title a screen reader can speak until its owner sets a better one. */
void setTitleIfEmpty (juce::Component& control, const juce::String& title);

/** A release that completes a click: inside the bounds, right and bottom edges excluded. */
bool releasedInside (const juce::Component& control, const juce::MouseEvent& release);

/** Runs `press` for Space or Return without modifiers, the keys that press a focused button or
    switch; true when the key was used. */
bool pressOnKey (const juce::KeyPress& key, const std::function<void()>& press);

/** How far a key moves a focused value: the arrows one step (Right and Up up, Left and Down
    down), Page Up and Page Down ten; 0 for any other key or with a modifier held. */
int keyStepOf (const juce::KeyPress& key);

/** Runs `step` for the keys that step a focused choice: an arrow one either way, Space or Return
    on to the next; true when the key was used. */
bool stepOnKey (const juce::KeyPress& key, const std::function<void (int)>& step);

/** The index `direction` steps from `index` among `count` choices, wrapping round at both ends. */
int wrappedIndex (int index, int direction, int count);

/** stepOnKey for a control showing choice `index` of `count`: each step asks the parameter for
    the next or previous choice, wrapping round, as one complete gesture. */
bool stepChoiceOnKey (const juce::KeyPress& key, juce::ParameterAttachment& attachment, int index, int count);

/** The mark of a control holding the keyboard focus, inside its own bounds so that the repaint
    a focus change asks for covers it; nothing without the focus. `area` (kept within the
    bounds) marks only the part that takes clicks; by default the whole control. */
void paintFocusMark (juce::Graphics& g, const juce::Component& control, juce::Rectangle<int> area = {});

/** A control Tab and Shift+Tab reach: it repaints as the keyboard focus comes and goes and, while
    Tab has brought the focus to it, draws the focus mark over its own painting, in
    focusMarkArea(). A mouse click leaves the keyboard focus where it was, so the mark shows only
    for keyboard use. */
template <typename Base>
class FocusMarked : public Base
{
public:
    template <typename... Args>
    explicit FocusMarked (Args&&... args) : Base (std::forward<Args> (args)...)
    {
        this->setWantsKeyboardFocus (true);
        this->setMouseClickGrabsKeyboardFocus (false);
    }

    void focusGained (juce::Component::FocusChangeType cause) override
    {
        // Only Tab shows the mark: an opening window hands its first control the focus directly.
        marked = cause == juce::Component::focusChangedByTabKey;
        this->repaint();
    }
    void focusLost (juce::Component::FocusChangeType) override
    {
        marked = false;
        this->repaint();
    }
    void paintOverChildren (juce::Graphics& g) override
    {
        if (marked)
            paintFocusMark (g, *this, focusMarkArea());
    }

protected:
    /** The part the mark outlines; empty for the whole control. */
    virtual juce::Rectangle<int> focusMarkArea() const { return {}; }

private:
    bool marked = false;
};

/** A colour with an alpha given as a fraction, clamped to 0..1 (owners may push brightness past 1). */
juce::Colour withAlphaFraction (juce::Colour colour, float fraction);
} // namespace qtx::ui::detail
