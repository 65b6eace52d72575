#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qtx::ui
{
/** What covers the page of a section that is switched off: a dark veil and a plate naming the
    section, drawn by the editor over its children. */
struct SectionVeil
{
    /** `page` is the page's bounds in the editor; `scale` the editor's width / 1600. */
    static void paint (juce::Graphics& g, juce::Rectangle<int> page, float scale, const juce::String& sectionLabel);
};
} // namespace qtx::ui
