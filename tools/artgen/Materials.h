#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "assets/ArtLayout.h"

// The generator's drawing kit: surface textures, bevels, shadows, legends and glow-mask
// strokes shared by every picture, so the five pages look like one product.
namespace qtx::artgen
{
using Rect = juce::Rectangle<float>;

inline Rect rect (art::Box b) { return { b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1 }; }
inline Rect slitRect (art::Slit s) { return { s.cx - s.w / 2, s.cy - s.h / 2, s.w, s.h }; }

// Textures, generated pixel by pixel from a fixed seed.
juce::Image brushedMetal (int w, int h, juce::Colour base, float contrast, int seed);
juce::Image tolex (int w, int h, juce::Colour base, float contrast, int seed);
juce::Image grilleCloth (int w, int h, juce::Colour base, juce::Colour thread, int seed);
juce::Image grain (int w, int h, juce::Colour base, float contrast, int seed);

// Fills a shape with a texture drawn at the shape's bounds.
void fillWithTexture (juce::Graphics& g, const juce::Path& shape, const juce::Image& texture);

void softShadow (juce::Graphics& g, const juce::Path& shape, juce::Point<float> offset, int radius, float alpha);
void innerShadow (juce::Graphics& g, const juce::Path& shape, int radius, float alpha);
// Raised: lit from above; recessed: the light catches the lower edge.
void bevel (juce::Graphics& g, const juce::Path& shape, float width, float strength, bool raised);
void sheen (juce::Graphics& g, const juce::Path& shape, float topAlpha, float bottomAlpha);
void vignette (juce::Graphics& g, Rect area, float strength);
void screw (juce::Graphics& g, juce::Point<float> centre, float radius, float angle);
void recess (juce::Graphics& g, Rect area, float corner, juce::Colour fill);
void glassPane (juce::Graphics& g, Rect area, float corner);

// Legends in Rajdhani: light ink with a faint drop shadow.
void printText (juce::Graphics& g, const juce::String& text, Rect area, float height, int weight, float kerning,
                juce::Colour colour, juce::Justification just = juce::Justification::centred);

// Scale marks around a dial seat, over the 270 degrees of travel; marks nearer the top than
// clearTop degrees are left out where a label sits close above the dial.
void dialScale (juce::Graphics& g, juce::Point<float> centre, float innerRadius, float outerRadius, int marks,
                juce::Colour colour, float clearTop = 0.0f);

// Glow masks are single-channel images on the page grid: a blurred halo plus a tighter core.
juce::Image blankMask (int w, int h);
void addGlow (juce::Image& mask, const std::function<void (juce::Graphics&)>& shape, int haloRadius, float haloLevel,
              int coreRadius, float coreLevel);
void clearMask (juce::Image& mask, const juce::Path& area);

juce::Path roundedRect (Rect r, float corner);
juce::Path circle (juce::Point<float> c, float radius);

// A page-sized opaque canvas: warm near-black with a little grain and a vignette.
juce::Image pageCanvas (juce::Colour base, int seed);
} // namespace qtx::artgen
