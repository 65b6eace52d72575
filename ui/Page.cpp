/*
 * Paints a section page as a cached background at device resolution (fill, rescaled picture, then
 * the subclass's baked art), copied 1:1, with the subclass's live content drawn over it on every
 * paint. It also maps design-frame coordinates to component pixels so subclasses can place their
 * children. paint rebuilds the cache when it is missing or when its size or scale no longer match,
 * and resized drops it. Theme's accent colours are shared static state, so they are refreshed from
 * the processor before anything is drawn.
 */
#include "ui/Page.h"

#include "ui/DevicePicture.h"
#include "ui/Theme.h"
#include "ui/widgets/DialKnob.h"

namespace qtx::ui
{
Page::Page (QuentarixProcessor& owner, const DesignFrame& designFrame, const void* imageData, int imageSize)
    : processor (owner), frame (designFrame), pictureData (imageData), pictureSize (imageSize)
{
    setOpaque (true);
}

Page::~Page() = default;

void Page::paint (juce::Graphics& g)
{
    Theme::accent = processor.accentColour;
    Theme::accentLight = processor.accentLightColour;

    // Clamped to at least 1, so the cache is never rendered coarser than one pixel per logical
    // pixel.
    const float scale = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    const auto size = detail::devicePixelSize (*this, scale);
    // An image's bounds start at the origin, so its bottom-right corner is its pixel size and can
    // be compared directly with `size`.
    if (! cachedBackground.isValid() || cachedBackground.getBounds().getBottomRight() != size || cachedScale != scale)
    {
        cachedBackground = detail::renderAtDeviceSize (*this, scale, [this, size] (juce::Graphics& cg)
                                                       { paintCachedBackground (cg, size); });
        cachedScale = scale;
    }

    detail::drawOneToOne (g, cachedBackground, *this);
    paintPage (g);
}

void Page::paintCachedBackground (juce::Graphics& g, juce::Point<int> pixelSize)
{
    g.fillAll (Theme::background);

    // With null pictureData nothing is decoded; a failed decode also gives an invalid image. In
    // both cases only the fill and the art are drawn.
    if (const auto picture = pictureData != nullptr ? juce::ImageCache::getFromMemory (pictureData, pictureSize) : juce::Image();
        picture.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // Rescaled to the physical pixel size first, so drawing it into the device-size context is
        // close to 1:1 and not a resample during the draw.
        const auto scaled = Theme::rescaleImage (picture, pixelSize.x, pixelSize.y);
        g.drawImage (scaled, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    paintBackgroundArt (g);
}

void Page::resized()
{
    // Cleared before layoutPage runs, so the next paint re-renders the background at the new size
    // after the children are placed.
    cachedBackground = {};
    layoutPage();
}

void Page::repaintWithOverhangs (juce::Rectangle<int> area)
{
    repaint (area);
    // Only visible DialKnob children are checked. A dial whose bounds already meet the area is
    // repainted by JUCE itself, so this loop only adds the dials reached by their painted area
    // alone.
    for (auto* child : getChildren())
        if (auto* dial = dynamic_cast<DialKnob*> (child);
            dial != nullptr && dial->isVisible() && ! dial->getBounds().intersects (area) && dial->paintedArea().intersects (area))
            dial->repaint();
}

float Page::horizontalScale() const
{
    return (float) getWidth() / frame.width;
}

juce::Point<float> Page::toComponent (float x, float y) const
{
    // x scales by the width ratio and y by the height ratio, each on its own. For example, a frame
    // width of 1000 on a 500-pixel-wide page gives k = 0.5, so design x 100 with xOffset 0 lands
    // at 50.
    return { (x + frame.xOffset) * horizontalScale(), (y - frame.top) / frame.height * (float) getHeight() };
}

juce::Rectangle<float> Page::designRect (float x1, float y1, float x2, float y2) const
{
    return { toComponent (x1, y1), toComponent (x2, y2) };
}

juce::Rectangle<float> Page::designRectCentred (float cx, float cy, float w, float h) const
{
    const float k = horizontalScale();
    // Both sides use the horizontal factor, so the box keeps its design proportions even when the
    // component's aspect differs from the frame's. Only the centre goes through the vertical
    // mapping.
    return juce::Rectangle<float> (k * w, k * h).withCentre (toComponent (cx, cy));
}

void Page::placeSquare (juce::Component& child, float cx, float cy, float size) const
{
    const float side = horizontalScale() * size;
    const auto centre = toComponent (cx, cy);
    // The corner and the side are rounded separately, so any two squares of equal design size get
    // the same pixel side wherever they sit.
    child.setBounds (juce::roundToInt (centre.x - side / 2.0f), juce::roundToInt (centre.y - side / 2.0f),
                     juce::roundToInt (side), juce::roundToInt (side));
}

bool Page::isBypassed() const
{
    // Requires "bypass" in the parameter layout. A raw value of 0.5 or above counts as bypassed.
    return processor.apvts.getRawParameterValue ("bypass")->load() >= 0.5f;
}

void Page::drawValueReadout (juce::Graphics& g, juce::Slider& slider, juce::Point<float> centre, float height) const
{
    const auto text = slider.getTextFromValue (slider.getValue());
    const auto font = Theme::monoFont (0.62f * height, 0.04f);
    // Width is the text width plus 0.9 × height of padding. For example, height 20 and text 40 px
    // wide give a 58 px badge centred on `centre`.
    const float badgeWidth = font.getStringWidthFloat (text) + 0.9f * height;
    const juce::Rectangle<float> badge (centre.x - badgeWidth / 2.0f, centre.y - height / 2.0f, badgeWidth, height);

    g.setColour (juce::Colour (0xf00a0605));
    g.fillRect (badge);
    g.setColour (Theme::accent.withAlpha ((juce::uint8) 0xd9));
    g.drawRect (badge, 1.0f);
    g.setColour (Theme::accent);
    // A 2-pixel accent strip along the badge's left edge, drawn over the border.
    g.fillRect (badge.withWidth (2.0f));

    g.setColour (Theme::accentLight);
    g.setFont (font);
    g.drawText (text, badge, juce::Justification::centred, false);
}
} // namespace qtx::ui
