/*
 * Exposes a one-of-many control to screen readers as a combo box. Both the text value and the
 * press action are built from one shared Choices bundle, so they read and write through the same
 * names, current and choose callbacks.
 */
#include "ui/widgets/ChoiceAccessibilityHandler.h"

namespace qtx::ui::detail
{
namespace
{
class ChoiceValue : public juce::AccessibilityTextValueInterface
{
public:
    explicit ChoiceValue (std::shared_ptr<const ChoiceAccessibilityHandler::Choices> c) : choices (std::move (c)) {}

    bool isReadOnly() const override { return choices->names().isEmpty(); }
    // An out-of-range current index reads as an empty string, as StringArray's operator[] gives.
    juce::String getCurrentValueAsString() const override { return choices->names()[choices->current()]; }

    void setValueAsString (const juce::String& newValue) override
    {
        // Matches names ignoring case; an unknown name is ignored.
        const int i = choices->names().indexOf (newValue, true);
        if (i >= 0)
            choices->choose (i);
    }

private:
    std::shared_ptr<const ChoiceAccessibilityHandler::Choices> choices;
};

juce::AccessibilityActions pressStepsForward (std::shared_ptr<const ChoiceAccessibilityHandler::Choices> choices)
{
    return juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [choices]
    {
        const int count = choices->names().size();
        // Wraps to the first name after the last, e.g. current 2 of 3 goes to 0; with no names it
        // does nothing.
        if (count > 0)
            choices->choose ((choices->current() + 1) % count);
    });
}
} // namespace

ChoiceAccessibilityHandler::ChoiceAccessibilityHandler (juce::Component& control, Choices choices)
    : ChoiceAccessibilityHandler (control, std::make_shared<const Choices> (std::move (choices)))
{
}

ChoiceAccessibilityHandler::ChoiceAccessibilityHandler (juce::Component& control,
                                                        std::shared_ptr<const Choices> choices)
    : juce::AccessibilityHandler (control, juce::AccessibilityRole::comboBox, pressStepsForward (choices),
                                  { std::make_unique<ChoiceValue> (choices) })
{
}
} // namespace qtx::ui::detail
