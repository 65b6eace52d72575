/*
 * Binds a two-valued parameter to a two-segment control. The attachment callback is the only place
 * index is set: it turns the value into 0 or 1, tells onChange and repaints. Clicks, keys and the
 * accessibility handler all write the parameter through the attachment, so every path ends in that
 * callback. paint then highlights the segment at index.
 */
#include "ui/widgets/SegmentSwitch.h"

#include "ui/Theme.h"
#include "ui/widgets/ChoiceAccessibilityHandler.h"
#include "ui/widgets/ControlSupport.h"

namespace qtx::ui
{
SegmentSwitch::SegmentSwitch (juce::RangedAudioParameter& parameter, juce::StringArray segmentLabels)
    : labels (std::move (segmentLabels)),
      attachment (parameter, [this] (float v)
                  {
                      // Rounding then clamping maps any value to 0 or 1: 0.4 gives 0, 0.6 gives 1,
                      // and a stray 3 is held at 1.
                      index = juce::jlimit (0, 1, juce::roundToInt (v));
                      if (onChange)
                          onChange (index);
                      repaint();
                  })
{
    setTitle (parameter.getName (64));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Pushes the current parameter value through the callback once, so index and onChange match
    // the parameter before the first paint or input.
    attachment.sendInitialUpdate();
}

SegmentSwitch::~SegmentSwitch() = default;

void SegmentSwitch::mouseUp (const juce::MouseEvent& e)
{
    if (detail::releasedInside (*this, e))
        attachment.setValueAsCompleteGesture (e.position.x < (float) getWidth() * 0.5f ? 0.0f : 1.0f);
}

bool SegmentSwitch::keyPressed (const juce::KeyPress& key)
{
    return detail::stepChoiceOnKey (key, attachment, index, 2);
}

void SegmentSwitch::paint (juce::Graphics& g)
{
    // The face is inset one pixel so its 1-pixel border stays inside the bounds; jmax keeps the
    // sizes non-negative on a tiny component.
    const float w = juce::jmax (0.0f, (float) getWidth() - 2.0f);
    const float h = juce::jmax (0.0f, (float) getHeight() - 2.0f);
    const float margin = 0.12f * h;
    const juce::Rectangle<float> face (1.0f, 1.0f, w, h);

    g.setColour (juce::Colour (0xe60d0907));
    g.fillRect (face);
    g.setColour (juce::Colour (0xff3a2b22));
    g.drawRect (face, 1.0f);

    g.setFont (Theme::monoFont (0.44f * h, 0.12f));
    for (int i = 0; i < 2; ++i)
    {
        // Each segment is half the face less the margin on both sides: with w = 100 and h = 20 the
        // margin is 2.4, so segment 1 starts at x = 53.4 and is 45.2 wide.
        const juce::Rectangle<float> segment (1.0f + (float) i * w * 0.5f + margin, 1.0f + margin,
                                              juce::jmax (0.0f, w * 0.5f - 2.0f * margin),
                                              juce::jmax (0.0f, h - 2.0f * margin));
        const bool selected = i == index;
        if (selected)
        {
            g.setColour (Theme::accent.withAlpha ((juce::uint8) 0x33));
            g.fillRect (segment);
            g.setColour (Theme::accent.withAlpha ((juce::uint8) 0xcc));
            g.drawRect (segment, 1.0f);
        }
        g.setColour (selected ? Theme::accentLight : Theme::textDim);
        g.drawText (labels[i], segment, juce::Justification::centred, false);
    }
}

std::unique_ptr<juce::AccessibilityHandler> SegmentSwitch::createAccessibilityHandler()
{
    // The handler reads labels and index live through lambdas and writes a choice through the
    // attachment, so an assistive change runs the same callback as a click.
    return std::make_unique<detail::ChoiceAccessibilityHandler> (
        *this, detail::ChoiceAccessibilityHandler::Choices { [this] { return labels; }, [this] { return index; },
                                                             [this] (int i) { attachment.setValueAsCompleteGesture ((float) i); } });
}
} // namespace qtx::ui
