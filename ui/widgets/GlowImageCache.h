#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qtx::ui::detail
{
/** A soft glow kept as an image: rendered at full strength once per colour, area and display
    scale, then drawn 1:1 on whole device pixels at any opacity. A gradient filled on every
    paint costs several times as much. */
class GlowImageCache
{
public:
    /** Draws what `render` paints (in component coordinates, inside `area`, at full strength)
        at the given opacity. `colour` is part of the key: pass the colour `render` uses. */
    void draw (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float opacity,
               const std::function<void (juce::Graphics&)>& render);

    /** drawRadialGlow, kept as an image. */
    void drawRadial (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float alpha);

    /** drawEllipticalGlow, kept as an image. */
    void drawElliptical (juce::Graphics& g, juce::Point<float> centre, float radiusX, float radiusY,
                         juce::Colour colour, float alpha);

    /** Drops the image, for owners whose picture depends on more than the key: the next draw renders anew. */
    void forget() { image = {}; }

private:
    juce::Image image;
    juce::Rectangle<float> cachedArea;
    juce::Colour cachedColour;
    float cachedScale = 0.0f;
};
} // namespace qtx::ui::detail
