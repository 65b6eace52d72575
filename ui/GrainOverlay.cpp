#include "ui/GrainOverlay.h"

#include "ui/Theme.h"

namespace qtx::ui
{
namespace
{
    constexpr int designWidth = 1600;
    constexpr int tileSize = 256;
    constexpr float grainOpacity = 0.09f;
} // namespace

GrainOverlay::GrainOverlay()
{
    setInterceptsMouseClicks (false, false);
}

void GrainOverlay::advanceFrame()
{
    frame = (frame + 1) % 6;
    offsetY = rng.nextInt (tileSize);
    offsetX = rng.nextInt (tileSize);
    repaint();
}

void GrainOverlay::flicker()
{
    if (flickerPos < 0)
    {
        if (--idleTicks < 1)
        {
            flickerLength = 10 + rng.nextInt (16);
            flickerPos = 0;
            flickerLevel = rng.nextFloat() * 0.3f;
        }
        return;
    }

    flickerLevel += 1.0f / (float) std::max (flickerLength, 1);
    if (++flickerPos > flickerLength)
    {
        flickerPos = -1;
        idleTicks = 120 + rng.nextInt (300);
    }
    repaint();
}

float GrainOverlay::flickerEnvelope (int position, int length)
{
    if (length <= 0)
        return 0.0f;
    const float p = (float) position / (float) length;
    return juce::jlimit (0.0f, 1.0f, std::min ((1.0f - p) * 4.0f, 5.0f * p));
}

void GrainOverlay::paint (juce::Graphics& g)
{
    const float s = std::max (1.0f, (float) getWidth() / (float) designWidth);
    paintGrain (g, s);
    if (flickerPos >= 0 && flickerLength > 0)
        paintFlicker (g, s);
}

void GrainOverlay::paintGrain (juce::Graphics& g, float s)
{
    const float k = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int pixels = std::max (1, juce::roundToInt ((float) juce::roundToInt ((float) tileSize * s) * k));
    const auto& texture = scaledTexture (pixels);
    if (! texture.isValid())
        return;

    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::scale (1.0f / k));
    const auto clip = g.getClipBounds();
    const int right = juce::roundToInt ((float) getWidth() * k);
    const int bottom = juce::roundToInt ((float) getHeight() * k);
    for (int y = -juce::roundToInt ((float) offsetY * k); y < bottom; y += pixels)
        for (int x = -juce::roundToInt ((float) offsetX * k); x < right; x += pixels)
            if (clip.intersects (juce::Rectangle<int> (x, y, pixels, pixels)))
                g.drawImageAt (texture, x, y);
}

const juce::Image& GrainOverlay::scaledTexture (int pixels)
{
    if (pixels != scaledPixels)
    {
        scaledTextures = {};
        scaledPixels = pixels;
    }

    auto& scaled = scaledTextures[(size_t) frame];
    if (! scaled.isValid())
    {
        // Painting's own resampling, so the grain looks as if drawn scaled; a copy, because
        // an unscaled texture comes back shared with the theme.
        const auto texture = Theme::grainFrame (frame);
        if (texture.isValid())
        {
            scaled = texture.rescaled (pixels, pixels, juce::Graphics::mediumResamplingQuality).createCopy();
            scaled.multiplyAllAlphas (grainOpacity);
        }
    }
    return scaled;
}

void GrainOverlay::paintFlicker (juce::Graphics& g, float s)
{
    const float e = flickerEnvelope (flickerPos, flickerLength);
    const auto w = (float) getWidth();

    paintScanLines (g, s, e);

    const float y0 = ((float) getHeight() + 160.0f) * flickerLevel - 80.0f;
    const auto white = juce::Colours::white;
    juce::ColourGradient band (white.withAlpha (0.0f), 0.0f, y0 - 60.0f * s, white.withAlpha (0.0f), 0.0f, y0 + 60.0f * s,
                               false);
    band.addColour (0.5, white.withAlpha (0.035f * e));
    g.setGradientFill (band);
    g.fillRect (0.0f, y0 - 60.0f * s, w, 120.0f * s);

    g.setColour (white.withAlpha (0.05f * e));
    g.fillRect (0.0f, y0 + 18.0f * s, w, s);
}

void GrainOverlay::paintScanLines (juce::Graphics& g, float s, float e)
{
    // Filled on whole device pixels: a scaled rectangle takes the renderer's path for shapes,
    // several times slower over a third of the window.
    const float k = g.getInternalContext().getPhysicalPixelScaleFactor();
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::scale (1.0f / k));
    g.setColour (juce::Colours::black.withAlpha (0.07f * e));

    // The lines shift by half a step on alternate ticks.
    const int step = std::max (2, juce::roundToInt (3.0f * s));
    const int half = step / 2;
    const int lineHeight = std::max (1, half);
    const int right = juce::roundToInt ((float) getWidth() * k);
    const auto device = [k] (int y) { return juce::roundToInt ((float) y * k); };
    for (int y = (flickerPos % 2 != 0) ? half : 0; y < getHeight(); y += step)
        g.fillRect (0, device (y), right, device (y + lineHeight) - device (y));
}

} // namespace qtx::ui
