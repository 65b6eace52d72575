#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Writes the generated pictures in the kinds the program embeds.
namespace qtx::artgen
{
bool writeJpeg (const juce::Image& image, const juce::File& file, float quality);
// RGBA for images with alpha, RGB for opaque ones.
bool writePng (const juce::Image& image, const juce::File& file);
// 8-bit greyscale PNG from a single-channel image (JUCE's own writer knows only colour PNGs).
bool writeGreyPng (const juce::Image& mask, const juce::File& file);
} // namespace qtx::artgen
