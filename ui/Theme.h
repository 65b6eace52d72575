#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace qtx::ui
{
namespace Theme
{
    // Palette. Only accent and accentLight change at run time: the editor copies the
    // processor's animated channel colours into them.
    inline juce::Colour background { 0xff060606 };
    inline juce::Colour accent { 0xffff2a36 };
    inline juce::Colour text { 0xffd9d7cf };
    inline juce::Colour amber { 0xffffa040 };
    inline juce::Colour line { 0xff2a2a27 };
    inline juce::Colour textDim { 0xff85847c };
    inline juce::Colour paper { 0xfff4efe8 };
    inline juce::Colour ink { 0xff0e0e0d };
    inline const juce::Colour channelAccent[3] { juce::Colour (0xffe9eef5), juce::Colour (0xffff6a1a),
                                                 juce::Colour (0xffff2a36) };
    inline const juce::Colour channelAccentLight[3] { juce::Colour (0xffffffff), juce::Colour (0xffffb27a),
                                                      juce::Colour (0xffffa3a3) };
    inline juce::Colour steel { 0xffb9b7ac };
    inline juce::Colour amberLight { 0xffffc46a };
    inline juce::Colour accentLight { 0xffffa3a3 };

    // One easing step of an animated colour, computed per channel in floating point and
    // rounded. juce::Colour::interpolatedWith truncates to whole steps and stalls short of
    // the target; this snaps to the target once a step would no longer move the colour.
    juce::Colour easeColour (juce::Colour current, juce::Colour target, float fraction);

    // Keeps the shared typefaces and grain textures alive for as long as the holder lives.
    std::shared_ptr<void> acquireFonts();

    // Weight 0 Light, 1 Regular, 2 Medium, 3 SemiBold (clamped).
    juce::Font font (float height, int weight = 1, float kerning = 0.0f);
    juce::Font monoFont (float height, float kerning = 0.0f);

    void glowText (juce::Graphics& g, const juce::String& label, juce::Rectangle<float> area,
                   const juce::Font& font, juce::Justification justification, juce::Colour textColour,
                   juce::Colour glowColour, float glowAlpha, float glowRadius);

    juce::Image renderMask (int width, int height, std::function<void (juce::Graphics&)> draw, int radius);
    void boxBlur (juce::Image& image, int radius);
    juce::Image toAlphaMask (const juce::Image& image);
    juce::Image loadMask (const void* data, int size);
    juce::Image makeGlow (const juce::Image& image);
    void drawGlowImage (juce::Graphics& g, const juce::Image& glow, const juce::Image& core,
                        juce::Colour colour, float level);
    // What drawGlowImage draws, as one ARGB picture of the masks' size (both masks the same size),
    // for owners that keep it and copy it 1:1. Drawn into `image`, whose pixels are reused when
    // it has that size already (a glow that follows the signal is drawn anew every frame).
    // False, and nothing drawn, at a level of 0.002 or less.
    bool renderGlowImage (juce::Image& image, const juce::Image& glow, const juce::Image& core, juce::Colour colour,
                          float level);
    // Adds a mask's shape in a colour onto an ARGB image of the same size. Done per pixel: JUCE's
    // alpha-channel fill turns a soft mask into an edge table with an edge per pixel, which costs
    // milliseconds for a glow.
    void addTintedMask (juce::Image& target, const juce::Image& mask, juce::Colour colour);
    juce::Image rescaleImage (const juce::Image& image, int width, int height);
    void paintPanel (juce::Graphics& g, const juce::Component& component);
    void drawTintedImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> dest,
                          juce::Colour colour);
    juce::Image grainFrame (int index);
} // namespace Theme

void drawRadialGlow (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float alpha);
void drawEllipticalGlow (juce::Graphics& g, juce::Point<float> centre, float radiusX, float radiusY,
                         juce::Colour colour, float alpha);
} // namespace qtx::ui
