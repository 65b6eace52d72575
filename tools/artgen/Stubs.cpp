/*
 * Each painter returns a fixed-size image without drawing anything of its own, and any argument it
 * takes is ignored. Pages are flat pageCanvas fills, glows are blank masks, and the chrome is a
 * grain texture. Dials, icons and the logo are cleared ARGB images, and the app icon is a cleared
 * RGB image.
 */
#include "Pictures.h"
#include "Materials.h"
namespace qtx::artgen {
juce::Image paintPrePage (bool) { return pageCanvas (juce::Colour (0xff0c0a09), 1); }
juce::Image paintPreGlow() { return blankMask (3008, 1248); }
juce::Image paintPostPage() { return pageCanvas (juce::Colour (0xff0c0a09), 1); }
juce::Image paintPostGlow() { return blankMask (3008, 1248); }
juce::Image paintEqPage() { return pageCanvas (juce::Colour (0xff0c0a09), 1); }
juce::Image paintDarkPage() { return pageCanvas (juce::Colour (0xff0a0706), 1); }
juce::Image paintChrome() { return grain (3200, 1600, juce::Colour (0xff141414), 0.05f, 3); }
juce::Image paintDial (int) { return juce::Image (juce::Image::ARGB, 400, 400, true); }
juce::Image paintDialGlow (int) { return blankMask (400, 400); }
juce::Image paintIcon (int) { return juce::Image (juce::Image::ARGB, 112, 112, true); }
juce::Image paintLogo() { return juce::Image (juce::Image::ARGB, 128, 115, true); }
juce::Image paintAppIcon() { return juce::Image (juce::Image::RGB, 512, 512, true); }
}
