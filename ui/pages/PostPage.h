#pragma once

#include "core/ParameterLayout.h"
#include "ui/Page.h"
#include "ui/pages/PostAnimation.h"
#include "ui/pages/PostScreens.h"
#include "ui/widgets/DialKnob.h"
#include "ui/widgets/RockerSwitch.h"

#include <array>
#include <memory>

namespace qtx::ui
{
/** The PRE/POST tab: the K-7730 unit. Twenty module cards (rocker, MIX dial, main dial) in four
    section columns, a "PRE ▸ AMP" tag on the modules that run before the amplifier, and screens
    and lamps that show what the unit is doing.

    refresh repaints the animated areas only, each with the whole reach of its glows; a rocker
    repaints its glow and its tag with it. */
class PostPage : public Page
{
public:
    /** One module's card. */
    struct ModuleControls
    {
        std::unique_ptr<RockerSwitch> onSwitch;
        DialKnob mixDial { 3 };
        DialKnob mainDial { 3 };
        // After the dials they drive, so they go first.
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> mixAttachment, mainAttachment;
    };

    explicit PostPage (QuentarixProcessor& processor);
    ~PostPage() override;

    void refresh() override;
    void layoutPage() override;
    void paintPage (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

    /** A rocker moved: lights or dims the module's dials and repaints its tag. */
    void setModuleGlow (int module, bool on);

    /** Where a module's "PRE ▸ AMP" tag is drawn. */
    juce::Rectangle<float> tagArea (int module) const;
    /** Whether a module's tag is lit: its rocker is on and the plug-in is not bypassed. */
    bool tagLit (int module) const;

    std::array<ModuleControls, numKUnitModules> cards;
    PostAnimation animation;

private:
    void repaintAnimatedAreas();
    void repaintModuleLamps();
    /** Everything a rocker's lamp lights: its glow and its tag. */
    juce::Rectangle<int> rockerReach (int module) const;
    /** A lamp and the widest reach of its glow. */
    juce::Rectangle<float> lampReach (juce::Rectangle<float> lamp) const;
    juce::Rectangle<float> moduleLamp (int section, int index) const;
    juce::Rectangle<float> sectionLamp (int section) const;
    juce::Rectangle<float> screenArea (int section) const;
    juce::Rectangle<float> mainScreenArea() const;
    float designUnit() const;

    void paintPageGlow (juce::Graphics&);
    void drawLamp (juce::Graphics&, juce::Rectangle<float> lamp, float v, float baseAlpha, const PostScreens::Colours&) const;
    void drawModuleLamps (juce::Graphics&, const PostScreens::Colours&) const;
    void drawPreAmpTag (juce::Graphics&, int module) const;

    PostScreens screens;
    juce::Image glowMask, glowScaled, glowSoft; // the masks at the device's pixel size, built on first paint
    detail::GlowImageCache pageGlow;             // the masks lit in the glow's colour
    std::array<float, 4 * 5 + 4> shownLamps {};  // the lamp values last repainted
    bool bypassShown = false;
};
} // namespace qtx::ui
