#include "ui/widgets/GlowImageCache.h"

namespace qtx::ui::detail
{
void GlowImageCache::draw (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float opacity,
                           const std::function<void (juce::Graphics&)>& render)
{
    if (opacity <= 0.0f || area.isEmpty())
        return;

    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pixels = (area * scale).getSmallestIntegerContainer();

    if (! image.isValid() || area != cachedArea || colour != cachedColour || scale != cachedScale)
    {
        image = juce::Image (juce::Image::ARGB, juce::jmax (1, pixels.getWidth()), juce::jmax (1, pixels.getHeight()), true);
        juce::Graphics ig (image);
        ig.addTransform (juce::AffineTransform::scale (scale).translated ((float) -pixels.getX(), (float) -pixels.getY()));
        render (ig);
        cachedArea = area;
        cachedColour = colour;
        cachedScale = scale;
    }

    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::scale (1.0f / scale));
    g.setOpacity (juce::jmin (opacity, 1.0f));
    g.drawImageAt (image, pixels.getX(), pixels.getY());
}
} // namespace qtx::ui::detail
