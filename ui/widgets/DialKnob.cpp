/*
 * Draws and drives the rotary dial. Paint turns the value into a pointer step. updateTurned
 * renders the scaled dial picture, rotated to that step over its shadow, into a device-pixel image
 * with a margin, plus a rotated glow mask. updateLit copies that image, tints the mask in and lays
 * the veil. Paint then copies the lit image 1:1 and adds the hover ring. Each stage is skipped
 * while its key is unchanged, and setStyle clears both stages. The mouse overrides keep the hover
 * and press flags for onActiveChange, and setupDial binds the dial to a parameter and repaints the
 * parent on any change.
 */
#include "ui/widgets/DialKnob.h"

#include "ui/Theme.h"
#include "ui/widgets/ControlSupport.h"

#include <BinaryData.h>

#include <cmath>

namespace qtx::ui
{
namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;
    constexpr float travel = 1.5f * pi; // 270 degrees from minimum to maximum

    juce::Image decode (const char* data, int size)
    {
        return juce::ImageCache::getFromMemory (data, size);
    }

    // Room around the dial's centre for the shadow, which sits 0.05 s low and reaches 0.58 s out.
    int imageMargin (int pixels)
    {
        // Example: pixels 100 gives ceil(63) + 1 = 64, so updateTurned builds a 129-pixel square
        // around the centre.
        return (int) std::ceil (0.63f * (float) pixels) + 1;
    }

    void fillShadow (juce::Graphics& g, juce::Point<float> centre, float size)
    {
        // A radial gradient fades from the shadow colour at the shifted centre to transparent at
        // `radius`, then fills the ellipse of that radius.
        const auto shadowCentre = centre.translated (0.0f, 0.05f * size);
        const float radius = 0.58f * size;
        g.setGradientFill ({ juce::Colour (0x99000000), shadowCentre, juce::Colours::transparentBlack,
                             shadowCentre.translated (radius, 0.0f), true });
        g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (shadowCentre));
    }
} // namespace

DialKnob::DialKnob (int style)
    : dial (dialImage (style)), glow (glowImage (style))
{
    setSliderStyle (RotaryHorizontalVerticalDrag);
    setTextBoxStyle (NoTextBox, true, 0, 0);
    // The span is 1.5 π, the same travel that paint uses for the drawn pointer.
    setRotaryParameters (1.25f * pi, 2.75f * pi, true);
    setMouseDragSensitivity (240);
    setVelocityModeParameters (0.6, 1, 0.0, true, juce::ModifierKeys::shiftModifier);
    setScrollWheelEnabled (true);
    // The shadow and the hover ring reach past the bounds, so painting there must not be clipped.
    setPaintingIsUnclipped (true);
}

DialKnob::~DialKnob() = default;

juce::Image DialKnob::dialImage (int style)
{
    // Each case holds its own static image, so each style decodes its picture only on the first
    // call. Any unlisted number, negative ones included, shares the default picture.
    switch (style)
    {
        case 0: { static const auto picture = decode (BinaryData::dial_amp_png, BinaryData::dial_amp_pngSize); return picture; }
        case 1: { static const auto picture = decode (BinaryData::dial_ghost_png, BinaryData::dial_ghost_pngSize); return picture; }
        case 2: { static const auto picture = decode (BinaryData::dial_city_png, BinaryData::dial_city_pngSize); return picture; }
        default: { static const auto picture = decode (BinaryData::dial_post_png, BinaryData::dial_post_pngSize); return picture; }
    }
}

juce::Image DialKnob::glowImage (int style)
{
    // Unlike dialImage there is no static here: each call goes to Theme::loadMask. Style 2 and any
    // other unlisted number get an invalid image, which paint treats as no glow.
    switch (style)
    {
        case 0: return Theme::loadMask (BinaryData::dial_amp_glow_png, BinaryData::dial_amp_glow_pngSize);
        case 1: return Theme::loadMask (BinaryData::dial_ghost_glow_png, BinaryData::dial_ghost_glow_pngSize);
        case 3: return Theme::loadMask (BinaryData::dial_post_glow_png, BinaryData::dial_post_glow_pngSize);
        default: return {};
    }
}

void DialKnob::setStyle (int style)
{
    dial = dialImage (style);
    glow = glowImage (style);
    // The caches must be cleared as well as the pictures. Otherwise updateTurned would find its
    // key (pixels, step, centre) unchanged and keep drawing the old style.
    dialScaled = {};
    glowScaled = {};
    turned = {};
    lit = {};
    repaint();
}

juce::Rectangle<int> DialKnob::paintedArea() const
{
    // The shadow reaches 0.63 of the size from the centre, 0.13 past the edge.
    return getBounds().expanded ((int) std::ceil (0.13f * (float) std::min (getWidth(), getHeight())) + 2);
}

void DialKnob::setGlowLevel (float level)
{
    // Each new level is compared with the stored one, so steps of 0.002 are dropped one by one
    // until the drift from the stored level passes 0.003.
    if (std::abs (level - glowLevel) <= 0.003f)
        return;
    glowLevel = level;
    repaint();
}

void DialKnob::reportActive (bool active)
{
    if (onActiveChange)
        onActiveChange (*this, active);
}

void DialKnob::mouseEnter (const juce::MouseEvent& e)
{
    hovered = true;
    reportActive (true);
    repaint();
    Slider::mouseEnter (e);
}

void DialKnob::mouseExit (const juce::MouseEvent& e)
{
    hovered = false;
    // While a drag continues outside, the dial stays active because `pressed` is still set.
    reportActive (pressed);
    repaint();
    Slider::mouseExit (e);
}

void DialKnob::mouseDown (const juce::MouseEvent& e)
{
    pressed = true;
    reportActive (true);
    Slider::mouseDown (e);
    repaint();
}

void DialKnob::mouseUp (const juce::MouseEvent& e)
{
    pressed = false;
    Slider::mouseUp (e);
    // Reported after the slider has finished the drag, as hovered only: releasing outside ends the
    // active state.
    reportActive (hovered);
    repaint();
}

bool DialKnob::keyPressed (const juce::KeyPress& key)
{
    // JUCE's slider moves by the parameter's interval (a thousandth of a dial) and tells the host
    // nothing of a gesture; here each press is a visible turn inside a gesture of its own.
    const int steps = detail::keyStepOf (key);
    if (steps == 0)
        return false;
    // Works in proportions of the travel. Example: at 0.995, Page Up (10 steps) gives 1.095,
    // clamped to 1.0. At 1.0 already `to` equals `from`, so no gesture is sent, but the key still
    // counts as used.
    const double from = valueToProportionOfLength (getValue());
    const double to = juce::jlimit (0.0, 1.0, from + 0.01 * steps);
    if (to != from)
    {
        // The slider's drag start and end around the change let the attachment open and close a
        // parameter gesture.
        ScopedDragNotification gesture (*this);
        setValue (proportionOfLengthToValue (to), juce::sendNotificationSync);
    }
    return true;
}

bool DialKnob::hitTest (int x, int y)
{
    // The circle has a diameter of the smaller side and is centred in the bounds. Example: in
    // 100×60 the radius is 30, so (10, 30) lies 40 away and misses.
    const float radius = 0.5f * (float) std::min (getWidth(), getHeight());
    return std::hypot (0.5f * (float) getWidth() - (float) x, 0.5f * (float) getHeight() - (float) y) <= radius;
}

void DialKnob::updateScaledPictures (int pixels)
{
    if (! dial.isValid())
        return;

    // The target is at least 8 and never wider than the source picture. Example: pixels 300 with a
    // 256-wide picture gives 256, and pixels 5 gives 8. The transform in updateTurned scales
    // whatever remains.
    const int target = pixels >= 8 ? std::min (pixels, dial.getWidth()) : 8;
    if (! dialScaled.isValid() || dialScaled.getWidth() != target)
        dialScaled = Theme::rescaleImage (dial, target, target);

    // The glow is scaled to the dial's scaled size so that one transform places both.
    if (glow.isValid() && (! glowScaled.isValid() || glowScaled.getWidth() != dialScaled.getWidth()))
        glowScaled = Theme::rescaleImage (glow, dialScaled.getWidth(), dialScaled.getHeight());
}

bool DialKnob::updateTurned (int pixels, juce::Point<float> centre, int step, int steps)
{
    // The centre is part of the key because its fraction is drawn into the image. A dial moved by
    // whole device pixels keeps the same key.
    if (turned.body.isValid() && turned.pixels == pixels && turned.step == step && turned.centre == centre)
        return false;

    updateScaledPictures (pixels);
    const int side = 2 * imageMargin (pixels) + 1;
    const float size = (float) pixels;
    // A fresh transparent body and an invalid glow: the glow image exists only for styles with a
    // mask.
    turned = { juce::Image (juce::Image::ARGB, side, side, true), {}, pixels, step, centre };

    juce::Graphics g (turned.body);
    fillShadow (g, centre, size);
    // Without a picture only the shadow is drawn. Returning true still makes updateLit rebuild.
    if (! dialScaled.isValid())
        return true;

    // Step 0 gives -0.75 π, step `steps` gives +0.75 π, and the half-way step leaves the picture
    // unrotated.
    const float angle = -0.5f * travel + travel * (float) step / (float) steps;
    const float half = 0.5f * (float) dialScaled.getWidth();
    // Moves the picture's centre to the origin, rotates it, scales its width to `size` device
    // pixels and places it at `centre`. Example: 256 wide at pixels 100 scales by 0.390625.
    const auto transform = juce::AffineTransform::translation (-half, -half)
                               .rotated (angle)
                               .scaled (size / (float) dialScaled.getWidth())
                               .translated (centre);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (dialScaled, transform);

    if (glowScaled.isValid())
    {
        turned.glow = juce::Image (juce::Image::SingleChannel, side, side, true);
        juce::Graphics glowGraphics (turned.glow);
        glowGraphics.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // With the last argument true, the mask's alpha is filled with the current brush, so only
        // coverage lands in the single-channel image.
        glowGraphics.drawImageTransformed (glowScaled, transform, true);
    }
    return true;
}

void DialKnob::updateLit (bool turnedChanged)
{
    // Example: level 0 gives a glow alpha of 0.35 and a veil of 0.55; level 0.5 gives 0.675 and
    // 0.275. From 0.999 up there is no veil.
    const float level = juce::jlimit (0.0f, 1.0f, glowLevel);
    const auto glowColour = detail::withAlphaFraction (Theme::accent.interpolatedWith (Theme::accentLight, 0.35f),
                                                       0.35f + 0.65f * level);
    const auto veilColour = glowLevel < 0.999f
                                ? detail::withAlphaFraction (juce::Colour (0xff050302), (1.0f - level) * 0.55f)
                                : juce::Colours::transparentBlack;
    if (! turnedChanged && lit.image.isValid() && lit.glowColour == glowColour && lit.veilColour == veilColour)
        return;

    // The lit image is a copy, so the body survives for later rebuilds where only the colours
    // change.
    lit = { turned.body.createCopy(), glowColour, veilColour };
    if (turned.glow.isValid())
        Theme::addTintedMask (lit.image, turned.glow, glowColour);

    if (! veilColour.isTransparent())
    {
        juce::Graphics g (lit.image);
        g.setColour (veilColour);
        // The veil covers 0.98 of the dial's diameter, leaving the shadow outside it undimmed.
        const float diameter = 0.98f * (float) turned.pixels;
        g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (turned.centre));
    }
}

void DialKnob::paint (juce::Graphics& g)
{
    const float s = (float) std::min (getWidth(), getHeight());
    if (s <= 0.0f)
        return;

    const auto centre = getLocalBounds().toFloat().getCentre();
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Below scale 1 the images stay at logical size, and the draw below scales them down.
    const float k = std::max (scale, 1.0f);
    const int pixels = juce::roundToInt (s * k);

    // One step per device pixel of pointer travel at the rim: finer steps would not show.
    const int steps = std::max (8, juce::roundToInt (0.5f * travel * (float) pixels));
    const int step = juce::roundToInt (juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue())) * steps);

    // The images sit on whole device pixels, so they are copied straight; the centre's fraction
    // is drawn into them instead.
    const auto deviceCentre = centre * k;
    const int margin = imageMargin (pixels);
    // Example: device centre (100.5, 80.5) with margin 64 gives origin (36, 16), and (64.5, 64.5)
    // becomes the centre inside the images.
    const juce::Point<int> origin ((int) std::floor (deviceCentre.x) - margin, (int) std::floor (deviceCentre.y) - margin);
    updateLit (updateTurned (pixels, deviceCentre - origin.toFloat(), step, steps));

    {
        juce::Graphics::ScopedSaveState state (g);
        // At scale 1 or more the image maps 1:1 onto device pixels, so low quality loses nothing.
        // Below 1 it is shrunk, and high quality keeps it smooth.
        g.setImageResamplingQuality (scale >= 1.0f ? juce::Graphics::lowResamplingQuality
                                                   : juce::Graphics::highResamplingQuality);
        g.setOpacity (1.0f);
        // Places the image at its device-pixel origin, then maps device pixels back to component
        // units.
        g.drawImageTransformed (lit.image, juce::AffineTransform::translation (origin.toFloat()).scaled (1.0f / k));
    }

    if (hovered || pressed)
    {
        // The ring has 0.6 alpha while pressed and 0.32 while hovered. It is 1.02 of the size
        // across, with a stroke of 2.5 % of the size and at least 1 pixel.
        g.setColour (detail::withAlphaFraction (Theme::accent, pressed ? 0.6f : 0.32f));
        g.drawEllipse (juce::Rectangle<float> (1.02f * s, 1.02f * s).withCentre (centre), std::max (0.025f * s, 1.0f));
    }
}

namespace detail
{
    void setupDial (DialKnob& dial, juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                    const juce::String& label,
                    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>& attachment,
                    juce::Component& parent)
    {
        dial.label = label;
        dial.setTitle (label);
        parent.addAndMakeVisible (dial);

        // The old attachment must stop listening first: the new one's initial update moves the
        // dial, and the old one would pass that value on to its own parameter.
        attachment.reset();
        if (auto* parameter = state.getParameter (parameterID))
        {
            attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, dial);
            // getDefaultValue is normalised; converting it gives the value in the slider's range
            // that the attachment set.
            dial.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
        }
        else
        {
            // An unbound dial gets no double-click reset.
            dial.setDoubleClickReturnValue (false, 0.0);
        }

        // The SafePointer turns a callback that arrives after the parent is deleted into nothing.
        const auto repaintParent = [safeParent = juce::Component::SafePointer<juce::Component> (&parent)]
        {
            if (safeParent != nullptr)
                safeParent->repaint();
        };
        dial.onActiveChange = [repaintParent] (DialKnob&, bool) { repaintParent(); };
        // A repaint of the whole parent also covers what the dial paints past its own bounds.
        dial.onValueChange = repaintParent;
    }
} // namespace detail

} // namespace qtx::ui
