/*
 * Renders a glow once into a device-pixel image and redraws that image at any opacity. draw
 * renders anew only when the image was dropped or the area, colour or display scale differs from
 * the last render. drawRadial and drawElliptical both go through draw, rendering the glow at full
 * strength.
 */
#include "ui/widgets/GlowImageCache.h"

#include "ui/Theme.h"

namespace qtx::ui::detail
{
void GlowImageCache::draw (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float opacity,
                           const std::function<void (juce::Graphics&)>& render)
{
    // Nothing is drawn and the cache is kept.
    if (opacity <= 0.0f || area.isEmpty())
        return;

    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Example: area (10.5, 4, 20, 20) at scale 2 gives the device box (21, 8, 40, 40).
    const auto pixels = (area * scale).getSmallestIntegerContainer();

    if (! image.isValid() || area != cachedArea || colour != cachedColour || scale != cachedScale)
    {
        // The image is at least 1×1.
        image = juce::Image (juce::Image::ARGB, juce::jmax (1, pixels.getWidth()), juce::jmax (1, pixels.getHeight()), true);
        juce::Graphics ig (image);
        // Scales component units to device pixels, then shifts the box's top-left to (0, 0).
        ig.addTransform (juce::AffineTransform::scale (scale).translated ((float) -pixels.getX(), (float) -pixels.getY()));
        render (ig);
        cachedArea = area;
        cachedColour = colour;
        cachedScale = scale;
    }

    juce::Graphics::ScopedSaveState state (g);
    // Undoing the scale puts drawImageAt on whole device pixels at the box's origin. Opacity above
    // 1 is capped.
    g.addTransform (juce::AffineTransform::scale (1.0f / scale));
    g.setOpacity (juce::jmin (opacity, 1.0f));
    g.drawImageAt (image, pixels.getX(), pixels.getY());
}

void GlowImageCache::drawRadial (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour,
                                 float alpha)
{
    drawElliptical (g, centre, radius, radius, colour, alpha);
}

void GlowImageCache::drawElliptical (juce::Graphics& g, juce::Point<float> centre, float radiusX, float radiusY,
                                     juce::Colour colour, float alpha)
{
    // The glow's alphas all scale with `alpha`, so the full-strength image drawn at that opacity is the same glow.
    const juce::Rectangle<float> area (centre.x - radiusX, centre.y - radiusY, 2.0f * radiusX, 2.0f * radiusY);
    // Rendered at full strength, so draw applies `alpha` only as the opacity, and one image serves
    // every alpha.
    draw (g, area, colour, alpha,
          [&] (juce::Graphics& ig) { drawEllipticalGlow (ig, centre, radiusX, radiusY, colour, 1.0f); });
}
} // namespace qtx::ui::detail
