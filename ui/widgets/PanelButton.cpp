/*
 * Paints a framed text button on top of PlainButton's hover and click handling; the title defaults
 * to the button text.
 */
#include "ui/widgets/PanelButton.h"

#include "ui/Theme.h"
#include "ui/widgets/ControlSupport.h"

namespace qtx::ui
{
PanelButton::PanelButton (juce::String textIn) : text (std::move (textIn))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    detail::setTitleIfEmpty (*this, text);
}

void PanelButton::paint (juce::Graphics& g)
{
    // The face is inset 1 px so the 1 px frame stays inside the bounds.
    const auto face = getLocalBounds().toFloat().reduced (1.0f);

    // Hovering swaps all three colours to accent tones.
    g.setColour (hovered ? Theme::accent.withAlpha ((juce::uint8) 0x24) : juce::Colour (0xe60d0907));
    g.fillRect (face);
    g.setColour (hovered ? Theme::accent.withAlpha ((juce::uint8) 0xd9) : juce::Colour (0xff4a382e));
    g.drawRect (face, 1.0f);

    g.setFont (Theme::font (0.48f * face.getHeight(), 3, 0.3f));
    g.setColour (hovered ? Theme::accentLight : Theme::text.withAlpha ((juce::uint8) 0xd9));
    g.drawText (text, face, juce::Justification::centred, false);
}
} // namespace qtx::ui
