#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace qtx::ui
{

/** Animated film grain over the whole editor, with now and then a short projector flicker
    (faint scan lines and a soft bright band sweeping down). Click-through; the editor's
    timer drives it. Message thread only. */
class GrainOverlay : public juce::Component
{
public:
    GrainOverlay();
    ~GrainOverlay() override = default;

    /** Next grain picture at a new random offset (every third editor tick). */
    void advanceFrame();
    /** Advances the flicker schedule by one editor tick. */
    void flicker();

    void paint (juce::Graphics& g) override;

    /** Within `area` (device pixels), sets `picture` to `below` with the grain laid over it: both
        opaque RGB pictures of the overlay's area at `pixelScale` device pixels per unit, `below`
        left as it is. The same pixels as painting the overlay's grain over `below`, several
        times faster than the renderer's blend. */
    void blendGrainInto (const juce::Image& below, juce::Image& picture, juce::Rectangle<int> area, float pixelScale);
    /** The flicker alone, for a caller that laid the grain with blendGrainInto. */
    void paintFlicker (juce::Graphics& g);

    /** Brightness of a flicker at a tick within it: up over the first fifth, down over the last quarter. */
    static float flickerEnvelope (int position, int length);

    int getFrame() const noexcept { return frame; }
    int getIdleTicks() const noexcept { return idleTicks; }
    int getFlickerLength() const noexcept { return flickerLength; }
    int getFlickerPos() const noexcept { return flickerPos; }
    float getFlickerLevel() const noexcept { return flickerLevel; }

private:
    /** Where the tiles lie in device pixels: a grid of `pixels` squares from (x0, y0) covering
        (0, 0, right, bottom). */
    struct TileGrid
    {
        int pixels, x0, y0, right, bottom;
    };
    /** The current frame's tile as two planes in the byte order of an RGB picture: its
        pre-multiplied colour, and for each colour byte 256 minus the pixel's alpha. */
    struct BlendTile
    {
        juce::Image colour;
        std::vector<juce::uint16> keep;
    };

    TileGrid tileGrid (float pixelScale) const;
    void paintGrain (juce::Graphics& g);
    const juce::Image& scaledTexture (int pixels);
    const BlendTile& blendTile (int pixels);
    void paintFlicker (juce::Graphics& g, float s);
    void paintScanLines (juce::Graphics& g, float s, float e);

    int frame = 0;
    int idleTicks = 150;
    int flickerLength = 0;
    int flickerPos = -1;
    float flickerLevel = 0.0f;
    int offsetX = 0;
    int offsetY = 0;
    juce::Random rng { 7 };

    // The textures at the tile's device-pixel size and at the grain's opacity, made once and
    // then copied 1:1: scaling and fading the whole window's worth on every paint costs
    // several times as much.
    std::array<juce::Image, 6> scaledTextures;
    std::array<BlendTile, 6> blendTiles;
    int scaledPixels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrainOverlay)
};

} // namespace qtx::ui
