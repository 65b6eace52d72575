#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qtx::ui::detail
{
/** The pixel size of a component's picture on a device of the given scale (at least 1 x 1). */
juce::Point<int> devicePixelSize (const juce::Component& component, float scale);

/** An opaque picture of the component at the device's pixel size; `draw` paints in component units. */
juce::Image renderAtDeviceSize (const juce::Component& component, float scale,
                                const std::function<void (juce::Graphics&)>& draw);

/** Draws such a picture over the component as a whole-pixel copy: the software renderer
    resamples anything else pixel by pixel, at about a hundred times the cost. */
void drawOneToOne (juce::Graphics& g, const juce::Image& picture, const juce::Component& component);
} // namespace qtx::ui::detail
