#pragma once

#include "ui/Page.h"
#include "ui/widgets/DialKnob.h"
#include "ui/widgets/FootSwitch.h"
#include "ui/widgets/GlowImageCache.h"
#include "ui/widgets/LatchButton.h"
#include "ui/widgets/LightBarSlider.h"
#include "ui/widgets/WordSwitch.h"

#include <array>
#include <memory>

namespace qtx::ui
{
/** The PRE-FX page: the SYNTH and CITY pedals drawn as page art, with their dials, foot
    switches, mode words, the SYNC key and the MIX bar. The page lights the pedals from their
    on state and from what the two pedals publish (synth level, arpeggio steps, sweep, hum,
    cutoff), and fades the unlit CITY picture in while CITY is off.

    Everything drawn on each paint that is costly is kept at the device's pixel size and copied
    1:1: the SYNTH glow picture (cropped to where it glows, tinted once per colour), the unlit
    CITY strip and each light. A pedal that is on animates on every tick; the page then
    repaints that pedal's side only, unless both are on. */
class PrePage : public Page
{
public:
    explicit PrePage (QuentarixProcessor& processor);
    ~PrePage() override;

    void refresh() override;
    void layoutPage() override;
    void paintPage (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

    /** Where everything sits, in the page's design units (the page picture spans x 230..3700,
        y 230..1670). */
    struct Layout
    {
        struct Spot { float x, y; };
        struct Span { float x1, y1, x2, y2; };
        struct Light { float x, y, a, b; }; // a light's centre and its two extents

        static constexpr float dialSize = 176.0f;
        static constexpr float synthDialY = 727.0f;
        static constexpr float synthDialX[6] { 442, 707, 977, 1251, 1525, 1798 };
        static constexpr Spot cityDials[6] { { 2234, 727 }, { 2490, 727 }, { 2234, 972 },
                                             { 2490, 972 }, { 2234, 1222 }, { 2491, 1222 } };
        // The latch's bounds hold its key, the key's glow and the caption, and end short of the
        // PATTERN dial's shadow: JUCE paints a child only where its bounds meet the repainted
        // region, so a latch repaint reaching into the shadow would wipe it.
        static constexpr Spot syncCentre { 1075, 657 };
        static constexpr float syncSize = 124.0f;
        static constexpr Spot syncKeyCentre { 1075, 637 };
        static constexpr float syncKeySize = 60.0f;
        static constexpr float switchY = 1368.0f, switchSize = 171.6f;
        static constexpr float synthSwitchX = 1107.0f, citySwitchX = 3120.0f;
        static constexpr float ledY = 1273.0f;
        static constexpr Span synthMode { 1367, 1357, 1748, 1439 };
        static constexpr Span synthWords[2] { { 1397, 1387, 1486, 1409 }, { 1552, 1387, 1718, 1409 } };
        static constexpr Span cityMode { 3333, 1431, 3556, 1514 };
        static constexpr Span cityWords[2] { { 3363, 1461, 3433, 1484 }, { 3463, 1461, 3516, 1484 } };
        static constexpr Span mixBar { 3220, 1266, 3562, 1362 };
        static constexpr Span mixBarLine { 3250, 1336, 3532, 1336 };
        static constexpr float offStripX = 2035.0f; // the unlit CITY picture covers x from here on

        static constexpr Light synthLights[8] { { 859, 939, 14, 70 },   { 1203, 920, 95, 12 }, { 1316, 997, 14, 70 },
                                                { 1462, 927, 14, 40 },  { 1539, 927, 14, 40 }, { 1663, 1012, 14, 80 },
                                                { 702, 1082, 60, 12 },  { 770, 1132, 30, 10 } };
        static constexpr Light cityLights[4] { { 3122, 670, 150, 14 }, { 3122, 1137, 150, 14 },
                                               { 2698, 980, 14, 80 },  { 3432, 895, 14, 110 } };
        static constexpr Spot warmPoints[3] { { 3020, 890 }, { 3135, 870 }, { 3260, 905 } };
        static constexpr Span cityStrip { 2778, 1336, 2989, 1336 };
    };

    std::array<DialKnob, 6> synthDials;
    std::array<DialKnob, 6> cityDials;
    LatchButton syncButton;
    FootSwitch synthSwitch;
    FootSwitch citySwitch;
    WordSwitch synthModeSwitch;
    WordSwitch cityModeSwitch;
    LightBarSlider cityMixBar;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, 12> dialAttachments;

    juce::Image glowMask;

    float synthLevel = 0.0f;
    float stepFlash = 0.0f;
    float citySweep = 0.0f;
    float cityHum = 0.0f;
    float cityCutoff = 0.0f;
    float spinner = 0.0f;
    juce::Random random { 31 };

private:
    /** Pictures rescaled once per device pixel size, drawn 1:1. */
    struct DevicePictures
    {
        juce::Image glow, halo;   // the SYNTH glow mask and its bright core, cropped to where they are lit
        juce::Point<int> glowOrigin;
        juce::Image glowLit, haloLit; // the two in their colours at full strength, drawn at the glow's level
        juce::Colour litColour;
        juce::Image offStrip;     // the unlit CITY part of the off picture
        int offStripX = 0;
        juce::Point<int> pixelSize;
    };

    /** value += (target - value) x (rise or fall); true when it moved by more than 0.003. */
    static bool smoothToward (float& value, float target, float rise, float fall);

    void updateDevicePictures (float scale);
    void paintSynthGlow (juce::Graphics&, float scale, float synthA);
    void paintSynthLights (juce::Graphics&, float synthA);
    void paintCityLights (juce::Graphics&, float cityA);
    void drawPedalLamp (juce::Graphics&, const FootSwitch&, float x, juce::Colour, float dim);
    void drawLight (juce::Graphics&, detail::GlowImageCache&, float x, float y, float radiusX, float radiusY,
                    juce::Colour, float alpha);

    DevicePictures pictures;
    std::array<detail::GlowImageCache, 8> synthLightGlows;
    std::array<detail::GlowImageCache, 4> cityLightGlows;
    std::array<detail::GlowImageCache, 3> warmGlows;
    detail::GlowImageCache synthLedGlow, cityLedGlow, stripGlow, synthLampGlow, cityLampGlow;
};
} // namespace qtx::ui
