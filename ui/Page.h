#pragma once

#include "core/QuentarixProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qtx::ui
{
class SpectrumAnalyzer;

/** The base of the section pages: an opaque component showing its page picture over its whole
    area, with its controls placed in the picture's own coordinates (its design frame). A plain
    Page is a complete page without controls, showing only its picture.

    The picture is rescaled once per size and display scale into a cache of the physical pixel
    size, and every paint copies that cache 1:1 on whole device pixels: a picture scaled while
    painting costs about a hundred times as much. */
class Page : public juce::Component
{
public:
    /** Which part of the design space the component shows: design (x, y) lies at
        ((x + xOffset) / width, (y - top) / height) of the component's size. */
    struct DesignFrame
    {
        float top;
        float height;
        float xOffset;
        float width;
    };

    /** imageData may be null: the page then has no picture. */
    Page (QuentarixProcessor& processor, const DesignFrame& frame, const void* imageData, int imageSize);
    ~Page() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Per-tick update from the editor's timer. */
    virtual void refresh() {}
    /** Places the children; called on every resize. */
    virtual void layoutPage() {}
    /** Art baked into the cached background; whoever changes it drops cachedBackground and repaints. */
    virtual void paintBackgroundArt (juce::Graphics&) {}
    /** Live content, painted over the background on every paint. */
    virtual void paintPage (juce::Graphics&) {}

    juce::Point<float> toComponent (float x, float y) const;
    juce::Rectangle<float> designRect (float x1, float y1, float x2, float y2) const;
    /** A w x h design box centred on a design point; both sides scale with the width. */
    juce::Rectangle<float> designRectCentred (float cx, float cy, float w, float h) const;
    /** A square child of design side `size` centred on a design point, each coordinate rounded. */
    void placeSquare (juce::Component& child, float cx, float cy, float size) const;

    /** Repaints an area of the page and every dial whose shadow reaches into it: JUCE paints a
        child only where the repainted area meets the child's own bounds, which would leave the
        edge of the shadow out. */
    void repaintWithOverhangs (juce::Rectangle<int> area);

    /** The whole plug-in is bypassed. */
    bool isBypassed() const;

    /** The value badge the pages draw over a hovered or dragged dial. */
    void drawValueReadout (juce::Graphics& g, juce::Slider& slider, juce::Point<float> centre, float height) const;

    QuentarixProcessor& processor;
    const DesignFrame frame;
    SpectrumAnalyzer* analyzer = nullptr;
    juce::Image cachedBackground;
    float cachedScale = 0.0f;

private:
    /** The picture as stored in the binary. It is decoded only to build the cache: JUCE's image
        cache keeps it for the next few seconds of a resize and then lets it go, instead of each
        page holding about 11 MB for good. */
    const void* const pictureData;
    const int pictureSize;

    /** Design units to component pixels, horizontally. */
    float horizontalScale() const;
    void paintCachedBackground (juce::Graphics& g, juce::Point<int> pixelSize);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Page)
};
} // namespace qtx::ui
