/*
 * Declares the routines that paint each generated picture and return it as a juce::Image; a flag
 * or index argument picks a variant, such as a lit state, a dial style or a tab.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One routine per embedded picture.
namespace qtx::artgen
{
juce::Image paintAmpPage (bool lit);
juce::Image paintAmpStage();
juce::Image paintAmpGlow();
juce::Image paintPrePage (bool cityLit);
juce::Image paintPreGlow();
juce::Image paintPostPage();
juce::Image paintPostGlow();
juce::Image paintEqPage();
juce::Image paintDarkPage();
juce::Image paintChrome();
juce::Image paintDial (int style);
juce::Image paintDialGlow (int style);
juce::Image paintIcon (int tab);
juce::Image paintLogo();
juce::Image paintAppIcon();
} // namespace qtx::artgen
