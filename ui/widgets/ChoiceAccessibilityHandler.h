#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace qtx::ui::detail
{
/** What a screen reader sees of a control that picks one of a list of named values: the
    current name as its value, "press" to step to the next one, and a value set by name. */
class ChoiceAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    struct Choices
    {
        std::function<juce::StringArray()> names;
        std::function<int()> current;
        std::function<void (int)> choose; // asks for an index; the control follows its parameter
    };

    ChoiceAccessibilityHandler (juce::Component& control, Choices choices);

private:
    ChoiceAccessibilityHandler (juce::Component& control, std::shared_ptr<const Choices> choices);
};
} // namespace qtx::ui::detail
