#pragma once

#include "ui/GrainOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qtx::ui
{

/** Installed on the editor: keeps the window's picture below its film grain in an image of the
    display's pixel size, so that a new grain frame, which changes the whole window ten times a
    second, lays the grain over a copy of that picture instead of painting every panel again.
    The grain's flicker, children above the grain and the editor's paintOverChildren are painted
    live on every paint. The window owns it once installed. Message thread only. */
class BelowGrainCache : public juce::CachedComponentImage
{
public:
    BelowGrainCache (juce::Component& window, GrainOverlay& grain);

    /** Runs `moveGrain`; the repaints it asks for leave the picture below the grain as drawn. */
    void keepPictureWhile (const std::function<void()>& moveGrain);

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    /** Paints what went stale of the window's own paint and its children below the grain. */
    void updatePicture (float pixelScale);
    /** One child, clipped as JUCE clips it: to its bounds, less the opaque siblings above it. */
    void paintChild (juce::Graphics& g, int index) const;
    int grainIndex() const;
    /** Draws the picture with the grain laid over it where g paints; false when the grain is not
        shown over the whole window. */
    bool paintPictureWithGrain (juce::Graphics& g, float pixelScale);

    juce::Component& window;
    GrainOverlay& grain;
    juce::Image picture;
    juce::Image withGrain;
    juce::RectangleList<int> validArea;
    bool grainOnly = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BelowGrainCache)
};

} // namespace qtx::ui
