#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A registration proof: a page picture with the dials the code places on it drawn at their
// seats, the glow mask lit in the accent colour, and the outlines of everything else the code
// draws over it, so the art can be checked against the layout by eye.
namespace qtx::artgen
{
juce::Image registrationProof (const juce::String& page, const juce::File& artFolder);

// The whole window at twice its design size: panel art, tab icons, logo and one page.
juce::Image editorMock (const juce::String& page, const juce::File& artFolder);
}
