/*
 * Builds shared text and image resources for the interface once, and provides the helpers that
 * draw glows, masks and panel art. A FontCache reached through a SharedResourcePointer loads five
 * embedded typefaces and six 256-pixel noise frames; font, monoFont and grainFrame read from it,
 * and acquireFonts hands out a holder that keeps it alive between uses. Glow drawing starts from
 * masks: toAlphaMask or renderMask give single-channel coverage, boxBlur softens it, makeGlow
 * reshapes it, and drawGlowImage or renderGlowImage tint a glow mask and a core mask into the
 * output. rescaleImage, paintPanel and drawTintedImage place prepared art, and the two free
 * functions at the end paint gradient halos.
 */
#include "ui/Theme.h"

#include <BinaryData.h>

#include <array>
#include <cfloat>
#include <vector>

namespace qtx::ui
{
namespace Theme
{
namespace
{
    // Everything here is built once, in the constructor; get returns a pointer to the one shared
    // instance, which lives while any SharedResourcePointer to it exists.
    class FontCache
    {
    public:
        FontCache()
        {
            // The order sets the indices of faces: entries 0 to 3 are the weights that typeface
            // clamps into, and entry 4 is what mono returns.
            const std::pair<const char*, int> fonts[] {
                { BinaryData::RajdhaniLight_ttf, BinaryData::RajdhaniLight_ttfSize },
                { BinaryData::RajdhaniRegular_ttf, BinaryData::RajdhaniRegular_ttfSize },
                { BinaryData::RajdhaniMedium_ttf, BinaryData::RajdhaniMedium_ttfSize },
                { BinaryData::RajdhaniSemiBold_ttf, BinaryData::RajdhaniSemiBold_ttfSize },
                { BinaryData::ShareTechMonoRegular_ttf, BinaryData::ShareTechMonoRegular_ttfSize },
            };
            for (size_t i = 0; i < faces.size(); ++i)
                faces[i] = juce::Typeface::createSystemTypefaceFor (fonts[i].first, (size_t) fonts[i].second);

            makeGrain();
        }

        static juce::SharedResourcePointer<FontCache> get() { return {}; }

        // A weight of 7 gets entry 3 and -1 gets entry 0, so the mono face at index 4 is never
        // reached through here.
        juce::Typeface::Ptr typeface (int weight) const { return faces[(size_t) juce::jlimit (0, 3, weight)]; }
        juce::Typeface::Ptr mono() const { return faces[4]; }

        std::array<juce::Typeface::Ptr, 5> faces;
        std::array<juce::Image, 6> grainFrames;

    private:
        // Fixed seed: the grain looks the same on every run. Bright grains are fainter than
        // dark ones so the overlay darkens more than it lifts.
        void makeGrain()
        {
            juce::Random random (7730);
            // Caps each sample just below 1, so n stays below 1.
            const float m = 1.0f - FLT_EPSILON;
            for (auto& frame : grainFrames)
            {
                frame = juce::Image (juce::Image::ARGB, 256, 256, true);
                juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::writeOnly);
                for (int y = 0; y < 256; ++y)
                {
                    for (int x = 0; x < 256; ++x)
                    {
                        const float r1 = random.nextFloat();
                        const float r2 = random.nextFloat();
                        const float r3 = random.nextFloat();
                        // The mean of three uniform samples clusters around 0.5, so most pixels
                        // come out nearly transparent and few reach full strength.
                        const float n = (std::min (r1, m) + std::min (r2, m) + std::min (r3, m)) / 3.0f;
                        const bool bright = n > 0.5f;
                        const float f = bright ? 0.55f : 1.0f;
                        // Alpha grows with the distance from 0.5: a bright n of 0.8 gives
                        // 0.6·255·0.55 ≈ 84, a dark n of 0.2 gives 0.6·255 = 153.
                        const int a = juce::jlimit (0, 255, (int) (std::abs (n - 0.5f) * 2.0f * 255.0f * f));
                        const auto colour = bright ? juce::Colour (0xffffe8d0) : juce::Colours::black;
                        pixels.setPixelColour (x, y, colour.withAlpha ((juce::uint8) a));
                    }
                }
            }
        }
    };

    juce::uint8 alphaByte (float alpha)
    {
        // Rounds and clamps: 0.5 gives 128, and anything above 1 gives 255.
        return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (alpha * 255.0f));
    }

    // The two layers of a glow picture at a level: the glow in the colour, the core whitened over it.
    juce::Colour glowLayerColour (juce::Colour colour, float level) { return colour.withAlpha (alphaByte (level)); }
    juce::Colour coreLayerColour (juce::Colour colour, float level)
    {
        // The core is three quarters of the way to white, at 80% of the glow's level.
        return colour.interpolatedWith (juce::Colours::white, 0.75f).withAlpha (alphaByte (0.8f * level));
    }

    // The byte that carries a pixel's coverage: the only byte of a single-channel image,
    // the alpha of an ARGB one.
    juce::uint8* coverageByte (juce::Image::BitmapData& data, int x, int y)
    {
        auto* p = data.getPixelPointer (x, y);
        return data.pixelFormat == juce::Image::SingleChannel ? p : p + juce::PixelARGB::indexA;
    }

    // A running-sum box filter of width 2r+1 along each row, so the cost per pixel does not grow
    // with r; samples past either end repeat the edge pixel.
    void blurRows (const std::vector<float>& src, std::vector<float>& dst, int width, int height, int r)
    {
        const float norm = 1.0f / (float) (2 * r + 1);
        for (int y = 0; y < height; ++y)
        {
            const float* in = src.data() + (size_t) y * (size_t) width;
            float* out = dst.data() + (size_t) y * (size_t) width;
            float sum = 0.0f;
            for (int i = -r; i <= r; ++i)
                sum += in[juce::jlimit (0, width - 1, i)];
            for (int x = 0; x < width; ++x)
            {
                out[x] = sum * norm;
                // Slides the window one step, adding the sample entering at x+r+1 and dropping the
                // one leaving at x-r, both clamped to the row.
                sum += in[std::min (x + r + 1, width - 1)] - in[std::max (x - r, 0)];
            }
        }
    }

    // The same filter down each column; src and dst must be different buffers, as the sums read
    // src while dst is written.
    void blurColumns (const std::vector<float>& src, std::vector<float>& dst, int width, int height, int r)
    {
        const float norm = 1.0f / (float) (2 * r + 1);
        const auto at = [width] (int x, int y) { return (size_t) y * (size_t) width + (size_t) x; };
        for (int x = 0; x < width; ++x)
        {
            float sum = 0.0f;
            for (int i = -r; i <= r; ++i)
                sum += src[at (x, juce::jlimit (0, height - 1, i))];
            for (int y = 0; y < height; ++y)
            {
                dst[at (x, y)] = sum * norm;
                sum += src[at (x, std::min (y + r + 1, height - 1))] - src[at (x, std::max (y - r, 0))];
            }
        }
    }
} // namespace

juce::Colour easeColour (juce::Colour current, juce::Colour target, float fraction)
{
    const auto step = [fraction] (juce::uint8 from, juce::uint8 to)
    {
        // Worked: from 100 towards 200 with fraction 0.1 the channel moves to 110.
        return (juce::uint8) juce::roundToInt ((float) from + ((float) to - (float) from) * fraction);
    };
    const juce::Colour next (step (current.getRed(), target.getRed()), step (current.getGreen(), target.getGreen()),
                             step (current.getBlue(), target.getBlue()), step (current.getAlpha(), target.getAlpha()));
    // From 198 towards 200 at 0.1, 198.2 rounds back to 198; when no channel moves, the whole
    // colour jumps to the target instead of stalling.
    return next == current ? target : next;
}

std::shared_ptr<void> acquireFonts()
{
    // The returned pointer owns a SharedResourcePointer, and while it exists the FontCache is not
    // destroyed and rebuilt on the next call.
    return std::make_shared<juce::SharedResourcePointer<FontCache>>();
}

juce::Font font (float height, int weight, float kerning)
{
    // Heights below 1 become 1, and the kerning factor is set only when non-zero, so 0 leaves the
    // font's default.
    juce::Font f (FontCache::get()->typeface (weight));
    f.setHeight (std::max (height, 1.0f));
    if (kerning != 0.0f)
        f.setExtraKerningFactor (kerning);
    return f;
}

juce::Font monoFont (float height, float kerning)
{
    juce::Font f (FontCache::get()->mono());
    f.setHeight (std::max (height, 1.0f));
    if (kerning != 0.0f)
        f.setExtraKerningFactor (kerning);
    return f;
}

void glowText (juce::Graphics& g, const juce::String& label, juce::Rectangle<float> area, const juce::Font& font,
               juce::Justification justification, juce::Colour textColour, juce::Colour glowColour, float glowAlpha,
               float glowRadius)
{
    // Without a positive alpha and a radius of at least 1, only the plain text below is drawn.
    if (glowAlpha > 0.0f && glowRadius >= 1.0f)
    {
        // boxBlur makes three passes, each spreading coverage by the radius, so the mask needs a
        // margin of three radii: a radius of 4 gives a 12-pixel pad.
        const int pad = (int) std::ceil (glowRadius * 3.0f);
        const auto box = area.toNearestInt();
        const juce::Point<int> origin (box.getX() - pad, box.getY() - pad);
        // Moves the text area into mask coordinates, so the blurred text lines up with the sharp
        // text when the mask is drawn back at origin.
        const auto local = area - origin.toFloat();
        auto mask = renderMask (std::max (0, box.getWidth() + 2 * pad), std::max (0, box.getHeight() + 2 * pad),
                                [&] (juce::Graphics& mg)
                                {
                                    mg.setFont (font);
                                    mg.drawText (label, local, justification, false);
                                },
                                std::max (1, juce::roundToInt (glowRadius)));
        g.setColour (glowColour.withAlpha (glowAlpha >= 1.0f ? (juce::uint8) 255 : alphaByte (glowAlpha)));
        // Drawn as an alpha mask, the blurred text takes the colour set just above; the sharp text
        // is then painted over it.
        g.drawImageAt (mask, origin.x, origin.y, true);
    }
    g.setColour (textColour);
    g.setFont (font);
    g.drawText (label, area, justification, false);
}

// Sizes of zero or less become 1, and a null draw gives a blank mask; the inner scope ends the
// Graphics before the blur reads the pixels.
juce::Image renderMask (int width, int height, std::function<void (juce::Graphics&)> draw, int radius)
{
    juce::Image mask (juce::Image::SingleChannel, std::max (1, width), std::max (1, height), true);
    {
        juce::Graphics g (mask);
        if (draw)
            draw (g);
    }
    boxBlur (mask, radius);
    return mask;
}

void boxBlur (juce::Image& image, int radius)
{
    const auto format = image.getFormat();
    // Does nothing for a radius below 1, an invalid image, or any format but single-channel and
    // ARGB.
    if (radius < 1 || ! image.isValid() || (format != juce::Image::SingleChannel && format != juce::Image::ARGB))
        return;

    const int w = image.getWidth();
    const int h = image.getHeight();
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    // The two buffers alternate: each pass blurs rows from a into b and columns from b back into
    // a, so the result ends in a.
    std::vector<float> a ((size_t) w * (size_t) h), b (a.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            a[(size_t) y * (size_t) w + (size_t) x] = *coverageByte (data, x, y);

    // Three box passes approximate a Gaussian.
    for (int pass = 0; pass < 3; ++pass)
    {
        blurRows (a, b, w, h, radius);
        blurColumns (b, a, w, h, radius);
    }

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            // ARGB pixels are written as premultiplied grey with the same value in every channel,
            // so the blurred result is white with the blurred coverage.
            const auto v = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (a[(size_t) y * (size_t) w + (size_t) x]));
            auto* p = data.getPixelPointer (x, y);
            if (format == juce::Image::SingleChannel)
                *p = v;
            else
                reinterpret_cast<juce::PixelARGB*> (p)->setARGB (v, v, v, v);
        }
    }
}

// Coverage is alpha times the brightest channel, so dark or transparent pixels give none; an
// invalid or already single-channel image comes back as it was.
juce::Image toAlphaMask (const juce::Image& image)
{
    if (! image.isValid() || image.getFormat() == juce::Image::SingleChannel)
        return image;

    juce::Image mask (juce::Image::SingleChannel, image.getWidth(), image.getHeight(), false);
    const juce::Image::BitmapData src (image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (mask, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = src.getPixelColour (x, y);
            // The +127 rounds to nearest: alpha 128 at full brightness gives (32640+127)/255 =
            // 128.
            const int brightest = std::max ({ c.getRed(), c.getGreen(), c.getBlue() });
            *dst.getPixelPointer (x, y) = (juce::uint8) ((c.getAlpha() * brightest + 127) / 255);
        }
    }
    return mask;
}

juce::Image loadMask (const void* data, int size)
{
    return toAlphaMask (juce::ImageCache::getFromMemory (data, size));
}

juce::Image makeGlow (const juce::Image& image)
{
    const auto mask = toAlphaMask (image);
    if (! mask.isValid())
        return {};

    juce::Image glow (juce::Image::SingleChannel, mask.getWidth(), mask.getHeight(), false);
    const juce::Image::BitmapData src (mask, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (glow, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < mask.getHeight(); ++y)
    {
        for (int x = 0; x < mask.getWidth(); ++x)
        {
            // Coverage at or below 0.4 of full gives 0, at or above about 0.66 gives 255, and
            // between them the ramp is squared: a coverage of 0.53 gives t = 0.5 and 0.25·255 ≈
            // 64.
            const float t = juce::jlimit (0.0f, 1.0f, (*src.getPixelPointer (x, y) / 255.0f - 0.4f) / 0.26f);
            *dst.getPixelPointer (x, y) = (juce::uint8) juce::roundToInt (t * 255.0f * t);
        }
    }
    return glow;
}

void drawGlowImage (juce::Graphics& g, const juce::Image& glow, const juce::Image& core, juce::Colour colour,
                    float level)
{
    // Capped at 1, and levels of 0.002 or less draw nothing, the same threshold renderGlowImage
    // uses.
    level = std::min (level, 1.0f);
    if (level <= 0.002f)
        return;

    if (glow.isValid())
    {
        g.setColour (glowLayerColour (colour, level));
        // With an identity transform and the alpha-fill flag, the mask is painted in the glow
        // colour at its own size; the core follows over it.
        g.drawImageTransformed (glow, {}, true);
    }
    if (core.isValid())
    {
        g.setColour (coreLayerColour (colour, level));
        g.drawImageTransformed (core, {}, true);
    }
}

namespace
{
    // juce::Image::rescaled leaves an RGB result uncleared, and the resampler covers the last
    // row and column only partly: they blended with whatever the memory held before, so the
    // same picture came out different from one call to the next. A nearest-neighbour copy
    // underneath gives those pixels their own colour to blend with.
    juce::Image resampled (const juce::Image& image, int width, int height)
    {
        juce::Image result (image.getFormat(), width, height, true);
        juce::Graphics g (result);
        const auto fit = juce::AffineTransform::scale ((float) width / (float) image.getWidth(),
                                                       (float) height / (float) image.getHeight());
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (image, fit, false);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (image, fit, false);
        return result;
    }
} // namespace

juce::Image rescaleImage (const juce::Image& image, int width, int height)
{
    // Targets of zero or less become 1.
    const int w = std::max (width, 1);
    const int h = std::max (height, 1);
    auto result = image;
    if (! result.isValid())
        return result;

    // Halving first keeps large art sharp; one resample of a big picture would alias.
    while (result.getWidth() / 2 >= w && result.getHeight() / 2 >= h)
        result = resampled (result, result.getWidth() / 2, result.getHeight() / 2);

    // Worked: 1024 pixels square down to 100 halves to 512, 256 and 128, stops because 64 would be
    // below 100, then resamples 128 to 100; art already at size is returned without resampling.
    if (result.getWidth() != w || result.getHeight() != h)
        result = resampled (result, w, h);
    return result;
}

bool renderGlowImage (juce::Image& image, const juce::Image& glow, const juce::Image& core, juce::Colour colour,
                      float level)
{
    level = std::min (level, 1.0f);
    if (level <= 0.002f || ! glow.isValid())
        return false;

    // An ARGB image of the masks' size is cleared and reused; anything else is replaced by a new
    // cleared image.
    if (image.getFormat() == juce::Image::ARGB && image.getBounds() == glow.getBounds())
        image.clear (image.getBounds());
    else
        image = juce::Image (juce::Image::ARGB, glow.getWidth(), glow.getHeight(), true);

    addTintedMask (image, glow, glowLayerColour (colour, level));
    if (core.isValid())
        addTintedMask (image, core, coreLayerColour (colour, level));
    return true;
}

// Walks the mask's size, so the target must be ARGB and at least that large; pixels with zero
// coverage are skipped.
void addTintedMask (juce::Image& target, const juce::Image& mask, juce::Colour colour)
{
    const juce::Image::BitmapData src (mask, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (target, juce::Image::BitmapData::readWrite);
    const auto tint = colour.getPixelARGB(); // premultiplied
    for (int y = 0; y < src.height; ++y)
    {
        for (int x = 0; x < src.width; ++x)
        {
            if (const auto coverage = *src.getPixelPointer (x, y); coverage != 0)
            {
                auto pixel = tint;
                // The tint is premultiplied, so scaling its alpha scales every channel: coverage
                // 128 under an opaque tint blends a half-strength pixel over the target.
                pixel.multiplyAlpha (coverage);
                reinterpret_cast<juce::PixelARGB*> (dst.getPixelPointer (x, y))->blend (pixel);
            }
        }
    }
}

void paintPanel (juce::Graphics& g, const juce::Component& component)
{
    // Loaded once for all calls; with no art or no parent the component is filled with ink
    // instead.
    static const juce::Image panel = juce::ImageCache::getFromMemory (BinaryData::chrome_jpg, BinaryData::chrome_jpgSize);
    const auto* parent = component.getParentComponent();
    if (! panel.isValid() || parent == nullptr)
    {
        g.fillAll (ink);
        return;
    }

    // Maps parent pixels to art pixels so the art spans the parent's width and each child draws
    // its own slice: art 2000 wide under a parent 1000 wide gives k = 2, and a child at x 50, 100
    // wide, samples art from x 100, 200 wide.
    const float k = (float) panel.getWidth() / (float) std::max (parent->getWidth(), 1);
    const auto b = component.getBounds().toFloat();
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    g.drawImage (panel, 0, 0, component.getWidth(), component.getHeight(), juce::roundToInt (b.getX() * k),
                 juce::roundToInt (b.getY() * k), juce::roundToInt (b.getWidth() * k), juce::roundToInt (b.getHeight() * k));
    // A quarter-opacity black wash over the art.
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x40));
}

void drawTintedImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> dest, juce::Colour colour)
{
    if (! image.isValid())
        return;
    g.setColour (colour);
    // Stretches to fill dest without keeping the image's aspect ratio.
    const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                               .getTransformToFit (image.getBounds().toFloat(), dest);
    g.drawImageTransformed (image, placement, true);
}

juce::Image grainFrame (int index)
{
    // Wraps any index, negative ones too, into the six frames: -1 gives 5, 7 gives 1.
    return FontCache::get()->grainFrames[(size_t) (((index % 6) + 6) % 6)];
}
} // namespace Theme

void drawRadialGlow (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float alpha)
{
    if (alpha <= 0.002f || radius <= 0.5f)
        return;
    const float a = std::min (alpha, 1.0f);
    juce::ColourGradient gradient (colour.withAlpha (a), centre, colour.withAlpha (0.0f), centre.translated (radius, 0.0f),
                                   true);
    gradient.addColour (0.35, colour.withAlpha (0.45f * a));
    g.setGradientFill (gradient);
    g.fillEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
}

void drawEllipticalGlow (juce::Graphics& g, juce::Point<float> centre, float radiusX, float radiusY,
                         juce::Colour colour, float alpha)
{
    if (alpha <= 0.002f || radiusX <= 0.5f || radiusY <= 0.5f)
        return;
    const float ratio = radiusY / radiusX;
    juce::Graphics::ScopedSaveState state (g);
    // Scales y about the centre by radiusY/radiusX, so the circle of radiusX becomes the ellipse:
    // with radii 40 and 10 the ratio is 0.25, and a point 40 below the centre lands 10 below it;
    // the saved state restores the transform afterwards.
    g.addTransform (juce::AffineTransform (1.0f, 0.0f, 0.0f, 0.0f, ratio, (1.0f - ratio) * centre.y));
    drawRadialGlow (g, centre, radiusX, colour, alpha);
}
} // namespace qtx::ui
