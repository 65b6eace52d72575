/*
 * Animates the film grain and an occasional flicker over the editor. advanceFrame steps through
 * six grain frames taken from Theme::grainFrame and places the tiles at a random offset. flicker
 * advances a schedule of idle stretches and flicker runs. The grain is laid as tiles on the
 * device-pixel grid from scaledTexture, which keeps each frame's texture already scaled and faded.
 * blendGrainInto produces the same pixels directly in an RGB picture from blendTile's split
 * planes. Both caches are dropped whenever the tile's device size changes.
 */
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
    // The overlay never takes clicks, for itself or for any child.
    setInterceptsMouseClicks (false, false);
}

void GrainOverlay::advanceFrame()
{
    // Frames cycle 0 to 5, matching the six cached textures and blend tiles.
    frame = (frame + 1) % 6;
    offsetY = rng.nextInt (tileSize);
    offsetX = rng.nextInt (tileSize);
    repaint();
}

void GrainOverlay::flicker()
{
    // While idle, each call counts idleTicks down. When the count reaches zero, a run starts with
    // a length of 10 to 25 ticks and a starting level between 0 and 0.3; the first tick of the run
    // does not repaint.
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

    // The level grows by 1/length each tick, so the band sweeps downward. With a length of 20
    // starting at 0.1, the level reaches 1.1 by the run's end.
    flickerLevel += 1.0f / (float) std::max (flickerLength, 1);
    // Painting therefore sees positions 0 through the length. After the run, the overlay waits 120
    // to 419 ticks before the next one.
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
    // The curve rises over the first fifth and falls over the last quarter. For a length of 20:
    // position 2 gives 0.5, position 10 is clamped to 1, and position 18 gives 0.4. A length of
    // zero gives 0.
    return juce::jlimit (0.0f, 1.0f, std::min ((1.0f - p) * 4.0f, 5.0f * p));
}

void GrainOverlay::paint (juce::Graphics& g)
{
    paintGrain (g);
    paintFlicker (g);
}

void GrainOverlay::paintFlicker (juce::Graphics& g)
{
    if (flickerPos >= 0 && flickerLength > 0)
        paintFlicker (g, std::max (1.0f, (float) getWidth() / (float) designWidth));
}

GrainOverlay::TileGrid GrainOverlay::tileGrid (float k) const
{
    const float s = std::max (1.0f, (float) getWidth() / (float) designWidth);
    // A tile is 256 design pixels, grown with the width (never shrunk) and then scaled to device
    // pixels, each step rounded. At a width of 2400 and k = 2, that is 384 and then 768 pixels; an
    // X offset of 100 puts x0 at -200.
    return { std::max (1, juce::roundToInt ((float) juce::roundToInt ((float) tileSize * s) * k)),
             -juce::roundToInt ((float) offsetX * k), -juce::roundToInt ((float) offsetY * k),
             juce::roundToInt ((float) getWidth() * k), juce::roundToInt ((float) getHeight() * k) };
}

void GrainOverlay::paintGrain (juce::Graphics& g)
{
    // This is the number of device pixels per component unit for this context.
    const float k = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto grid = tileGrid (k);
    const auto& texture = scaledTexture (grid.pixels);
    if (! texture.isValid())
        return;

    juce::Graphics::ScopedSaveState state (g);
    // Undoing that scale makes drawImageAt place the texture on whole device pixels with no
    // resampling.
    g.addTransform (juce::AffineTransform::scale (1.0f / k));
    const auto clip = g.getClipBounds();
    // Tiles that miss the clip are skipped, so a small repaint draws only the tiles it touches.
    for (int y = grid.y0; y < grid.bottom; y += grid.pixels)
        for (int x = grid.x0; x < grid.right; x += grid.pixels)
            if (clip.intersects (juce::Rectangle<int> (x, y, grid.pixels, grid.pixels)))
                g.drawImageAt (texture, x, y);
}

void GrainOverlay::blendGrainInto (const juce::Image& below, juce::Image& picture, juce::Rectangle<int> area, float k)
{
    jassert (picture.getFormat() == juce::Image::RGB && below.getFormat() == juce::Image::RGB);
    jassert (below.getBounds() == picture.getBounds());
    const auto grid = tileGrid (k);
    const auto& tile = blendTile (grid.pixels);
    // The area is clipped to the picture and to the part the grid covers, so every pixel row below
    // has a tile row.
    area = area.getIntersection (picture.getBounds()).getIntersection ({ 0, 0, grid.right, grid.bottom });
    if (! tile.colour.isValid() || area.isEmpty())
        return;

    const juce::Image::BitmapData source (below, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    const juce::Image::BitmapData target (picture, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                          juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData colour (tile.colour, juce::Image::BitmapData::readOnly);
    jassert (target.pixelStride == 3 && colour.pixelStride == 3);
    // This is a modulo that stays non-negative for pixels left of or above the grid's origin: with
    // 768-pixel tiles, -5 maps to 763.
    const auto wrap = [&grid] (int v) { return ((v % grid.pixels) + grid.pixels) % grid.pixels; };

    // Per colour byte, as the renderer blends a pre-multiplied pixel: tile + picture x (256 - alpha) / 256.
    for (int row = 0; row < area.getHeight(); ++row)
    {
        const int ty = wrap (area.getY() + row - grid.y0);
        const auto* in = source.getLinePointer (row);
        auto* out = target.getLinePointer (row);
        const auto* tileColour = colour.getLinePointer (ty);
        // The keep plane has one 16-bit value per colour byte, laid out in the same row order as
        // the tile picture.
        const auto* tileKeep = tile.keep.data() + (size_t) ty * (size_t) grid.pixels * 3;
        for (int x = area.getX(); x < area.getRight();)
        {
            const int tx = wrap (x - grid.x0);
            // Each pass covers the bytes up to the tile's right edge or the area's end, whichever
            // comes first, so the inner loop runs without wrapping.
            const int n = 3 * std::min (grid.pixels - tx, area.getRight() - x);
            const auto* __restrict c = tileColour + 3 * tx;
            const auto* __restrict keep = tileKeep + 3 * tx;
            const auto* __restrict b = in;
            auto* __restrict o = out;
            // In 16 bits (255 x 256 fits), so that the compiler can blend many bytes at once.
            for (int i = 0; i < n; ++i)
            {
                // A byte times a keep value of at most 256 stays within 16 bits. A keep of 256
                // (alpha 0) returns the byte unchanged after the shift.
                const auto kept = (juce::uint16) ((juce::uint16) (b[i] * keep[i]) >> 8);
                // The sum is clamped to 255 so that a bright tile pixel cannot wrap around to
                // dark.
                o[i] = (juce::uint8) std::min<juce::uint16> ((juce::uint16) (c[i] + kept), 255);
            }
            in += n;
            out += n;
            // n counts bytes, so dividing by 3 gives the pixels consumed.
            x += n / 3;
        }
    }
}

const GrainOverlay::BlendTile& GrainOverlay::blendTile (int pixels)
{
    const auto& texture = scaledTexture (pixels);
    // The tile is built once per frame and size and reused until scaledTexture clears the cache.
    auto& tile = blendTiles[(size_t) frame];
    if (tile.colour.isValid() || ! texture.isValid())
        return tile;

    tile.colour = juce::Image (juce::Image::RGB, pixels, pixels, false);
    tile.keep.resize ((size_t) (pixels * pixels * 3));
    const juce::Image::BitmapData source (texture, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData colour (tile.colour, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < pixels; ++y)
        for (int x = 0; x < pixels; ++x)
        {
            const auto* p = reinterpret_cast<const juce::PixelARGB*> (source.getPixelPointer (x, y));
            // The texture's colour channels go into the RGB plane as they are, and its alpha moves
            // into the keep plane.
            reinterpret_cast<juce::PixelRGB*> (colour.getPixelPointer (x, y))->setARGB (0xff, p->getRed(), p->getGreen(), p->getBlue());
            const auto keep = (juce::uint16) (256 - p->getAlpha());
            std::fill_n (tile.keep.begin() + (long) ((y * pixels + x) * 3), 3, keep);
        }
    return tile;
}

const juce::Image& GrainOverlay::scaledTexture (int pixels)
{
    if (pixels != scaledPixels)
    {
        // Blend tiles are made from the textures, so both caches are emptied together when the
        // size changes.
        scaledTextures = {};
        blendTiles = {};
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
            // This fades the grain once, here, to its opacity of 0.09, instead of on every paint.
            scaled.multiplyAllAlphas (grainOpacity);
        }
    }
    // This can be an invalid image when the theme has no frame; paintGrain and blendTile check for
    // that and draw nothing.
    return scaled;
}

void GrainOverlay::paintFlicker (juce::Graphics& g, float s)
{
    const float e = flickerEnvelope (flickerPos, flickerLength);
    const auto w = (float) getWidth();

    paintScanLines (g, s, e);

    // The band's centre moves from 80 units above the top at level 0 to 80 below the bottom at
    // level 1, so it both enters and leaves outside the view.
    const float y0 = ((float) getHeight() + 160.0f) * flickerLevel - 80.0f;
    const auto white = juce::Colours::white;
    // The band is transparent at 60 s above and below its centre and peaks at the centre with an
    // alpha of 0.035 times the envelope.
    juce::ColourGradient band (white.withAlpha (0.0f), 0.0f, y0 - 60.0f * s, white.withAlpha (0.0f), 0.0f, y0 + 60.0f * s,
                               false);
    band.addColour (0.5, white.withAlpha (0.035f * e));
    g.setGradientFill (band);
    g.fillRect (0.0f, y0 - 60.0f * s, w, 120.0f * s);

    g.setColour (white.withAlpha (0.05f * e));
    // A thin bright line one s tall runs 18 s below the band's centre.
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
    // Each line's height is the difference of two rounded edges, so the lines keep whole device
    // pixels and their spacing does not drift at fractional scales.
    const auto device = [k] (int y) { return juce::roundToInt ((float) y * k); };
    for (int y = (flickerPos % 2 != 0) ? half : 0; y < getHeight(); y += step)
        g.fillRect (0, device (y), right, device (y + lineHeight) - device (y));
}

} // namespace qtx::ui
