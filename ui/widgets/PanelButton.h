#pragma once

#include "ui/widgets/PlainButton.h"

namespace qtx::ui
{
/** A framed text button ("LOAD IR", "CLEAR", the header's text buttons). */
class PanelButton : public detail::PlainButton
{
public:
    explicit PanelButton (juce::String text);

    void paint (juce::Graphics&) override;

    juce::String text;
};
} // namespace qtx::ui
