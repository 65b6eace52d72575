/*
 * A left/right chooser for a choice parameter. Every click, wheel move, key or screen-reader
 * choice becomes a complete gesture on the parameter. index changes only when the attachment
 * reports back, and the control then repaints. paint draws a dark face with two corner brackets, a
 * chevron at each end that lights on the hovered side, and the current choice's name between them.
 */
#include "ui/widgets/ChoiceSelector.h"

#include "ui/Theme.h"
#include "ui/widgets/ChoiceAccessibilityHandler.h"
#include "ui/widgets/ControlSupport.h"

namespace qtx::ui
{
namespace
{
juce::StringArray choicesOf (juce::RangedAudioParameter& parameter)
{
    // Only a choice parameter gives names; any other yields an empty list.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
        return choice->choices;
    return {};
}

juce::Path chevron (juce::Point<float> tip, float arm, float direction)
{
    // direction -1 points left, +1 points right; the tip lies half an arm beyond the open ends.
    const float backX = tip.x - direction * arm;
    juce::Path p;
    p.startNewSubPath (backX, tip.y - arm);
    p.lineTo (tip);
    p.lineTo (backX, tip.y + arm);
    return p;
}
} // namespace

ChoiceSelector::ChoiceSelector (juce::RangedAudioParameter& p)
    : parameter (p),
      choices (choicesOf (p)),
      attachment (p, [this] (float v)
                  {
                      // Clamps into the list; with no choices the bound is 0, so index stays 0 and
                      // choices[0] paints nothing.
                      index = juce::jlimit (0, juce::jmax (choices.size() - 1, 0), juce::roundToInt (v));
                      repaint();
                  })
{
    setTitle (p.getName (64));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    attachment.sendInitialUpdate();
}

ChoiceSelector::~ChoiceSelector() = default;

void ChoiceSelector::step (int direction)
{
    const int count = choices.size();
    if (count == 0)
        return;
    // e.g. index 0 stepping -1 among 4 choices asks for 3.
    attachment.setValueAsCompleteGesture ((float) detail::wrappedIndex (index, direction, count));
}

void ChoiceSelector::mouseMove (const juce::MouseEvent& e)
{
    // A pointer at or right of the middle counts as the right half.
    const int side = e.position.x < (float) getWidth() * 0.5f ? -1 : 1;
    if (side != hoverSide)
    {
        hoverSide = side;
        repaint();
    }
}

void ChoiceSelector::mouseExit (const juce::MouseEvent&)
{
    hoverSide = 0;
    repaint();
}

void ChoiceSelector::mouseUp (const juce::MouseEvent& e)
{
    // Only a release inside the bounds steps, and the side comes from the release point, so
    // dragging off before letting go cancels.
    if (detail::releasedInside (*this, e))
        step (e.position.x < (float) getWidth() * 0.5f ? -1 : 1);
}

void ChoiceSelector::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Wheel up goes back; any other wheel move, including one with no vertical part, goes forward.
    step (wheel.deltaY > 0.0f ? -1 : 1);
}

bool ChoiceSelector::keyPressed (const juce::KeyPress& key)
{
    // With no choices the key is refused and returns false, so it stays unhandled here.
    return ! choices.isEmpty() && detail::stepOnKey (key, [this] (int direction) { step (direction); });
}

void ChoiceSelector::paint (juce::Graphics& g)
{
    const auto face = getLocalBounds().toFloat().reduced (1.0f);
    const float h = (float) getHeight();
    const float w = (float) getWidth();

    g.setColour (juce::Colour (0xe60d0907));
    g.fillRect (face);
    g.setColour (juce::Colour (0xff3a2b22));
    g.drawRect (face, 1.0f);

    const float bracket = 0.22f * h;
    const float bracketThickness = 1.2f;
    g.setColour (Theme::accent.withAlpha ((juce::uint8) 0x8c));
    g.drawLine (face.getX(), face.getY(), face.getX() + bracket, face.getY(), bracketThickness);
    g.drawLine (face.getX(), face.getY(), face.getX(), face.getY() + bracket, bracketThickness);
    g.drawLine (face.getRight(), face.getBottom(), face.getRight() - bracket, face.getBottom(), bracketThickness);
    g.drawLine (face.getRight(), face.getBottom(), face.getRight(), face.getBottom() - bracket, bracketThickness);

    const float arm = 0.16f * h;
    const float centreY = h * 0.5f;
    const juce::PathStrokeType stroke (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (hoverSide < 0 ? Theme::accent : Theme::textDim);
    // Each chevron spans half an arm either side of 0.45h from its edge; e.g. h 40 puts the left
    // tip at 14.8 and its back at 21.2.
    g.strokePath (chevron ({ 0.45f * h - arm * 0.5f, centreY }, arm, -1.0f), stroke);
    g.setColour (hoverSide > 0 ? Theme::accent : Theme::textDim);
    g.strokePath (chevron ({ w - 0.45f * h + arm * 0.5f, centreY }, arm, 1.0f), stroke);

    g.setColour (Theme::text);
    g.setFont (Theme::monoFont (0.38f * h, 0.06f));
    // The name sits between the chevrons, 0.9h in from each side, and is shortened with an
    // ellipsis if too long.
    g.drawText (choices[index], juce::Rectangle<float> (0.9f * h, 0.0f, w - 1.8f * h, h),
                juce::Justification::centred, true);
}

std::unique_ptr<juce::AccessibilityHandler> ChoiceSelector::createAccessibilityHandler()
{
    return std::make_unique<detail::ChoiceAccessibilityHandler> (
        *this, detail::ChoiceAccessibilityHandler::Choices { [this] { return choices; }, [this] { return index; },
                                                             [this] (int i) { attachment.setValueAsCompleteGesture ((float) i); } });
}
} // namespace qtx::ui
