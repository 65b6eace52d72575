/*
 * Draws and drives three channel lamps bound to one parameter. Clicks, keys and screen-reader
 * choices all send a complete gesture to the parameter. The attachment's callback is what moves
 * index; it then repaints and calls onChange. Hover tracking only feeds painting. Each lamp is a
 * dark bezel; the selected one adds a halo, a coloured face and a highlight, all scaled by
 * brightness.
 */
#include "ui/widgets/ChannelSwitch.h"

#include "ui/Theme.h"
#include "ui/widgets/ChoiceAccessibilityHandler.h"
#include "ui/widgets/ControlSupport.h"

namespace qtx::ui
{
ChannelSwitch::ChannelSwitch (juce::RangedAudioParameter& p)
    : parameter (p),
      attachment (p, [this] (float v)
                  {
                      // Rounds, then clamps, so a reported 2.6 rounds to 3 and is clamped to lamp
                      // 2.
                      index = juce::jlimit (0, 2, juce::roundToInt (v));
                      repaint();
                      if (onChange)
                          onChange();
                  })
{
    setTitle (p.getName (64));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Pulls in the parameter's current value, so index follows the parameter rather than its
    // default 2.
    attachment.sendInitialUpdate();
}

ChannelSwitch::~ChannelSwitch() = default;

int ChannelSwitch::positionAt (juce::Point<float> point) const
{
    for (int i = 0; i < 3; ++i)
        if (positions[(size_t) i].contains (point))
            return i;
    return -1;
}

void ChannelSwitch::mouseMove (const juce::MouseEvent& e)
{
    // Repaints only when the pointer moves into another area or out of all of them.
    const int hovered = positionAt (e.position);
    if (hovered != hoverIndex)
    {
        hoverIndex = hovered;
        repaint();
    }
}

void ChannelSwitch::mouseExit (const juce::MouseEvent&)
{
    hoverIndex = -1;
    repaint();
}

void ChannelSwitch::mouseDown (const juce::MouseEvent& e)
{
    const int i = positionAt (e.position);
    // A press outside every area does nothing, and index changes only once the parameter reports
    // back.
    if (i >= 0)
        attachment.setValueAsCompleteGesture ((float) i);
}

bool ChannelSwitch::keyPressed (const juce::KeyPress& key)
{
    // Steps from the shown index with wrap-around, e.g. Right on channel 2 asks for 0.
    return detail::stepChoiceOnKey (key, attachment, index, 3);
}

void ChannelSwitch::paint (juce::Graphics& g)
{
    for (int i = 0; i < 3; ++i)
        paintChannel (g, i);
}

void ChannelSwitch::paintChannel (juce::Graphics& g, int i)
{
    const auto centre = ledCentres[(size_t) i];
    const float r = ledRadius;
    const auto accent = Theme::channelAccent[i];
    // Brightness is clamped, and a level at or below 0.01 draws the selected lamp unlit; e.g. 0.5
    // gives the halo 0.275 alpha and the face 0.5.
    const float level = juce::jlimit (0.0f, 1.0f, brightness);
    const bool lit = i == index && level > 0.01f;
    const bool hovered = i == hoverIndex;
    const auto circle = [centre] (float diameter) { return juce::Rectangle<float> (diameter, diameter).withCentre (centre); };

    // The bezel, 2.5 radii across, is shaded from upper left to lower right and ringed with a line
    // at least one pixel thick.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1a1a1a), centre.translated (-0.3f * r, -0.4f * r),
                                             juce::Colour (0xff040404), centre.translated (r, r), false));
    g.fillEllipse (circle (2.5f * r));
    g.setColour (juce::Colour (0xff353533));
    g.drawEllipse (circle (2.5f * r), juce::jmax (0.16f * r, 1.0f));

    if (lit)
    {
        const float haloRadius = 7.5f * r;
        // The lambda paints the halo picture, a radial gradient from the accent at the centre to
        // clear at 7.5 radii; it is drawn at 0.55 times the level.
        halos[(size_t) i].draw (g, circle (2.0f * haloRadius), accent, 0.55f * level, [&] (juce::Graphics& ig)
        {
            juce::ColourGradient halo (accent, centre, accent.withAlpha (0.0f), centre.translated (haloRadius, 0.0f), true);
            halo.addColour (0.12, accent.withAlpha (0.78f));
            halo.addColour (0.28, accent.withAlpha (0.42f));
            halo.addColour (0.48, accent.withAlpha (0.16f));
            halo.addColour (0.7, accent.withAlpha (0.04f));
            ig.setGradientFill (halo);
            ig.fillEllipse (circle (2.0f * haloRadius));
        });

        g.setColour (accent.withAlpha (level));
        g.fillEllipse (circle (2.0f * r));
        g.setColour (Theme::channelAccentLight[i].withAlpha (0.9f * level));
        g.fillEllipse (juce::Rectangle<float> (0.9f * r, 0.9f * r).withCentre (centre.translated (-0.15f * r, -0.15f * r)));
    }
    else if (hovered)
    {
        // An unselected lamp under the pointer shows its colour at about 30% alpha.
        g.setColour (accent.withAlpha ((juce::uint8) 0x4c));
        g.fillEllipse (circle (2.0f * r));
    }

    if (hovered)
    {
        const auto& position = positions[(size_t) i];
        g.setColour (accent.withAlpha ((juce::uint8) 0x73));
        // A thin line under the hovered area, starting 2.6 radii right of the lamp and 62% of the
        // area's width long.
        g.fillRect (centre.x + 2.6f * r, position.getBottom() - 0.4f * r, 0.62f * position.getWidth(), 1.2f);
    }
}

std::unique_ptr<juce::AccessibilityHandler> ChannelSwitch::createAccessibilityHandler()
{
    return std::make_unique<detail::ChoiceAccessibilityHandler> (
        *this, detail::ChoiceAccessibilityHandler::Choices {
                   [this]
                   {
                       juce::StringArray names;
                       for (int i = 0; i < 3; ++i)
                           names.add (parameter.getText (parameter.convertTo0to1 ((float) i), 64));
                       return names;
                   },
                   [this] { return index; }, [this] (int i) { attachment.setValueAsCompleteGesture ((float) i); } });
}
} // namespace qtx::ui
