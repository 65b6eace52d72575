/*
 * Renders a component into an offscreen picture sized in device pixels and copies it back one to
 * one. devicePixelSize rounds the component's size times the scale, renderAtDeviceSize paints into
 * an image of exactly that size, and drawOneToOne maps such a picture back onto the component's
 * bounds.
 */
#include "ui/DevicePicture.h"

namespace qtx::ui::detail
{
juce::Point<int> devicePixelSize (const juce::Component& component, float scale)
{
    // Each side is rounded on its own and kept at least 1: a 300 x 101 component at scale 1.5
    // gives 450 x 152, and a zero-width one still gives width 1.
    return { std::max (1, juce::roundToInt ((float) component.getWidth() * scale)),
             std::max (1, juce::roundToInt ((float) component.getHeight() * scale)) };
}

juce::Image renderAtDeviceSize (const juce::Component& component, float scale,
                                const std::function<void (juce::Graphics&)>& draw)
{
    const auto size = devicePixelSize (component, scale);
    juce::Image image (juce::Image::RGB, size.x, size.y, true);
    juce::Graphics g (image);
    // The factors are the rounded pixel size over the real size, so `draw` fills the whole image;
    // the std::max matches devicePixelSize's minimum of 1, so an empty component never divides by
    // zero.
    g.addTransform (juce::AffineTransform::scale ((float) size.x / (float) std::max (1, component.getWidth()),
                                                  (float) size.y / (float) std::max (1, component.getHeight())));
    draw (g);
    return image;
}

void drawOneToOne (juce::Graphics& g, const juce::Image& picture, const juce::Component& component)
{
    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // The scale is the component size over the picture size, the inverse of renderAtDeviceSize's
    // transform, so each picture pixel lands on one device pixel.
    g.drawImageTransformed (picture,
                            juce::AffineTransform::scale ((float) std::max (1, component.getWidth()) / (float) picture.getWidth(),
                                                          (float) std::max (1, component.getHeight()) / (float) picture.getHeight()));
}
} // namespace qtx::ui::detail
