#pragma once

#include "ui/Page.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace qtx::test
{

/** The size of a page inside the window at the three window widths the tests use. */
struct PageSize
{
    int windowWidth, width, height;
};
inline constexpr PageSize pageSizes[] { { 1200, 1128, 468 }, { 1600, 1504, 624 }, { 2560, 2406, 998 } };

/** Where a control's centre belongs on its page, in the page's design coordinates. */
struct Seat
{
    const char* name;
    const juce::Component* control;
    juce::Point<float> design;
};

/** The points, on a grid of `step` pixels, that two sibling controls both take clicks at. The
    hit tests decide, not the bounds: a round dial does not claim its square's corners.
    Nested controls are checked among their own siblings. */
std::vector<juce::String> pointsClaimedTwice (const juce::Component& page, int step);

/** The visible controls (anything that takes clicks itself) reaching outside the page. */
std::vector<juce::String> controlsOutside (const juce::Component& page);

/** At each window size: no point taken by two controls, every control inside the page; at
    1600 x 800 every seated control's centre within 2 pixels of its seat on the picture.
    `seats` is called after each resize. */
void expectSoundLayout (ui::Page& page, const std::function<std::vector<Seat>()>& seats);

/** A window's screen for one component, without a window: repaint requests collect into a
    dirty region, and flush paints only that region over the picture kept from before, as a
    window does. What the screen then shows can be compared with a full repaint, which finds
    regions a component forgot to repaint and glows that spill past what it repainted.
    The component owns the screen once installed. */
class PartialRepaintScreen : public juce::CachedComponentImage
{
public:
    static PartialRepaintScreen& installOn (juce::Component& component, float scale);

    /** Paints what was asked for since the last flush over the kept picture. */
    void flush();

    /** Where the kept picture differs from a full repaint of the component as it is now (a
        channel off by more than `tolerance`); empty when the screen is right. */
    juce::Rectangle<int> staleArea (int tolerance = 2);

    const juce::Image& picture() const { return screen; }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override {}

private:
    PartialRepaintScreen (juce::Component& component, float scale);
    juce::Image paintWhole() const;

    juce::Component& owner;
    const float scale;
    juce::Image screen;
    juce::RectangleList<int> dirty;
};

} // namespace qtx::test
