/*
 * Helpers the custom controls share: screen-reader handlers for toggles and plain presses, a
 * mapping from keys to steps, wrap-around index arithmetic, the keyboard-focus border and an alpha
 * clamp. Key handling runs keyStepOf, then stepOnKey; for choices, stepChoiceOnKey turns each step
 * into a complete gesture on the parameter.
 */
#include "ui/widgets/ControlSupport.h"

#include "ui/Theme.h"

#include <cstdlib>

namespace qtx::ui::detail
{
namespace
{
    class ReadOnlyText : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit ReadOnlyText (std::function<juce::String()> describeIn) : describe (std::move (describeIn)) {}

        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return describe(); }
        // Writes are dropped; the text only ever comes from describe.
        void setValueAsString (const juce::String&) override {}

    private:
        std::function<juce::String()> describe;
    };

    class ToggleHandler : public juce::AccessibilityHandler
    {
    public:
        // Toggle and press both run the same toggle function, and the value reads On or Off from
        // isOn.
        ToggleHandler (juce::Component& control, std::function<bool()> isOnIn, const std::function<void()>& toggle)
            : juce::AccessibilityHandler (control, juce::AccessibilityRole::toggleButton,
                                          juce::AccessibilityActions()
                                              .addAction (juce::AccessibilityActionType::toggle, toggle)
                                              .addAction (juce::AccessibilityActionType::press, toggle),
                                          { std::make_unique<ReadOnlyText> ([isOnIn] { return juce::String (isOnIn() ? "On" : "Off"); }) }),
              isOn (std::move (isOnIn))
        {
        }

        juce::AccessibleState getCurrentState() const override
        {
            // Always checkable, and checked while isOn returns true.
            auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
            return isOn() ? state.withChecked() : state;
        }

    private:
        std::function<bool()> isOn;
    };
} // namespace

std::unique_ptr<juce::AccessibilityHandler> makeToggleHandler (juce::Component& control, std::function<bool()> isOn,
                                                               std::function<void()> toggle)
{
    return std::make_unique<ToggleHandler> (control, std::move (isOn), toggle);
}

std::unique_ptr<juce::AccessibilityHandler> makePressHandler (juce::Component& control, std::function<void()> press,
                                                              std::function<juce::String()> describe)
{
    juce::AccessibilityHandler::Interfaces interfaces;
    // Without describe the handler has no value interface, only the press action.
    if (describe)
        interfaces.value = std::make_unique<ReadOnlyText> (std::move (describe));

    return std::make_unique<juce::AccessibilityHandler> (
        control, juce::AccessibilityRole::button,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, std::move (press)),
        std::move (interfaces));
}

void setTitleIfEmpty (juce::Component& control, const juce::String& title)
{
    // Keeps any title already set.
    if (control.getTitle().isEmpty())
        control.setTitle (title);
}

bool releasedInside (const juce::Component& control, const juce::MouseEvent& release)
{
    // A press dragged off and released outside the bounds reads false, so the click is dropped.
    return control.getLocalBounds().toFloat().contains (release.position);
}

bool pressOnKey (const juce::KeyPress& key, const std::function<void()>& press)
{
    // KeyPress equality also compares modifiers, so only plain Space or Return counts as a press.
    if (key != juce::KeyPress (juce::KeyPress::spaceKey) && key != juce::KeyPress (juce::KeyPress::returnKey))
        return false;
    press();
    return true;
}

int keyStepOf (const juce::KeyPress& key)
{
    // Any modifier held yields no step, leaving the key unhandled here.
    if (key.getModifiers().isAnyModifierKeyDown())
        return 0;
    // JUCE's key codes are not constants, so no switch.
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey)
        return 1;
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)
        return -1;
    if (code == juce::KeyPress::pageUpKey)
        return 10;
    if (code == juce::KeyPress::pageDownKey)
        return -10;
    return 0;
}

bool stepOnKey (const juce::KeyPress& key, const std::function<void (int)>& step)
{
    const int arrow = keyStepOf (key);
    // Page keys give 10 steps, which this ignores; they then fail pressOnKey too and return false.
    if (std::abs (arrow) == 1)
    {
        step (arrow);
        return true;
    }
    return pressOnKey (key, [&step] { step (1); });
}

// count must be above 0; e.g. index 0, direction -1, count 3 gives (3 + -1) % 3 = 2.
int wrappedIndex (int index, int direction, int count)
{
    // C++'s remainder takes the dividend's sign, so one more modulo folds -1 back to count - 1.
    return (count + (index + direction) % count) % count;
}

bool stepChoiceOnKey (const juce::KeyPress& key, juce::ParameterAttachment& attachment, int index, int count)
{
    // index is the value the control shows; the control catches up when its parameter reports the
    // new one.
    return stepOnKey (key, [&] (int direction)
                      { attachment.setValueAsCompleteGesture ((float) wrappedIndex (index, direction, count)); });
}

void paintFocusMark (juce::Graphics& g, const juce::Component& control, juce::Rectangle<int> area)
{
    // Draws only while the control itself holds the focus, not a child of it.
    if (! control.hasKeyboardFocus (false))
        return;
    g.setColour (Theme::accent);
    // An empty area means the whole control; any other area is clipped to its bounds, then
    // bordered 2 px in the accent.
    g.drawRect (area.isEmpty() ? control.getLocalBounds() : area.getIntersection (control.getLocalBounds()), 2);
}

juce::Colour withAlphaFraction (juce::Colour colour, float fraction)
{
    // e.g. a fraction of 1.4 gives full opacity, and -0.2 none.
    return colour.withAlpha (juce::jlimit (0.0f, 1.0f, fraction));
}
} // namespace qtx::ui::detail
