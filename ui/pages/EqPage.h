#pragma once

#include "ui/Page.h"
#include "ui/pages/EqFaders.h"
#include "ui/widgets/DialKnob.h"
#include "ui/widgets/FootSwitch.h"
#include "ui/widgets/GlowImageCache.h"

#include <memory>

namespace qtx::ui
{
/** The EQ tab: ten band faders over the live spectrum with the response curve across them, two
    shelf dials and the foot switch that turns the EQ on and off. Everything on the page dims and
    darkens with the switch's lamp. Positions are the page picture's own pixels. */
class EqPage : public Page
{
public:
    explicit EqPage (QuentarixProcessor& processor);

    void refresh() override;
    void layoutPage() override;
    void paintPage (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

    EqFaders faders;
    DialKnob lowShelfDial { 0 };
    DialKnob highShelfDial { 0 };
    FootSwitch eqSwitch;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> lowShelfAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> highShelfAttachment;

private:
    /** Component pixels per design pixel. */
    float designScale() const { return (float) getWidth() / frame.width; }
    void paintStatusBar (juce::Graphics&, float lamp) const;
    void paintPedal (juce::Graphics&, float lamp);
    void paintLabel (juce::Graphics&, float lamp);

    // The large glows, kept as images: filled gradients this size cost milliseconds a paint.
    detail::GlowImageCache panelGlow;
    detail::GlowImageCache pedalGlow;
    detail::GlowImageCache labelGlow[2]; // "EQ OFF", "EQ ON"
};
} // namespace qtx::ui
