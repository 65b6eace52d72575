/*
 * Renders a parameter as a thin lit bar and turns mouse, wheel, key and accessibility input into
 * writes through the ParameterAttachment. Drags write inside a gesture opened in mouseDown and
 * closed in mouseUp; double-click, wheel, keys and the accessibility value each make one complete
 * gesture via setProportionAsCompleteGesture. The attachment's reports store the snapped
 * normalised `value` and repaint, and paint and the step inputs read that cached value.
 */
#include "ui/widgets/LightBarSlider.h"

#include "ui/Theme.h"
#include "ui/widgets/ControlSupport.h"

namespace qtx::ui
{
namespace
{
    // Each wheel notch or arrow step moves 2% of the normalised range, so 50 steps cross it.
    constexpr float wheelStep = 0.02f; // of the normalised range
    constexpr float unlitBelow = 0.002f;

    class LightBarAccessibility : public juce::AccessibilityHandler
    {
    public:
        explicit LightBarAccessibility (LightBarSlider& sliderToWrap)
            : AccessibilityHandler (sliderToWrap, juce::AccessibilityRole::slider, {},
                                    { std::make_unique<Value> (sliderToWrap) }),
              slider (sliderToWrap)
        {
        }

        // Pages name the bar through its label; an explicit title wins.
        juce::String getTitle() const override
        {
            return slider.getTitle().isNotEmpty() ? slider.getTitle() : slider.label;
        }

    private:
        class Value : public juce::AccessibilityValueInterface
        {
        public:
            explicit Value (LightBarSlider& s) : slider (s) {}

            bool isReadOnly() const override { return false; }
            double getCurrentValue() const override { return parameter().convertFrom0to1 (slider.value); }
            juce::String getCurrentValueAsString() const override { return parameter().getCurrentValueAsText(); }
            void setValueAsString (const juce::String& text) override { setValue (parameter().getValueForText (text)); }

            void setValue (double newValue) override
            {
                slider.setProportionAsCompleteGesture (parameter().convertTo0to1 ((float) newValue));
            }

            AccessibleValueRange getRange() const override
            {
                const auto range = parameter().getNormalisableRange();
                // The range is reported in real units, with the parameter's step interval.
                return { { range.start, range.end }, range.interval };
            }

        private:
            juce::RangedAudioParameter& parameter() const { return *slider.parameter; }
            LightBarSlider& slider;
        };

        LightBarSlider& slider;
    };
} // namespace

LightBarSlider::LightBarSlider (juce::RangedAudioParameter& p, juce::Colour lightColour)
    : parameter (&p), colour (lightColour),
      attachment (p, [this] (float v)
                  {
                      // Snapping before normalising keeps `value` on a legal step, the same
                      // position paint and the step inputs start from.
                      value = parameter->convertTo0to1 (parameter->getNormalisableRange().snapToLegalValue (v));
                      repaint();
                  })
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    setPaintingIsUnclipped (true);
    // Replaces the 1.0 default of `value` with the parameter's current position.
    attachment.sendInitialUpdate();
}

LightBarSlider::~LightBarSlider() = default;

void LightBarSlider::setValueFromX (float x)
{
    const float x0 = bar.getStartX();
    // The pointer's x becomes a fraction of the bar, clamped to 0..1; the max guards a zero-length
    // bar. For a bar from x 10 to 110, x 60 gives 0.5 and x 150 gives 1.
    const float p = juce::jlimit (0.0f, 1.0f, (x - x0) / std::max (bar.getEndX() - x0, 1.0f));
    const auto& range = parameter->getNormalisableRange();
    // The attachment takes real values, so the fraction is converted back and snapped first.
    attachment.setValueAsPartOfGesture (range.snapToLegalValue (range.convertFrom0to1 (p)));
}

void LightBarSlider::setProportionAsCompleteGesture (float p)
{
    const auto& range = parameter->getNormalisableRange();
    attachment.setValueAsCompleteGesture (range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p))));
}

void LightBarSlider::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void LightBarSlider::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void LightBarSlider::mouseDown (const juce::MouseEvent& e)
{
    pressed = true;
    // Opens the gesture that mouseDrag's writes belong to and mouseUp closes, so a host can record
    // the whole drag as one change.
    attachment.beginGesture();
    setValueFromX (e.position.x);
}

void LightBarSlider::mouseDrag (const juce::MouseEvent& e)
{
    setValueFromX (e.position.x);
}

void LightBarSlider::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
    attachment.endGesture();
    repaint();
}

void LightBarSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    // getDefaultValue is already normalised, so it passes straight through as a proportion.
    setProportionAsCompleteGesture (parameter->getDefaultValue());
}

void LightBarSlider::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Adds to the cached value; the clamp in setProportionAsCompleteGesture keeps 0.99 plus a step
    // at 1.
    setProportionAsCompleteGesture (wheel.deltaY > 0.0f ? value + wheelStep : value - wheelStep);
}

bool LightBarSlider::keyPressed (const juce::KeyPress& key)
{
    const int steps = detail::keyStepOf (key);
    // Returning false lets keys without a step pass on to other handlers.
    if (steps == 0)
        return false;
    setProportionAsCompleteGesture (value + (float) steps * wheelStep);
    return true;
}

void LightBarSlider::paint (juce::Graphics& g)
{
    const float x0 = bar.getStartX();
    const float y = bar.getStartY();
    const float w = bar.getEndX() - x0;
    // The bar's thickness follows the height with a 2 px floor; a 20 px tall slider gives t = 2.6.
    const float t = std::max ((float) getHeight() * 0.13f, 2.0f);

    g.setColour (juce::Colour (0xeb0b0807));
    g.fillRoundedRectangle (x0 - 1.5f * t, y - 2.2f * t, w + 3.0f * t, 4.4f * t, 2.0f * t);
    g.setColour (juce::Colour (0xff2a2420));
    g.fillRoundedRectangle (x0, y - 0.5f * t, w, t, 0.5f * t);

    if (value > unlitBelow)
    {
        // Maps brightness 0..1 onto 0.3..1, so a lit bar never fully disappears.
        const float level = brightness * 0.7f + 0.3f;
        const float length = w * value;
        // Three layers, widest and faintest first: a halo, a glow and a whitened core the length
        // of the lit part.
        g.setColour (detail::withAlphaFraction (colour, 0.22f * level));
        g.fillRoundedRectangle (x0 - 1.6f * t, y - 0.5f * t - 1.4f * t, length + 3.2f * t, t + 2.8f * t, 2.0f * t);
        g.setColour (detail::withAlphaFraction (colour, 0.4f * level));
        g.fillRoundedRectangle (x0 - 0.6f * t, y - t, length + 1.2f * t, 2.0f * t, t);
        g.setColour (detail::withAlphaFraction (colour.interpolatedWith (juce::Colours::white, 0.6f), level));
        g.fillRoundedRectangle (x0, y - 0.5f * t, length, t, 0.5f * t);
    }

    if (hovered || pressed)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0xf2));
        g.setFont (Theme::monoFont ((float) getHeight() * 0.42f, 0.08f));
        g.drawText (label + "  " + parameter->getCurrentValueAsText(),
                    juce::Rectangle<float> (x0, 0.0f, w, y - 2.4f * t), juce::Justification::centredBottom, false);
    }
}

std::unique_ptr<juce::AccessibilityHandler> LightBarSlider::createAccessibilityHandler()
{
    return std::make_unique<LightBarAccessibility> (*this);
}

} // namespace qtx::ui
