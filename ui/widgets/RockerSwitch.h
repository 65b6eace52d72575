#pragma once

#include "ui/widgets/GlowImageCache.h"
#include "ui/widgets/LampSwitch.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace qtx::ui
{
/** A lit rocker (amp power, the K-unit module switches), drawn in `area`, which the owner sets. */
class RockerSwitch : public detail::LampSwitch
{
public:
    /** The flag is accepted for the callers' sake and changes nothing. */
    explicit RockerSwitch (juce::RangedAudioParameter& parameter, bool unused = false);

    void paint (juce::Graphics&) override;

    std::function<void (bool)> onChange;

private:
    void toggle() override;
    juce::Rectangle<float> glowArea() const override;
    float glowRadius() const { return 1.1f * area.getHeight(); }
    void parameterChanged (float value);
    void paintOffFace (juce::Graphics&, float strength) const;

    detail::GlowImageCache glow;

    // Last, so it is destroyed first: no parameter callback reaches the fields above mid-destruction.
    juce::ParameterAttachment attachment;
};
} // namespace qtx::ui
