/*
 * Tests the amp page against a prepared processor. They cover where controls and drawn lamps sit,
 * whether partial repaints cover every change, meters and valve glow following audio, what
 * silenced states show, AUTO calibration through the page, channel colours, locks surviving a
 * preset, and the page's text readings. The fixture feeds audio in 1584-sample slices and ticks
 * after each one, so the page sees audio and ticks interleaved as in the editor. Pixel checks take
 * snapshots at scale 1 and compare colours by summed channel differences.
 */
#include "PageTestSupport.h"
#include "ProcessorTestSupport.h"
#include "WidgetTestSupport.h"

#include "assets/ArtLayout.h"
#include "ui/Theme.h"
#include "ui/pages/AmpPage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qtx::test
{
namespace
{
using ui::AmpPage;
namespace L = ui::ampLayout;

constexpr double rate = 48000.0;
constexpr int samplesPerTick = 1584; // 33 ms of audio between two editor ticks

std::vector<float> sine (float peak, double seconds)
{
    // The length truncates, so 2.5 s at 48 kHz gives 120000 samples.
    std::vector<float> x ((size_t) (seconds * rate));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = peak * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * (double) i / rate);
    return x;
}

std::vector<float> silence (double seconds) { return std::vector<float> ((size_t) (seconds * rate), 0.0f); }

/** A page-unit point (1504 across the page) as a design point of the page's frame. */
juce::Point<float> fromPageUnits (float x, float y)
{
    // x scales from page units to the frame's width. y is counted in the page's 624-unit height
    // and offset by the frame's top, so y = 312 lands halfway down the frame.
    return { x * L::frame.width / L::pageUnits, L::frame.top + y / 624.0f * L::frame.height };
}

int colourDistance (juce::Colour a, juce::Colour b)
{
    // Summed absolute RGB differences, from 0 to 765, with alpha ignored.
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}

/** The average colour distance of two snapshots over an area. */
double meanDistance (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += colourDistance (a.getPixelAt (x, y), b.getPixelAt (x, y));
    // The max keeps an empty area from dividing by zero; such an area gives 0.
    return sum / std::max (1, area.getWidth() * area.getHeight());
}

// Sum of RGB from 0 to 765; tests compare against margins of 150 or 200 on this scale.
int brightness (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }

/** A prepared processor and its amp page at the 1600 x 800 window's page size, ticked as the
    editor ticks it: the accent eased toward the channel's colour, then the page refreshed. */
class AmpPageTest : public ::testing::Test
{
protected:
    AmpPageTest()
    {
        // Prepared for 512-sample blocks, the size that play and the silenced cases pass to
        // processInBlocks.
        processor.prepareToPlay (rate, 512);
        // 1504 wide, the same count as the page units that fromPageUnits divides by.
        page.setSize (1504, 624);
    }

    // Painting copies the processor's accent into the theme, which every widget shares.
    ~AmpPageTest() override
    {
        // Restored so the next test starts from the theme's own accent, since painting copies the
        // processor's accent into the shared theme.
        ui::Theme::accent = savedAccent;
        ui::Theme::accentLight = savedAccentLight;
    }

    void tick()
    {
        // The channel parameter is rounded and clamped to 0..2 so it always indexes the
        // three-entry accent tables.
        const int channel = juce::jlimit (0, 2, juce::roundToInt (getParameter (processor, "channel")));
        // Eased with factor 0.25 per tick, not set outright, which is why tests tick 20 to 40
        // times before reading colours.
        processor.accentColour = ui::Theme::easeColour (processor.accentColour, ui::Theme::channelAccent[channel], 0.25f);
        processor.accentLightColour = ui::Theme::easeColour (processor.accentLightColour,
                                                             ui::Theme::channelAccentLight[channel], 0.25f);
        // Refreshed after the accent update so this tick's colours are the ones the page reads.
        page.refresh();
        // Only the repaint test installs a screen; flushing paints what the tick asked to repaint
        // so stale areas show up tick by tick.
        if (screen != nullptr)
            screen->flush();
    }

    void ticks (int count)
    {
        for (int i = 0; i < count; ++i)
            tick();
    }

    /** Plays the signal through the processor with an editor tick every 33 ms of audio. */
    void play (const std::vector<float>& signal)
    {
        // The last slice may be shorter: a 0.6 s riff (28800 samples) gives 18 full slices and a
        // final one of 288 samples.
        for (size_t pos = 0; pos < signal.size(); pos += samplesPerTick)
        {
            const auto end = std::min (signal.size(), pos + samplesPerTick);
            processInBlocks (processor, std::vector<float> (signal.begin() + (long) pos, signal.begin() + (long) end), { 512 });
            // One tick per slice, so meter falls and peak holds advance with the audio's time.
            tick();
        }
    }

    juce::Colour pixelAtDesign (const juce::Image& shot, float x, float y) const
    {
        // Design coordinates go through page.toComponent and are read at scale 1, matching the
        // snapshots taken here.
        return pixelAt (shot, page.toComponent (x, y), 1.0f);
    }

    /** The window the valves stand in, in the page's pixels. */
    juce::Rectangle<int> valveWindow() const
    {
        const auto& w = art::amp::valveWindow;
        // k converts the art's coordinates to page pixels, scaling by the page's width over
        // art::pageWidth.
        const float k = (float) page.getWidth() / (float) art::pageWidth;
        return juce::Rectangle<float> (w.x1 * k, w.y1 * k, (w.x2 - w.x1) * k, (w.y2 - w.y1) * k).toNearestInt();
    }

    /** The middle of an LED segment of a meter, counted from the bottom. */
    juce::Point<float> segmentCentre (float meterX, int segment) const
    {
        // u is pixels per page unit.
        const float u = (float) page.getWidth() / L::pageUnits;
        // The meter's height is split into 24 LED segments.
        const float pitch = (L::meterBottom - L::meterTop) / 24.0f;
        // Segment 0 is the bottom one; segment 8's centre sits 8.5 pitches above meterBottom.
        return { meterX * u, (L::meterBottom - ((float) segment + 0.5f) * pitch) * u };
    }

    // Declared first so the accent is saved before the page is constructed or painted; members
    // initialise in declaration order.
    const juce::Colour savedAccent = ui::Theme::accent, savedAccentLight = ui::Theme::accentLight;
    QuentarixProcessor processor;
    // Declared before the page, so the fonts outlive it.
    std::shared_ptr<void> fonts = ui::Theme::acquireFonts();
    AmpPage page { processor };
    // Null except while the repaint test has a screen installed.
    PartialRepaintScreen* screen = nullptr;
};

TEST_F (AmpPageTest, ControlsSitOnTheirSeatsAndNeverShareAPoint)
{
    expectSoundLayout (page, [this]
    {
        std::vector<Seat> seats;
        for (size_t i = 0; i < page.dials.size(); ++i)
            seats.push_back ({ qtx::ampKnobs[i].name, &page.dials[i], { L::dialX[i], L::dialY } });

        const auto* cs = L::channelSwitch;
        // The switch's seat is the midpoint of its four-value box, pairing values 0 and 2 for x
        // and 1 and 3 for y.
        seats.push_back ({ "channel switch", &page.channelSwitch, { 0.5f * (cs[0] + cs[2]), 0.5f * (cs[1] + cs[3]) } });
        seats.push_back ({ "power rocker", &page.powerSwitch, { L::powerX, L::powerY } });
        seats.push_back ({ "OCT -1", &page.octaveButton, { L::octaveX, L::octaveY } });
        // The meter-side buttons are laid out in page units and converted with fromPageUnits,
        // unlike the dials and switches.
        seats.push_back ({ "AUTO", &page.autoButton, fromPageUnits (L::inX, L::wideButtonY) });
        seats.push_back ({ "input lock", &page.inputLockButton, fromPageUnits (L::inX, L::lockY) });
        seats.push_back ({ "LIMIT", &page.limiterButton, fromPageUnits (L::outX, L::wideButtonY) });
        seats.push_back ({ "limiter lock", &page.limiterLockButton, fromPageUnits (L::outX, L::lockY) });
        return seats;
    });
}

TEST_F (AmpPageTest, TheChannelLampsAndAKeysAreaLieWhereThePictureDrawsThem)
{
    // The switch and the keys are placed as boxes; what they draw inside is placed separately.
    for (size_t i = 0; i < 3; ++i)
    {
        // Each lamp centre is mapped from the switch's coordinates to the page's and must match
        // the layout within 0.01.
        const auto lamp = page.getLocalPoint (&page.channelSwitch, page.channelSwitch.ledCentres[i]);
        EXPECT_LE (lamp.getDistanceFrom (page.toComponent (L::channelLampX, L::channelLampY[i])), 0.01f) << i;
        // positions are local to the switch, so the switch's position is added before testing
        // containment.
        const auto row = page.channelSwitch.positions[i] + page.channelSwitch.getPosition().toFloat();
        EXPECT_TRUE (row.contains (lamp)) << "a press on lamp " << i << " selects its channel";
    }
    const auto key = page.octaveButton.area + page.octaveButton.getPosition().toFloat();
    EXPECT_LE (key.getCentre().getDistanceFrom (page.toComponent (L::octaveX, L::octaveKeyY)), 0.01f);
    const auto rocker = page.powerSwitch.area + page.powerSwitch.getPosition().toFloat();
    // The rocker is allowed a 1-pixel tolerance, looser than the 0.01 used for the key.
    EXPECT_LE (rocker.getCentre().getDistanceFrom (page.toComponent (L::powerX, L::powerY)), 1.0f);
}

TEST_F (AmpPageTest, WhatThePageRepaintsCoversEverythingThatChanged)
{
    const auto riff = pluckedRiff (rate, (int) (0.6 * rate));
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE ("display scale " + juce::String (scale));
        // Repeated at display scales 1 and 2, since rounding of repaint areas differs with scale.
        screen = &PartialRepaintScreen::installOn (page, scale);

        const auto pressAndRelease = [] (juce::Component& c, juce::Point<float> p) { Pointer (c).click (p); };
        const auto centreOf = [] (juce::Component& c) { return c.getLocalBounds().toFloat().getCentre(); };

        struct Action
        {
            const char* name;
            std::function<void()> run;
        };
        // Run in order, each starting from what the previous left: the two power presses switch
        // off, then on again.
        const Action actions[] {
            { "signal started", [&] { play (riff); } },
            { "CLEAN chosen", [&] { pressAndRelease (page.channelSwitch, page.channelSwitch.positions[0].getCentre()); } },
            { "CRUNCH chosen", [&] { pressAndRelease (page.channelSwitch, page.channelSwitch.positions[1].getCentre()); } },
            { "amp switched off", [&] { pressAndRelease (page.powerSwitch, centreOf (page.powerSwitch)); } },
            { "amp switched on", [&] { pressAndRelease (page.powerSwitch, centreOf (page.powerSwitch)); } },
            { "OCT -1 pressed", [&] { pressAndRelease (page.octaveButton, page.octaveButton.area.getCentre()); } },
            { "AUTO pressed", [&] { pressAndRelease (page.autoButton, centreOf (page.autoButton)); play (riff); } },
            { "input gain locked", [&] { pressAndRelease (page.inputLockButton, centreOf (page.inputLockButton)); } },
            { "limiter switched off", [&] { pressAndRelease (page.limiterButton, centreOf (page.limiterButton)); } },
            { "limiter locked", [&] { pressAndRelease (page.limiterLockButton, centreOf (page.limiterLockButton)); } },
            { "GAIN dial hovered", [&] { Pointer (page.dials[0]).enter (centreOf (page.dials[0])); } },
            { "GAIN dial left", [&] { Pointer (page.dials[0]).exit ({ 0.0f, 0.0f }); } },
            { "preset applied", [&] { processor.presetManager->applyPreset (3); } },
            { "bypassed", [&] { setParameter (processor, "bypass", 1.0f); play (riff); } },
            { "engaged", [&] { setParameter (processor, "bypass", 0.0f); } },
            { "signal stopped", [&] { play (silence (3.0)); } },
        };

        for (const auto& action : actions)
        {
            action.run();
            // 20 ticks let eased colours, meters and lamps settle before stale pixels are checked.
            ticks (20);
            // One level more than the default: the triangle lamps' eight stacked anti-aliased strokes
            // round a pixel differently when the repaint clip cuts them.
            const auto stale = screen->staleArea (3);
            EXPECT_TRUE (stale.isEmpty()) << action.name << ": stale " << stale.toString();
        }

        // Removes the screen's cached image so the next scale installs its own; with screen null,
        // tick stops flushing.
        page.setCachedComponentImage (nullptr);
        screen = nullptr;
    }
}

TEST_F (AmpPageTest, AQuietPageRepaintsNothing)
{
    play (pluckedRiff (rate, (int) (0.5 * rate)));
    // Four seconds of silence lets meters, peaks and glow reach rest before repaints are counted.
    play (silence (4.0));

    auto& counter = RepaintCounter::installOn (page);
    ticks (60);
    EXPECT_EQ (counter.repaints, 0);
}

TEST_F (AmpPageTest, MetersRiseWithASignalAndFallBackWithSilence)
{
    // Set before the first tick, so the page takes it as its starting count and shows no flash.
    processor.attackCount = 5; // a count from before the page existed is no pick attack
    tick();
    EXPECT_EQ (page.flash, 0.0f);
    ticks (40); // the power lamp settles
    const auto quiet = snapshot (page, 1.0f);

    // The ninth segment from the bottom of each meter, lit only by a clearly loud signal.
    const auto inLed = segmentCentre (L::inX, 8), outLed = segmentCentre (L::outX, 8);

    play (pluckedRiff (rate, (int) (1.0 * rate)));
    const auto loud = snapshot (page, 1.0f);
    EXPECT_GT (page.inMeter, 0.3f);
    EXPECT_GT (page.outMeter, 0.3f);
    EXPECT_GT (brightness (pixelAt (loud, inLed, 1.0f)), brightness (pixelAt (quiet, inLed, 1.0f)) + 150) << "IN LEDs lit";
    EXPECT_GT (brightness (pixelAt (loud, outLed, 1.0f)), brightness (pixelAt (quiet, outLed, 1.0f)) + 150) << "OUT LEDs lit";
    EXPECT_GT (meanDistance (loud, quiet, valveWindow()), 20.0) << "the valves glow";

    play (silence (4.0));
    // 4 s is about 122 ticks of silence, enough for peaks to reach exactly zero.
    EXPECT_EQ (page.inPeak, 0.0f);
    EXPECT_EQ (page.outPeak, 0.0f);
    EXPECT_LT (page.inMeter, 0.01f);
    const auto after = snapshot (page, 1.0f);
    // The valve window must return to within a mean distance of 1 of the quiet picture.
    EXPECT_LT (meanDistance (after, quiet, valveWindow()), 1.0);
    for (const auto p : { inLed, outLed })
        EXPECT_LE (colourDistance (pixelAt (after, p, 1.0f), pixelAt (quiet, p, 1.0f)), 6) << p.toString();
}

TEST_F (AmpPageTest, WhileTheAmpIsSilencedTheValvesStayDarkAndTheInputMeterStillReads)
{
    struct Case
    {
        const char* name;
        std::function<void (QuentarixProcessor&)> silence;
        // Only the bypass case also requires the OUT peak to stay at zero.
        bool outputReads;
    };
    const Case cases[] {
        { "plug-in bypassed", [] (QuentarixProcessor& p) { setParameter (p, "bypass", 1.0f); }, false },
        { "tuner on", [] (QuentarixProcessor& p) { p.tunerActive = true; }, true },
        { "amp off", [] (QuentarixProcessor& p) { setParameter (p, "ampOn", 0.0f); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh processor and page per case, so no silencing carries into the next.
        QuentarixProcessor p;
        p.prepareToPlay (rate, 512);
        AmpPage silenced (p);
        silenced.setSize (1504, 624);
        c.silence (p);

        const auto riff = pluckedRiff (rate, (int) (1.0 * rate));
        for (size_t pos = 0; pos < riff.size(); pos += samplesPerTick)
        {
            const auto end = std::min (riff.size(), pos + samplesPerTick);
            processInBlocks (p, std::vector<float> (riff.begin() + (long) pos, riff.begin() + (long) end), { 512 });
            // Only refresh, no tick, so the accent isn't eased here.
            silenced.refresh();
        }

        EXPECT_EQ (silenced.inMeter, 0.0f);
        EXPECT_EQ (silenced.outMeter, 0.0f);
        EXPECT_EQ (silenced.flash, 0.0f);
        EXPECT_GT (silenced.inPeak, 0.1f) << "the IN meter follows the input";
        if (! c.outputReads)
        {
            EXPECT_EQ (silenced.outPeak, 0.0f);
        }
    }
}

TEST_F (AmpPageTest, AutoThroughThePageSetsTheInputGainTheCalibrationComputes)
{
    // Starts from +5 dB to show that the result doesn't depend on the previous gain.
    setParameter (processor, "inGain", 5.0f);
    Pointer (page.autoButton).click (page.autoButton.getLocalBounds().toFloat().getCentre());
    EXPECT_EQ (processor.getCalibrationState(), 1);

    // 2.5 s gives progress 0.5, so the measurement spans about 5 s; the next 2.7 s take it past
    // its end.
    play (sine (0.5f, 2.5));
    EXPECT_NEAR (page.autoButton.progress, 0.5f, 0.02f) << "the button shows how far the measurement is";

    play (sine (0.5f, 2.7));
    // Runs the message loop for 150 ms so the processor's timer can apply the result.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (150); // the processor's timer takes the result
    tick();

    EXPECT_EQ (processor.getCalibrationState(), 0);
    // A 0.5 peak is about -6.02 dBFS, so a -2 dB gain brings it to about -8 dB.
    EXPECT_NEAR (getParameter (processor, "inGain"), -2.0f, 0.051f) << "a 0.5 peak is brought to -8 dB";
    EXPECT_EQ (page.autoButton.progress, 0.0f);
}

TEST_F (AmpPageTest, ASecondAutoShowsNoProgressUntilTheNewMeasurementCounts)
{
    struct Case { const char* before; double seconds; };
    // 5.2 s lets the first measurement finish; 2.5 s leaves it halfway.
    const Case cases[] { { "after a finished measurement", 5.2 }, { "during a measurement", 2.5 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.before);
        const auto pressAuto = [this] { Pointer (page.autoButton).click (page.autoButton.getLocalBounds().toFloat().getCentre()); };
        pressAuto();
        play (sine (0.5f, c.seconds));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (150); // the processor's timer takes a result

        // The second press must reset the shown progress rather than keep the earlier
        // measurement's.
        pressAuto(); // no audio reaches the processor after this, as with no device open
        tick();
        EXPECT_EQ (processor.getCalibrationState(), 1);
        EXPECT_EQ (page.autoButton.progress, 0.0f);

        play (sine (0.5f, 1.0));
        // One second of the new measurement reads 0.2, consistent with a 5 s measurement.
        EXPECT_NEAR (page.autoButton.progress, 0.2f, 0.02f) << "the new measurement counts from 0";
    }
}

TEST_F (AmpPageTest, TheChannelSwitchChangesTheLitLampAndTheValvesColour)
{
    const auto& valve = L::valves[2];
    const auto lampColour = [this] (int channel)
    {
        const auto lamp = page.getLocalPoint (&page.channelSwitch, page.channelSwitch.ledCentres[(size_t) channel]);
        return pixelAt (snapshot (page, 1.0f), lamp, 1.0f);
    };
    const auto valveColour = [&]
    {
        play (sine (0.5f, 0.5));
        // Samples a point 0.3 of the valve's height above its y, after half a second of sine has
        // made it glow.
        return pixelAtDesign (snapshot (page, 1.0f), valve.x, valve.y - 0.3f * valve.height);
    };

    std::array<juce::Colour, 3> valves;
    // Order 0, 2, 1 so each switch starts from a different previous channel.
    for (int channel : { 0, 2, 1 })
    {
        SCOPED_TRACE (channel);
        Pointer (page.channelSwitch).click (page.channelSwitch.positions[(size_t) channel].getCentre());
        EXPECT_EQ (getParameter (processor, "channel"), (float) channel);
        ticks (40); // the editor eases the accent over about a second

        for (int other = 0; other < 3; ++other)
            if (other != channel)
            {
                // The lit lamp must be brighter than each other lamp by more than 200 of the 765
                // brightness range.
                EXPECT_GT (brightness (lampColour (channel)), brightness (lampColour (other)) + 200) << "lamp " << other;
            }
        valves[(size_t) channel] = valveColour();
    }

    // CLEAN glows white, CRUNCH orange, LEAD red.
    const auto warmth = [] (juce::Colour c) { return c.getRed() - c.getBlue(); };
    // Warmth is red minus blue, so CRUNCH must exceed CLEAN by more than 40.
    EXPECT_LT (warmth (valves[0]) + 40, warmth (valves[1]));
    EXPECT_LT (valves[2].getGreen() + 20, valves[1].getGreen()) << "LEAD is redder than CRUNCH";
}

TEST_F (AmpPageTest, LockedValuesSurviveAPreset)
{
    struct Case
    {
        bool locked;
        float inGainAfter, limitOnAfter;
    };
    // Locked, preset 0 leaves gain at 6 and the limiter off. Unlocked, the preset's 0 dB and
    // limiter-on apply.
    for (const auto& c : { Case { true, 6.0f, 0.0f }, Case { false, 0.0f, 1.0f } })
    {
        SCOPED_TRACE (c.locked ? "locked" : "unlocked");
        // The buttons toggle, so a button is clicked only when its state differs from the case.
        if (c.locked != page.inputLockButton.on)
            Pointer (page.inputLockButton).click (page.inputLockButton.getLocalBounds().toFloat().getCentre());
        if (c.locked != page.limiterLockButton.on)
            Pointer (page.limiterLockButton).click (page.limiterLockButton.getLocalBounds().toFloat().getCentre());
        ASSERT_EQ (getParameter (processor, "inLock"), c.locked ? 1.0f : 0.0f);
        ASSERT_EQ (getParameter (processor, "limitLock"), c.locked ? 1.0f : 0.0f);

        setParameter (processor, "inGain", 6.0f);
        if (page.limiterButton.on)
            Pointer (page.limiterButton).click (page.limiterButton.getLocalBounds().toFloat().getCentre());
        ASSERT_EQ (getParameter (processor, "limitOn"), 0.0f);

        processor.presetManager->applyPreset (0);
        EXPECT_FLOAT_EQ (getParameter (processor, "inGain"), c.inGainAfter);
        EXPECT_EQ (getParameter (processor, "limitOn"), c.limitOnAfter);
        EXPECT_EQ (page.limiterButton.on, c.limitOnAfter >= 0.5f) << "the LIMIT button shows it";
    }
}

TEST (AmpPageReadings, ReadTheEdgeValuesAsTheyShouldShow)
{
    // The -200 dB floor lets every tested level convert to a gain.
    const auto db = [] (float decibels) { return juce::Decibels::decibelsToGain (decibels, -200.0f); };
    struct Case { juce::String shown, expected; };
    const Case cases[] {
        { AmpPage::meterReading (0.0f), "-INF" },
        { AmpPage::meterReading (db (-60.0f)), "-INF" },
        { AmpPage::meterReading (db (-59.9f)), "-59.9" },
        { AmpPage::meterReading (1.0f), "0.0" },
        { AmpPage::inputGainReading (0.0f), "0.0 dB" },
        { AmpPage::inputGainReading (3.0f), "+3.0 dB" },
        { AmpPage::inputGainReading (-6.0f), "-6.0 dB" },
        { AmpPage::limiterReading (false, 5.0f), "OFF" },
        { AmpPage::limiterReading (true, 0.0f), "0 dBFS" },
        { AmpPage::limiterReading (true, 2.34f), "-2.3 dB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.shown, c.expected);
}
} // namespace
} // namespace qtx::test
