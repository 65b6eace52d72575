#pragma once

#include "ui/Page.h"
#include "ui/widgets/ChannelSwitch.h"
#include "ui/widgets/DialKnob.h"
#include "ui/widgets/GlowImageCache.h"
#include "ui/widgets/LatchButton.h"
#include "ui/widgets/MiniButton.h"
#include "ui/widgets/RockerSwitch.h"

#include <array>
#include <memory>

namespace qtx::ui
{
/** Where the amp page's controls and lamps sit, in its design frame (the head picture's own
    units: 3872 wide, y from 290 down over 1606.6). The art table in assets/ArtLayout.h is
    checked against these numbers. */
namespace ampLayout
{
    constexpr Page::DesignFrame frame { 290.0f, 1606.6f, 0.0f, 3872.0f };
    constexpr float dialY = 1248.0f, dialSize = 152.0f, badgeY = 1352.0f, badgeHeight = 44.0f;
    constexpr float dialX[] { 1251.1f, 1505.6f, 1760.7f, 2014.2f, 2268.7f, 2524.0f, 2780.8f };
    constexpr float channelSwitch[] { 735.0f, 1046.0f, 1135.0f, 1488.7f }; // x1, y1, x2, y2
    constexpr float channelRowX1 = 905.0f, channelRowX2 = 1105.0f, channelRowHeight = 48.0f;
    constexpr float channelRowY[] { 1192.0f, 1243.5f, 1294.7f };
    constexpr float channelLampX = 939.3f, channelLampY[] { 1216.0f, 1267.5f, 1318.7f }, channelLampRadius = 8.5f;
    constexpr float powerX = 3110.0f, powerY = 1253.0f, powerWidth = 165.6f, powerHeight = 210.0f;
    constexpr float powerKeyWidth = 92.0f, powerKeyHeight = 150.0f;
    constexpr float octaveX = 3083.0f, octaveY = 995.0f, octaveSize = 249.6f, octaveKeyY = 955.0f, octaveKeySize = 104.0f;

    struct Valve { float x, y, halfWidth, height; };
    constexpr Valve valves[] { { 1670.0f, 955.0f, 40.0f, 80.0f }, { 1876.0f, 905.0f, 58.0f, 125.0f },
                               { 2125.0f, 905.0f, 58.0f, 125.0f }, { 2377.0f, 905.0f, 58.0f, 125.0f },
                               { 2573.0f, 955.0f, 40.0f, 80.0f } };
    constexpr float glowStripX1 = 1512.0f, glowStripX2 = 2722.0f, glowStripY = 640.0f, glowStripRadiusY = 40.0f;
    constexpr float jewelX = 2808.0f, jewelY = 937.0f, jewelRadius = 26.0f;
    constexpr float upperTriangle[] { 947.8f, 717.4f, 1041.9f, 717.4f, 994.2f, 804.2f };
    constexpr float lowerTriangle[] { 1896.1f, 1748.6f, 1977.7f, 1748.6f, 1936.9f, 1828.1f };

    // Meters and small buttons are placed in page units: 1504 across the page.
    constexpr float pageUnits = 1504.0f;
    constexpr float inX = 40.0f, outX = 1464.0f;
    constexpr float wideButtonY = 523.0f, lockY = 552.0f, readingY = 574.0f;
    constexpr float wideButtonWidth = 58.0f, wideButtonHeight = 20.0f, lockWidth = 20.0f, lockHeight = 22.0f;
    constexpr float readingWidth = 70.0f, readingHeight = 12.0f;
    constexpr float meterTop = 150.0f, meterBottom = 470.0f, meterLabelTop = 478.0f, meterReadingTop = 494.0f,
                    meterReadingBottom = 508.0f, meterTextWidth = 60.0f;
} // namespace ampLayout

/** The AMP page: the amplifier head with its seven dials, channel switch, power rocker, OCT -1
    key, automatic input gain, locks, limiter and the IN and OUT LED meters; the valves, the head
    and two triangle lamps glow with the signal. The editor refreshes it on every tick, shown or
    not, so its meters keep their history.

    Each tick repaints only the parts whose drawn values moved: the head's glow, each triangle
    lamp, each meter and each reading, compared with what was last asked to be painted. */
class AmpPage : public Page
{
public:
    explicit AmpPage (QuentarixProcessor& processor);
    ~AmpPage() override;

    void refresh() override;
    void layoutPage() override;
    void paintPage (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

    /** The AUTO click: asks the processor for a fresh five-second calibration. */
    void startAutoGain();

    /** "-INF" at -60 dB or below, else the level in dB with one decimal. */
    static juce::String meterReading (float level);
    /** The input gain with one decimal and " dB", "+" before positive values. */
    static juce::String inputGainReading (float decibels);
    /** "OFF", "0 dBFS" or the reduction as "-2.3 dB". */
    static juce::String limiterReading (bool limiterOn, float reductionDb);

    std::array<DialKnob, 7> dials;
    ChannelSwitch channelSwitch;
    RockerSwitch powerSwitch;
    LatchButton octaveButton;
    MiniButton autoButton;
    MiniButton inputLockButton;
    MiniButton limiterButton;
    MiniButton limiterLockButton;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, 7> dialAttachments;

    // Animation, eased by refresh.
    float powerLamp = 0.0f, inMeter = 0.0f, flash = 0.0f, outMeter = 0.0f, inPeak = 0.0f, outPeak = 0.0f, noise = 0.0f;

private:
    /** Everything the page draws itself that changes at run time. */
    struct Look
    {
        float headGlow = 0.0f, valves = 0.0f, strip = 0.0f, jewel = 0.0f, upperLamp = 0.0f, lowerLamp = 0.0f;
        float inFill = 0.0f, outFill = 0.0f; // in lit segments
        juce::String inReading, outReading, gainReading, limiterText;
        bool limiterHot = false;
    };

    /** The repaint areas, in component pixels, set by layoutPage. */
    struct Areas
    {
        juce::Rectangle<int> head, upperLamp, lowerLamp, inMeter, outMeter, gainReading, limiterReading;
    };

    Look currentLook() const;
    void repaintWhatMoved (const Look& look);
    void repaintAround (juce::Rectangle<int> area);
    void easeMeters (bool active);
    void easeFlash (bool active);
    void easePeaks();
    void updatePowerBrightness();
    void updateAutoProgress();
    void updateGlowImages (float scale);
    /** The head's glow picture: rebuilt per pixel when its level or colour moved (JUCE's soft-mask
        fill costs milliseconds), then copied 1:1. */
    void drawHeadGlow (juce::Graphics& g, float scale, juce::Colour colour, float level);

    float pageUnit() const;
    juce::Rectangle<float> pageUnitRect (float cx, float cy, float w, float h) const;
    juce::Path trianglePath (const float* points) const;
    juce::Rectangle<float> triangleArea (const float* points) const;
    float lampLine() const;
    void drawTriangleLamp (juce::Graphics& g, const float* points, float intensity) const;
    void drawInputMeter (juce::Graphics& g, float centreX, float level, const juce::String& label) const;
    void drawReadings (juce::Graphics& g, const Look& look) const;

    const juce::Image glowMask;
    juce::Rectangle<int> glowMaskBounds; // where the mask is not empty, in picture pixels
    juce::Image glowScaled, glowHalo;    // the lit part, at the device's pixel size
    juce::Rectangle<int> glowDevice;     // where that lies, in device pixels
    float glowScale = 0.0f;
    juce::Image headGlow;                // both layers at the current level and colour, copied 1:1
    bool headGlowLit = false;
    float headGlowLevel = 0.0f;
    juce::Colour headGlowColour;
    std::array<detail::GlowImageCache, 5> valveGlows, valveCores;
    detail::GlowImageCache stripGlow, jewelGlow;

    Areas areas;
    Look painted;
    juce::Colour paintedAccent;
    juce::uint32 lastAttackCount = 0;
    bool attackCountSeen = false;
    juce::Random random { 7730 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpPage)
};
} // namespace qtx::ui
