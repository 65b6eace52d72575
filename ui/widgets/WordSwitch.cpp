/*
 * Binds a two-valued parameter to two word plates whose boxes, texts and colours the owner fills
 * in. The attachment callback is the only writer of index: it thresholds the value, tells onChange
 * and repaints. Mouse, keyboard and accessibility input all write through the attachment, so every
 * path ends in that callback. paint draws each word on its plate; the active one gets a glow
 * behind it, a coloured frame and a haloed label, all scaled by brightness.
 */
#include "ui/widgets/WordSwitch.h"

#include "ui/Theme.h"
#include "ui/widgets/ChoiceAccessibilityHandler.h"
#include "ui/widgets/ControlSupport.h"

namespace qtx::ui
{
WordSwitch::WordSwitch (juce::RangedAudioParameter& parameter, juce::Colour switchColour)
    : colour (switchColour),
      attachment (parameter, [this] (float v)
                  {
                      // Values at or above 0.5 select word 1, so 0.5 itself picks word 1.
                      index = v >= 0.5f ? 1 : 0;
                      if (onChange)
                          onChange (index);
                      repaint();
                  })
{
    setTitle (parameter.getName (64));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Unclipped, so the glow and plates drawn beyond the word boxes are not cut off at the
    // component's edge.
    setPaintingIsUnclipped (true);
    attachment.sendInitialUpdate();
}

WordSwitch::~WordSwitch() = default;

int WordSwitch::wordAt (juce::Point<float> point) const
{
    // Generous targets: the small words are easy to miss, the plates drawn round them are wider.
    constexpr float above = 6.0f;
    for (int i = 0; i < 2; ++i)
    {
        const auto& box = boxes[(size_t) i];
        // Each target widens by 0.6 of the box height on each side and by 6 pixels above and
        // below: a 40x10 box becomes 52x22. Word 0 is tested first, so it wins where the widened
        // targets overlap.
        const float side = 0.6f * box.getHeight();
        const juce::Rectangle<float> target (box.getX() - side, box.getY() - above, box.getWidth() + 2.0f * side,
                                             box.getHeight() + 2.0f * above);
        if (target.contains (point))
            return i;
    }
    return -1;
}

void WordSwitch::mouseMove (const juce::MouseEvent& e)
{
    const int hovered = wordAt (e.position);
    // Repaints only when the hovered word changes, not on every move.
    if (hovered != hoverIndex)
    {
        hoverIndex = hovered;
        repaint();
    }
}

void WordSwitch::mouseExit (const juce::MouseEvent&)
{
    hoverIndex = -1;
    repaint();
}

void WordSwitch::mouseUp (const juce::MouseEvent& e)
{
    const int hit = wordAt (e.position);
    // A hit picks that word; a miss writes the other index, which flips the switch.
    attachment.setValueAsCompleteGesture ((float) (hit >= 0 ? hit : 1 - index));
}

bool WordSwitch::keyPressed (const juce::KeyPress& key)
{
    return detail::stepChoiceOnKey (key, attachment, index, 2);
}

void WordSwitch::paint (juce::Graphics& g)
{
    for (int i = 0; i < 2; ++i)
        paintWord (g, i);
}

void WordSwitch::paintWord (juce::Graphics& g, int i)
{
    const auto& box = boxes[(size_t) i];
    const float h = box.getHeight();
    const auto plate = box.expanded (0.55f * h, 0.42f * h);
    const auto given = wordColours[(size_t) i];
    // A default juce::Colour is fully transparent, so entries the owner leaves unset fall back to
    // colour.
    const auto k = given.isTransparent() ? colour : given;
    const bool active = i == index;
    const bool hovered = i == hoverIndex;
    // brightness is clamped to 0..1 and mapped onto 0.3..1, so a dark pedal still shows the switch
    // at 30%: a brightness of 0.5 gives a = 0.65.
    const float a = juce::jlimit (0.0f, 1.0f, brightness) * 0.7f + 0.3f;

    if (active)
    {
        // A round glow squashed to half its height about the plate's centre.
        const auto centre = plate.getCentre();
        // The area handed to the glow is the circle's bounds cut to half height, which matches the
        // half-height squash the painter applies.
        const float radius = 0.85f * plate.getWidth();
        const auto circle = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
        glows[(size_t) i].draw (g, circle.withSizeKeepingCentre (circle.getWidth(), radius), k, 0.32f * a,
                                [&] (juce::Graphics& ig)
                                {
                                    // Squashes vertically about the centre, so the circle below is
                                    // drawn as an ellipse twice as wide as it is tall.
                                    ig.addTransform (juce::AffineTransform::scale (1.0f, 0.5f, centre.x, centre.y));
                                    // A radial gradient fades from k at the centre to transparent
                                    // at one radius.
                                    ig.setGradientFill (juce::ColourGradient (k, centre, k.withAlpha (0.0f),
                                                                              centre.translated (radius, 0.0f), true));
                                    ig.fillEllipse (circle);
                                });
    }

    // A near-black rim 1.5 pixels outside the plate.
    g.setColour (juce::Colour (0xff060606));
    g.fillRoundedRectangle (plate.expanded (1.5f), 2.5f);

    // Active plates reverse the inactive plate's light-to-dark gradient, running darker at the
    // top.
    const auto top = active ? juce::Colour (0xff141414) : juce::Colour (0xff2b2b29);
    const auto bottom = active ? juce::Colour (0xff222221) : juce::Colour (0xff121211);
    g.setGradientFill (juce::ColourGradient::vertical (top, plate.getY(), bottom, plate.getBottom()));
    g.fillRoundedRectangle (plate, 2.0f);

    if (active)
    {
        g.setColour (k.withAlpha (0.16f * a));
        g.fillRoundedRectangle (plate, 2.0f);
        g.setColour (k.withAlpha (0.85f * a));
    }
    else
    {
        g.setColour (hovered ? k.withAlpha ((juce::uint8) 0x80) : juce::Colour (0xff4a4a46));
    }
    g.drawRoundedRectangle (plate, 2.0f, 1.0f);

    const auto& word = words[(size_t) i];
    g.setFont (Theme::monoFont (1.15f * h, 0.08f));
    if (active)
    {
        constexpr float offset = 0.8f;
        g.setColour (k.withAlpha (0.45f * a));
        // Drawing the word four times, offset 0.8 pixels in each direction, builds a halo before
        // the bright face is drawn on top.
        for (const auto shift : { juce::Point<float> (-offset, 0.0f), juce::Point<float> (offset, 0.0f),
                                  juce::Point<float> (0.0f, -offset), juce::Point<float> (0.0f, offset) })
            g.drawText (word, plate + shift, juce::Justification::centred, false);
        // The face colour is tinted 45% toward white, with an alpha of at least 0.6 even at low
        // brightness.
        g.setColour (k.interpolatedWith (juce::Colours::white, 0.45f).withAlpha (juce::jmax (a, 0.6f)));
    }
    else
    {
        g.setColour (Theme::steel.withAlpha (hovered ? 0.9f : 0.6f));
    }
    g.drawText (word, plate, juce::Justification::centred, false);
}

std::unique_ptr<juce::AccessibilityHandler> WordSwitch::createAccessibilityHandler()
{
    return std::make_unique<detail::ChoiceAccessibilityHandler> (
        *this, detail::ChoiceAccessibilityHandler::Choices {
                   [this] { return juce::StringArray (words.data(), (int) words.size()); }, [this] { return index; },
                   [this] (int i) { attachment.setValueAsCompleteGesture ((float) i); } });
}
} // namespace qtx::ui
