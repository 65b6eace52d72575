#include "ui/Page.h"

#include "ui/Theme.h"

namespace qtx::ui
{
namespace
{
juce::Image loadPicture (const void* imageData, int imageSize)
{
    return imageData != nullptr ? juce::ImageCache::getFromMemory (imageData, imageSize) : juce::Image();
}
} // namespace

Page::Page (QuentarixProcessor& owner, const DesignFrame& designFrame, const void* imageData, int imageSize)
    : processor (owner), frame (designFrame), background (loadPicture (imageData, imageSize))
{
    setOpaque (true);
}

Page::~Page() = default;

void Page::paint (juce::Graphics& g)
{
    Theme::accent = processor.accentColour;
    Theme::accentLight = processor.accentLightColour;

    const float scale = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    const int w = std::max (1, juce::roundToInt ((float) getWidth() * scale));
    const int h = std::max (1, juce::roundToInt ((float) getHeight() * scale));

    if (! cachedBackground.isValid() || cachedBackground.getWidth() != w || cachedBackground.getHeight() != h
        || cachedScale != scale)
        rebuildCache (w, h, scale);

    {
        // The cache has the device's pixel size, so this is a whole-pixel copy, never a resample.
        juce::Graphics::ScopedSaveState state (g);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (cachedBackground,
                                juce::AffineTransform::scale ((float) std::max (1, getWidth()) / (float) w,
                                                              (float) std::max (1, getHeight()) / (float) h));
    }

    paintPage (g);
}

void Page::rebuildCache (int pixelWidth, int pixelHeight, float scale)
{
    cachedBackground = juce::Image (juce::Image::RGB, pixelWidth, pixelHeight, true);
    cachedScale = scale;

    juce::Graphics cg (cachedBackground);
    cg.addTransform (juce::AffineTransform::scale ((float) pixelWidth / (float) std::max (1, getWidth()),
                                                   (float) pixelHeight / (float) std::max (1, getHeight())));
    cg.fillAll (Theme::background);

    if (background.isValid())
    {
        cg.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        const auto scaled = Theme::rescaleImage (background, pixelWidth, pixelHeight);
        cg.drawImage (scaled, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    paintBackgroundArt (cg);
}

void Page::resized()
{
    cachedBackground = {};
    layoutPage();
}

float Page::horizontalScale() const
{
    return (float) getWidth() / frame.width;
}

juce::Point<float> Page::toComponent (float x, float y) const
{
    return { (x + frame.xOffset) * horizontalScale(), (y - frame.top) / frame.height * (float) getHeight() };
}

juce::Rectangle<float> Page::designRect (float x1, float y1, float x2, float y2) const
{
    return { toComponent (x1, y1), toComponent (x2, y2) };
}

juce::Rectangle<float> Page::designRectCentred (float cx, float cy, float w, float h) const
{
    const float k = horizontalScale();
    return juce::Rectangle<float> (k * w, k * h).withCentre (toComponent (cx, cy));
}

void Page::placeSquare (juce::Component& child, float cx, float cy, float size) const
{
    const float side = horizontalScale() * size;
    const auto centre = toComponent (cx, cy);
    child.setBounds (juce::roundToInt (centre.x - side / 2.0f), juce::roundToInt (centre.y - side / 2.0f),
                     juce::roundToInt (side), juce::roundToInt (side));
}

bool Page::isBypassed() const
{
    return processor.apvts.getRawParameterValue ("bypass")->load() >= 0.5f;
}

void Page::drawValueReadout (juce::Graphics& g, juce::Slider& slider, juce::Point<float> centre, float height) const
{
    const auto text = slider.getTextFromValue (slider.getValue());
    const auto font = Theme::monoFont (0.62f * height, 0.04f);
    const float badgeWidth = font.getStringWidthFloat (text) + 0.9f * height;
    const juce::Rectangle<float> badge (centre.x - badgeWidth / 2.0f, centre.y - height / 2.0f, badgeWidth, height);

    g.setColour (juce::Colour (0xf00a0605));
    g.fillRect (badge);
    g.setColour (Theme::accent.withAlpha ((juce::uint8) 0xd9));
    g.drawRect (badge, 1.0f);
    g.setColour (Theme::accent);
    g.fillRect (badge.withWidth (2.0f));

    g.setColour (Theme::accentLight);
    g.setFont (font);
    g.drawText (text, badge, juce::Justification::centred, false);
}
} // namespace qtx::ui
