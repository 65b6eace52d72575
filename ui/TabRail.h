#pragma once

#include "core/QuentarixProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace qtx::ui
{
/** The column of the five section tabs at the window's left edge. A left click selects a
    section's page; a right click switches the section on or off, as one change gesture. A
    section that is off shows greyed with a "BYPASS" tag. */
class TabRail : public juce::Component
{
public:
    static constexpr int numTabs = 5;

    explicit TabRail (QuentarixProcessor& processor);
    ~TabRail() override;

    static juce::String sectionParameterID (int index);
    static juce::String tabLabel (int index);

    bool isSectionOff (int index) const;
    int tabAt (juce::Point<float> position) const;
    juce::Rectangle<float> tabBounds (int index) const;
    void toggleSection (int index);

    /** Reads the five sections' states; repaints when any changed since the last call. */
    void refreshSectionStates();

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** To a screen reader the rail is a choice of sections: the shown one is its value.
        Public so it can be tested where no window exists to ask for it. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::function<void (int)> onSelect;
    std::array<juce::Image, numTabs> icons;
    int selectedTab = 1;
    int hoveredTab = -1;
    QuentarixProcessor* processor;
    std::array<bool, numTabs> sectionOff {};

private:
    /** Where one tab's parts lie, in rail pixels. */
    struct TabGeometry
    {
        juce::Rectangle<float> icon, label, plate, bar, tag;
    };

    /** Everything the rail's picture depends on. */
    struct Look
    {
        juce::Rectangle<int> bounds;
        int parentWidth;
        float scale;
        int selected, hovered;
        std::array<bool, numTabs> off;
        juce::Colour accent, accentLight;

        bool operator== (const Look& other) const;
    };

    float unit() const;
    void select (int index);
    TabGeometry geometry (int index) const;
    Look currentLook (float scale) const;
    void render (juce::Graphics& g, const Look& look);
    void paintPanel (juce::Graphics& g, const Look& look);
    void paintTab (juce::Graphics& g, int index, const Look& look);
    void paintSelection (juce::Graphics& g, int index, const TabGeometry& tab, bool off);
    void paintIconGlow (juce::Graphics& g, int index, const TabGeometry& tab);
    void drawIcon (juce::Graphics& g, int index, juce::Rectangle<float> area, juce::Colour colour, float scale);

    // The picture changes only with the look (a hover, a selection, a section switched): kept
    // at the device's pixel size and copied 1:1, as the window repaints the rail under the grain.
    juce::Image picture;
    std::optional<Look> pictureLook;
    // The panel art under the tabs changes only with the size and scale.
    juce::Image panel;
    std::optional<Look> panelLook;
    // The icons at their size on the device: tinting a picture while scaling it costs
    // many times a tint of one already at size.
    std::array<juce::Image, numTabs> iconsAtSize;
    bool rightButtonPressed = false;
};
} // namespace qtx::ui
