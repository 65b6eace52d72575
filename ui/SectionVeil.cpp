/*
 * Draws the cover for a switched-off section's page: a translucent dark fill over the page's
 * bounds, then a plate centred on it with a red border, the section label followed by "BYPASSED",
 * and a hint line. Every size is a design size multiplied by `scale`.
 */
#include "ui/SectionVeil.h"

#include "ui/Theme.h"

namespace qtx::ui
{
void SectionVeil::paint (juce::Graphics& g, juce::Rectangle<int> page, float scale, const juce::String& sectionLabel)
{
    const juce::Colour bypassRed { 0xffd23a2a };
    const auto p = page.toFloat();

    g.setColour (juce::Colour (0x8c030303));
    g.fillRect (p);

    // A 420 x 46 design-unit plate centred on the page. At scale 0.75 it is 315 x 34.5 px.
    const juce::Rectangle<float> plate (p.getX() + p.getWidth() / 2.0f - 210.0f * scale,
                                        p.getY() + p.getHeight() / 2.0f - 23.0f * scale, 420.0f * scale, 46.0f * scale);
    g.setColour (juce::Colour (0xf0080808));
    g.fillRect (plate);
    g.setColour (bypassRed);
    g.drawRect (plate, 1.5f);

    g.setFont (Theme::monoFont (17.0f * scale, 0.25f));
    g.drawText (sectionLabel + "  //  BYPASSED", plate.withHeight (32.0f * scale), juce::Justification::centred, false);

    g.setColour (Theme::steel.withAlpha ((juce::uint8) 0xb2));
    g.setFont (Theme::monoFont (10.0f * scale, 0.2f));
    // The hint band starts 26 units below the plate top, slightly overlapping the 32-unit title
    // band.
    g.drawText ("RIGHT-CLICK THE ICON TO ENGAGE",
                plate.withY (plate.getY() + 26.0f * scale).withHeight (20.0f * scale), juce::Justification::centred,
                false);
}
} // namespace qtx::ui
