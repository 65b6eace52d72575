#pragma once

#include "core/QuentarixProcessor.h"
#include "ui/widgets/ArtButton.h"
#include "ui/widgets/DialKnob.h"
#include "ui/widgets/GlowImageCache.h"
#include "ui/widgets/ModuleToggle.h"
#include "ui/widgets/TunerDisplay.h"

#include <functional>
#include <memory>

namespace qtx::ui
{
/** The strip along the bottom of the window (design size 1600 x 112): gate, compressor and
    doubler with their switches, dials and read-outs, the tuner switch and read-out, and DONATE.
    The editor polls it once per timer tick. */
class Footer : public juce::Component
{
public:
    /** `donationAddress` is the full address DONATE leads to; the footer only shows it. */
    Footer (QuentarixProcessor& processor, const juce::String& donationAddress);

    /** Eases the gate lamp and gain-reduction meter, and runs the tuner while it is on. */
    void tick();

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    /** Opens the donation page; the footer itself never starts a browser. */
    std::function<void()> onDonate;

    ModuleToggle gateToggle, compToggle, doublerToggle, tunerToggle;
    DialKnob gateDial, compDial, doublerDial;
    TunerDisplay tunerDisplay;
    ArtButton donateButton;

    float gateLamp = 0.0f;
    float gainReductionShown = 0.0f; // dB

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    void bindSection (ModuleToggle& toggle, DialKnob& dial, const char* switchID, const juce::String& title);
    void setTunerActive (bool on);
    void paintBackground (juce::Graphics& g);
    void paintReadout (juce::Graphics& g, DialKnob& dial, const ModuleToggle& toggle,
                       juce::Rectangle<float> area, juce::Justification justification);
    void paintGainReduction (juce::Graphics& g) const;
    void paintGateLamp (juce::Graphics& g) const;
    float scale() const { return (float) getHeight() / 112.0f; }

    QuentarixProcessor& processor;

    // The panel art, captions and fixed texts cost milliseconds to draw; the lamp and meter
    // repaint them thirty times a second. Rebuilt when a section switch or the accent changes.
    detail::GlowImageCache background;

    // After the dials, so they are destroyed first.
    std::unique_ptr<SliderAttachment> gateAttachment, compAttachment, doublerAttachment;
};
} // namespace qtx::ui
