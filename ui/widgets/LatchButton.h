#pragma once

#include "ui/widgets/GlowImageCache.h"
#include "ui/widgets/LampSwitch.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace qtx::ui
{
/** A square latching key with a lamp bar and a caption under it (SYNC, OCT -1), drawn in `area`,
    which the owner sets. `brightness` dims the lamp (the pedal it belongs to may be off). */
class LatchButton : public detail::LampSwitch
{
public:
    LatchButton (juce::RangedAudioParameter& parameter, juce::String label);

    void paint (juce::Graphics&) override;
    /** Only the key takes clicks: the bounds leave room for the caption and the lamp's glow,
        which may lie over a neighbouring control. */
    bool hitTest (int x, int y) override;

    std::function<void()> onChange;
    juce::String subLabel { "-1" };
    float brightness = 1.0f;
    juce::String label;

private:
    void toggle() override;
    void parameterChanged (float value);
    void paintLampBar (juce::Graphics&, juce::Rectangle<float> cap, float energy);

    detail::GlowImageCache glow;

    // Last, so it is destroyed first: no parameter callback reaches the fields above mid-destruction.
    juce::ParameterAttachment attachment;
};
} // namespace qtx::ui
