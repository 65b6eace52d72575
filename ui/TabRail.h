#pragma once

#include "core/QuentarixProcessor.h"
#include "ui/widgets/GlowImageCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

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

    float unit() const;
    TabGeometry geometry (int index) const;
    void paintPanel (juce::Graphics& g);
    void paintTab (juce::Graphics& g, int index);
    void paintSelection (juce::Graphics& g, int index, const TabGeometry& tab, bool off);
    void paintIconGlow (juce::Graphics& g, int index, const TabGeometry& tab);

    // The panel art and the icon glow only change with the size and scale: kept as images.
    juce::Image panelCache;
    juce::Rectangle<int> panelBounds;
    int panelParentWidth = 0;
    float panelScale = 0.0f;
    juce::Image iconGlow;
    int iconGlowTab = -1;
    float iconGlowUnit = 0.0f;
    detail::GlowImageCache selectionGlow;
    bool rightButtonPressed = false;
};
} // namespace qtx::ui
