/*
 * Builds the generator's shared drawing kit from JUCE primitives: seeded textures that set each
 * pixel from lightened or darkened shades of one base colour, shadow, bevel and sheen passes that
 * clip to a path, small fixtures such as screws and dial scales, and glow masks built up in
 * single-channel images. Textures draw their randomness from a juce::Random seeded by the caller,
 * so the same seed repeats the same surface. Several helpers use Graphics::ScopedSaveState around
 * reduceClipRegion, so the caller's clip is restored afterwards. Shadows and glows pass a blur
 * radius to Theme::renderMask and composite the returned mask through a translucent colour.
 */
#include "Materials.h"

#include "ui/Theme.h"

#include <vector>

namespace qtx::artgen
{
namespace
{
    // Maps nextFloat's 0..1 onto -1..1, so noise terms can push a shade either way.
    float unit (juce::Random& r) { return r.nextFloat() * 2.0f - 1.0f; }

    // Positive amounts blend towards white, negative towards black, and the size is capped at 1.
    // For example, -0.3 is base 30% of the way to black.
    juce::Colour shade (juce::Colour base, float amount)
    {
        return amount >= 0 ? base.interpolatedWith (juce::Colours::white, std::min (amount, 1.0f))
                           : base.interpolatedWith (juce::Colours::black, std::min (-amount, 1.0f));
    }

    // Smooth noise field in -1..1: white noise blurred with the theme's box blur.
    std::vector<float> smoothNoise (int w, int h, int radius, juce::Random& random)
    {
        // Each pixel gets a uniform random byte. The BitmapData sits in its own scope so it is
        // released before boxBlur works on the image.
        juce::Image field (juce::Image::SingleChannel, w, h, false);
        {
            juce::Image::BitmapData d (field, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    *d.getPixelPointer (x, y) = (juce::uint8) random.nextInt (256);
        }
        qtx::ui::Theme::boxBlur (field, radius);
        // Row-major, index y * w + x, the same layout every caller uses to read the field.
        std::vector<float> out ((size_t) (w * h));
        const juce::Image::BitmapData d (field, juce::Image::BitmapData::readOnly);
        // A blurred field clusters round 128; stretch it back to roughly -1..1.
        const float gain = 0.6f * (float) radius + 1.0f;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out[(size_t) (y * w + x)] = juce::jlimit (-1.0f, 1.0f, (*d.getPixelPointer (x, y) - 127.5f) / 127.5f * gain);
        return out;
    }

    // Shared by the shaded textures: one pixel of base lightened or darkened by amount.
    void writeShaded (juce::Image& img, int x, int y, juce::Colour base, float amount)
    {
        img.setPixelAt (x, y, shade (base, amount));
    }
} // namespace

juce::Image brushedMetal (int w, int h, juce::Colour base, float contrast, int seed)
{
    // Random numbers are used in a fixed order per row (w noise samples, then one row-level
    // sample), so a seed always reproduces the same metal.
    juce::Random random (seed);
    juce::Image img (juce::Image::RGB, w, h, false);
    std::vector<float> row ((size_t) w), streak ((size_t) w);
    // The window spans 2 * 90 + 1 = 181 samples on each row, which sets how long a streak runs.
    const int reach = 90;
    float rowLevel = 0;
    for (int y = 0; y < h; ++y)
    {
        for (auto& v : row)
            v = unit (random);
        // Long horizontal streaks: a running mean of the row's noise.
        // Wrapped at the ends so the edges streak like the middle.
        const auto at = [&] (int i) { return row[(size_t) (((i % w) + w) % w)]; };
        float sum = 0;
        // Seeds the running sum with the window centred on x = 0. The loop below then slides it
        // one step at a time by adding the sample entering on the right and dropping the one
        // leaving on the left.
        for (int i = -reach; i <= reach; ++i)
            sum += at (i);
        for (int x = 0; x < w; ++x)
        {
            streak[(size_t) x] = sum / (float) (2 * reach + 1);
            sum += at (x + reach + 1) - at (x - reach);
        }
        // A first-order smoothing of a per-row random level: 55% of the previous row plus 45% new.
        // Neighbouring rows drift in brightness together rather than flickering.
        rowLevel = rowLevel * 0.55f + unit (random) * 0.45f;
        for (int x = 0; x < w; ++x)
        {
            // Streaks dominate; the row drift and the raw per-pixel noise only add texture.
            const float v = 0.2f * rowLevel + 2.6f * streak[(size_t) x] + 0.1f * row[(size_t) x];
            writeShaded (img, x, y, base, contrast * v);
        }
    }
    return img;
}

juce::Image tolex (int w, int h, juce::Colour base, float contrast, int seed)
{
    juce::Random random (seed);
    // Both fields draw from the same generator, fine first and broad second. Swapping the calls
    // would change the output for a given seed.
    const auto fine = smoothNoise (w, h, 2, random);
    const auto broad = smoothNoise (w, h, 24, random);
    juce::Image img (juce::Image::RGB, w, h, false);
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            // Pebbled leather: the slope of the fine field, lit from the upper left.
            const float here = fine[(size_t) (y * w + x)];
            // Two pixels down and right, clamped to the last row and column so the edge pixels
            // stay inside the field.
            const float below = fine[(size_t) (std::min (y + 2, h - 1) * w + std::min (x + 2, w - 1))];
            const float v = 1.4f * (here - below) + 0.25f * broad[(size_t) (y * w + x)];
            writeShaded (img, x, y, base, contrast * v);
        }
    }
    return img;
}

juce::Image grilleCloth (int w, int h, juce::Colour base, juce::Colour thread, int seed)
{
    juce::Random random (seed);
    // A broad field makes some patches of cloth read lighter or darker than others.
    const auto blotch = smoothNoise (w, h, 30, random);
    juce::Image img (juce::Image::RGB, w, h, false);
    const int cell = 10;
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            // Basket weave: alternate cells run horizontal and vertical threads.
            const bool horizontal = ((x / cell) + (y / cell)) % 2 == 0;
            // Inside a 10-pixel cell, threads repeat every 5 pixels across their run, giving two
            // threads per cell.
            const int t = horizontal ? y % 5 : x % 5;
            // A triangle profile across each thread: t = 2 gives 1, t = 1 or 3 gives 0.5, and t =
            // 0 or 4 gives 0.
            const float ridge = 1.0f - std::abs ((float) t - 2.0f) / 2.0f;
            const float edge = horizontal ? (float) (x % cell) / cell : (float) (y % cell) / cell;
            // Along the thread, a half sine swells the middle of each cell. Lift therefore runs
            // from 55% of the ridge at a cell's end up to the full ridge at its middle.
            const float lift = ridge * (0.55f + 0.45f * std::sin (edge * juce::MathConstants<float>::pi));
            const float v = lift * (0.8f + 0.25f * blotch[(size_t) (y * w + x)]) + 0.08f * unit (random);
            // Unlike the other textures, v is a blend between two colours, clamped to 0..1: 0 is
            // the base and 1 the thread.
            img.setPixelAt (x, y, base.interpolatedWith (thread, juce::jlimit (0.0f, 1.0f, v)));
        }
    }
    return img;
}

juce::Image grain (int w, int h, juce::Colour base, float contrast, int seed)
{
    juce::Random random (seed);
    const auto broad = smoothNoise (w, h, 40, random);
    juce::Image img (juce::Image::RGB, w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            writeShaded (img, x, y, base, contrast * (0.5f * broad[(size_t) (y * w + x)] + 0.5f * unit (random)));
    return img;
}

void fillWithTexture (juce::Graphics& g, const juce::Path& shape, const juce::Image& texture)
{
    // Restores the caller's clip when the function returns.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (shape);
    const auto b = shape.getBounds();
    // The texture is stretched to the path's float bounds, so a texture of another size is
    // distorted rather than tiled.
    g.drawImage (texture, b, juce::RectanglePlacement::stretchToFit);
}

void softShadow (juce::Graphics& g, const juce::Path& shape, juce::Point<float> offset, int radius, float alpha)
{
    // Room around the shape for the blur to spread. Radius 8 gives 26 pixels of padding on every
    // side.
    const int pad = radius * 3 + 2;
    const auto b = shape.getBounds().translated (offset.x, offset.y).getSmallestIntegerContainer().expanded (pad);
    auto mask = ui::Theme::renderMask (b.getWidth(), b.getHeight(), [&] (juce::Graphics& m)
    {
        // Shifts the shape by the offset and into the mask's own coordinates, whose origin is the
        // padded box's top-left corner.
        m.fillPath (shape, juce::AffineTransform::translation (offset.x - (float) b.getX(), offset.y - (float) b.getY()));
    }, radius);
    g.setColour (juce::Colours::black.withAlpha (alpha));
    // The mask is used as an alpha channel, so only black at the given alpha reaches the page. The
    // colour stays set on g afterwards.
    g.drawImageAt (mask, b.getX(), b.getY(), true);
}

void innerShadow (juce::Graphics& g, const juce::Path& shape, int radius, float alpha)
{
    const int pad = radius * 3 + 2;
    const auto b = shape.getBounds().getSmallestIntegerContainer().expanded (pad);
    auto mask = ui::Theme::renderMask (b.getWidth(), b.getHeight(), [&] (juce::Graphics& m)
    {
        // The rim of the shape, pushed down so the upper wall throws the deeper shadow.
        m.strokePath (shape, juce::PathStrokeType ((float) radius * 2.0f),
                      juce::AffineTransform::translation ((float) -b.getX(), (float) -b.getY() + (float) radius * 0.6f));
    }, radius);
    juce::Graphics::ScopedSaveState state (g);
    // Clipping to the shape keeps only the inner half of the blurred rim, so the shadow falls
    // inside the shape.
    g.reduceClipRegion (shape);
    g.setColour (juce::Colours::black.withAlpha (alpha));
    g.drawImageAt (mask, b.getX(), b.getY(), true);
}

void bevel (juce::Graphics& g, const juce::Path& shape, float width, float strength, bool raised)
{
    const auto b = shape.getBounds();
    const auto light = juce::Colours::white.withAlpha (0.22f * strength);
    const auto dark = juce::Colours::black.withAlpha (0.7f * strength);
    // A vertical gradient over the shape's bounds. Raised puts light at the top and dark at the
    // bottom; recessed swaps them.
    g.setGradientFill (juce::ColourGradient (raised ? light : dark, b.getX(), b.getY(), raised ? dark : light, b.getX(),
                                             b.getBottom(), false));
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (shape);
    // The stroke is twice the width and clipped to the shape, so a band of width pixels shows
    // inside the outline.
    g.strokePath (shape, juce::PathStrokeType (width * 2.0f));
}

void sheen (juce::Graphics& g, const juce::Path& shape, float topAlpha, float bottomAlpha)
{
    const auto b = shape.getBounds();
    juce::ColourGradient grad (juce::Colours::white.withAlpha (topAlpha), b.getX(), b.getY(),
                               juce::Colours::black.withAlpha (bottomAlpha), b.getX(), b.getBottom(), false);
    // The middle stop fades both ends to nothing at 45% of the height, so the top highlight and
    // the bottom darkening never meet.
    grad.addColour (0.45, juce::Colours::transparentWhite);
    g.setGradientFill (grad);
    g.fillPath (shape);
}

void vignette (juce::Graphics& g, Rect area, float strength)
{
    const auto c = area.getCentre();
    const float rx = area.getWidth() * 0.62f;
    const float ratio = area.getHeight() / area.getWidth();
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area.toNearestInt());
    // Scales y about the centre's y by ratio * 1.25 and leaves x alone, which flattens the
    // circular gradient into an ellipse. For a 1000 x 600 area, rx is 620 and the vertical reach
    // is 620 * 0.75 = 465.
    g.addTransform (juce::AffineTransform (1.0f, 0.0f, 0.0f, 0.0f, ratio * 1.25f, (1.0f - ratio * 1.25f) * c.y));
    juce::ColourGradient grad (juce::Colours::transparentBlack, c, juce::Colours::black.withAlpha (strength),
                               c.translated (rx, 0), true);
    // The inner half of the radius stays untouched; darkening ramps from there to strength at rx
    // and stays at that level beyond it.
    grad.addColour (0.5, juce::Colours::transparentBlack);
    g.setGradientFill (grad);
    // A square four radii wide around the centre, which still covers the clipped area after the
    // vertical squeeze.
    g.fillRect (Rect (c.x - rx * 2, c.y - rx * 2, rx * 4, rx * 4));
}

void screw (juce::Graphics& g, juce::Point<float> centre, float radius, float angle)
{
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // A dark disc a little larger than the head and nudged down acts as the screw's drop shadow.
    g.fillEllipse (Rect (radius * 2.3f, radius * 2.3f).withCentre (centre.translated (0, radius * 0.25f)));
    // A radial gradient centred up and to the left of the middle lights the dome from the upper
    // left.
    juce::ColourGradient grad (juce::Colour (0xff8d8b86), centre.translated (-radius * 0.5f, -radius * 0.6f),
                               juce::Colour (0xff23221f), centre.translated (radius * 0.7f, radius * 0.8f), true);
    g.setGradientFill (grad);
    g.fillEllipse (Rect (radius * 2, radius * 2).withCentre (centre));
    // Angle is in radians. The slot is 1.6 radii long and centred on the screw.
    const auto dir = juce::Point<float> (std::cos (angle), std::sin (angle)) * radius * 0.8f;
    g.setColour (juce::Colour (0xff0c0b0a));
    g.drawLine ({ centre - dir, centre + dir }, radius * 0.32f);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawEllipse (Rect (radius * 2, radius * 2).withCentre (centre), 1.0f);
}

void recess (juce::Graphics& g, Rect area, float corner, juce::Colour fill)
{
    const auto shape = roundedRect (area, corner);
    g.setColour (fill);
    g.fillPath (shape);
    // The shadow radius follows the corner but is never below 3. Corner 10 gives 8, corner 2 gives
    // 3.
    innerShadow (g, shape, (int) std::max (3.0f, corner * 0.8f), 0.85f);
    bevel (g, shape, 2.0f, 1.0f, false);
}

void glassPane (juce::Graphics& g, Rect area, float corner)
{
    const auto shape = roundedRect (area, corner);
    // Smoked glass: darkens what lies behind without hiding it.
    juce::ColourGradient grad (juce::Colour (0x300b0c0d), area.getTopLeft(), juce::Colour (0x60030303),
                               area.getBottomLeft(), false);
    g.setGradientFill (grad);
    g.fillPath (shape);
    // A broad diagonal reflection across the upper part of the glass.
    juce::Path streak;
    // A slanted band across the glass: 45% of the width at the top, narrowing to 25% at the
    // bottom.
    streak.addQuadrilateral (area.getX(), area.getY(), area.getX() + area.getWidth() * 0.45f, area.getY(),
                             area.getX() + area.getWidth() * 0.25f, area.getBottom(), area.getX(), area.getBottom());
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (shape);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.035f), area.getTopLeft(),
                                             juce::Colours::transparentWhite, area.getBottomLeft(), false));
    g.fillPath (streak);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    // A one-pixel highlight just inside the top edge, inset by the corner radius so it stays off
    // the rounded corners.
    g.drawHorizontalLine ((int) area.getY() + 1, area.getX() + corner, area.getRight() - corner);
}

void printText (juce::Graphics& g, const juce::String& text, Rect area, float height, int weight, float kerning,
                juce::Colour colour, juce::Justification just)
{
    g.setFont (ui::Theme::font (height, weight, kerning));
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    // The shadow copy sits 6% of the text height lower. Height 20 puts it 1.2 pixels down.
    g.drawText (text, area.translated (0, height * 0.06f), just, false);
    g.setColour (colour);
    g.drawText (text, area, just, false);
}

void dialScale (juce::Graphics& g, juce::Point<float> centre, float innerRadius, float outerRadius, int marks,
                juce::Colour colour, float clearTop)
{
    for (int i = 0; i < marks; ++i)
    {
        // Marks are spaced evenly from -135 to +135 degrees, with 0 straight up. With 11 marks
        // they fall 27 degrees apart, and mark 5 sits at 0.
        const float p = (float) i / (float) (marks - 1);
        const float degrees = -135.0f + 270.0f * p;
        if (std::abs (degrees) < clearTop)
            continue;
        const float a = juce::degreesToRadians (degrees);
        // The two end marks and the middle one (index marks / 2) are major: full length, full
        // alpha, 3 pixels wide.
        const bool major = i == 0 || i == marks - 1 || i == marks / 2;
        const float r2 = major ? outerRadius : innerRadius + (outerRadius - innerRadius) * 0.6f;
        // Sine for x and minus cosine for y, so 0 degrees points up on screen, where y grows
        // downwards.
        const juce::Point<float> dir (std::sin (a), -std::cos (a));
        g.setColour (colour.withMultipliedAlpha (major ? 1.0f : 0.6f));
        g.drawLine ({ centre + dir * innerRadius, centre + dir * r2 }, major ? 3.0f : 2.0f);
    }
}

juce::Image blankMask (int w, int h)
{
    return juce::Image (juce::Image::SingleChannel, w, h, true);
}

void addGlow (juce::Image& mask, const std::function<void (juce::Graphics&)>& shape, int haloRadius, float haloLevel,
              int coreRadius, float coreLevel)
{
    juce::Graphics g (mask);
    // Each layer is rendered by renderMask with its own radius, then added onto the mask as white
    // at its level.
    const auto layer = [&] (int radius, float level)
    {
        // A level of zero or below skips the layer before any mask is rendered.
        if (level <= 0)
            return;
        auto m = ui::Theme::renderMask (mask.getWidth(), mask.getHeight(), shape, radius);
        g.setColour (juce::Colours::white.withAlpha (level));
        g.drawImageAt (m, 0, 0, true);
    };
    // The halo goes down first and the core on top of it.
    layer (haloRadius, haloLevel);
    layer (coreRadius, coreLevel);
}

void clearMask (juce::Image& mask, const juce::Path& area)
{
    // Limits the scan to pixels that lie both inside the path's bounds and inside the mask.
    const auto b = area.getBounds().getSmallestIntegerContainer().getIntersection (mask.getBounds());
    juce::Image::BitmapData d (mask, juce::Image::BitmapData::readWrite);
    // A pixel is zeroed when its centre lies inside the path.
    for (int y = b.getY(); y < b.getBottom(); ++y)
        for (int x = b.getX(); x < b.getRight(); ++x)
            if (area.contains ((float) x + 0.5f, (float) y + 0.5f))
                *d.getPixelPointer (x, y) = 0;
}

juce::Path roundedRect (Rect r, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (r, corner);
    return p;
}

juce::Path circle (juce::Point<float> c, float radius)
{
    juce::Path p;
    p.addEllipse (Rect (radius * 2, radius * 2).withCentre (c));
    return p;
}

juce::Image pageCanvas (juce::Colour base, int seed)
{
    // A grain texture at contrast 0.035 with the given seed, darkened towards the edges by a
    // vignette of 0.75.
    auto img = grain (art::pageWidth, art::pageHeight, base, 0.035f, seed);
    juce::Graphics g (img);
    vignette (g, img.getBounds().toFloat(), 0.75f);
    return img;
}
} // namespace qtx::artgen
