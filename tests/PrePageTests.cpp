#include "PageTestSupport.h"
#include "ProcessorTestSupport.h"
#include "WidgetTestSupport.h"

#include "ui/Theme.h"
#include "ui/pages/PrePage.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace qtx::test
{
namespace
{
using ui::PrePage;
using L = PrePage::Layout;

constexpr int ticksToSettle = 40; // a foot switch lamp settles in about 20 ticks

class PrePageTest : public ::testing::Test
{
protected:
    PrePageTest()
    {
        page.setSize (1504, 624);
        page.setVisible (true); // hit tests find nothing in a hidden page
    }

    ~PrePageTest() override
    {
        ui::Theme::accent = savedAccent;
        ui::Theme::accentLight = savedAccentLight;
    }

    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
            page.refresh();
    }

    juce::Point<int> pointAt (float x, float y) const { return page.toComponent (x, y).roundToInt(); }

    /** What takes a click at a design point, as the window would find it. */
    juce::Component& controlAt (float x, float y)
    {
        auto* c = page.getComponentAt (pointAt (x, y));
        EXPECT_NE (c, nullptr);
        return c != nullptr ? *c : page;
    }

    void clickAt (float x, float y)
    {
        auto& c = controlAt (x, y);
        Pointer (c).click (c.getLocalPoint (&page, pointAt (x, y).toFloat()));
    }

    /** The page's own paint (picture and lights, no controls) at a display scale. */
    juce::Image paintOnly (float scale)
    {
        juce::Image image (juce::Image::RGB, juce::roundToInt (1504 * scale), juce::roundToInt (624 * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        page.paint (g);
        return image;
    }

    std::shared_ptr<void> fonts = ui::Theme::acquireFonts();
    const juce::Colour savedAccent = ui::Theme::accent, savedAccentLight = ui::Theme::accentLight;
    QuentarixProcessor processor;
    PrePage page { processor };
};

// Every control on its seat in the picture, none outside the page, no point taken twice: the
// SYNC key sits in the ARP dial's square, so only the key and the dial's circle may take clicks.
TEST_F (PrePageTest, ControlsSitOnTheirSeatsAndNeverShareAPoint)
{
    expectSoundLayout (page, [this]
                       {
                           std::vector<Seat> seats;
                           const auto centre = [] (const L::Span& s)
                           { return juce::Point<float> ((s.x1 + s.x2) / 2.0f, (s.y1 + s.y2) / 2.0f); };
                           for (size_t i = 0; i < 6; ++i)
                           {
                               seats.push_back ({ "synth dial", &page.synthDials[i], { L::synthDialX[i], L::synthDialY } });
                               seats.push_back ({ "city dial", &page.cityDials[i], { L::cityDials[i].x, L::cityDials[i].y } });
                           }
                           seats.push_back ({ "SYNC", &page.syncButton, { L::syncCentre.x, L::syncCentre.y } });
                           seats.push_back ({ "synth switch", &page.synthSwitch, { L::synthSwitchX, L::switchY } });
                           seats.push_back ({ "city switch", &page.citySwitch, { L::citySwitchX, L::switchY } });
                           seats.push_back ({ "synth mode", &page.synthModeSwitch, centre (L::synthMode) });
                           seats.push_back ({ "city mode", &page.cityModeSwitch, centre (L::cityMode) });
                           seats.push_back ({ "mix bar", &page.cityMixBar, centre (L::mixBar) });
                           return seats;
                       });
}

TEST_F (PrePageTest, TheKnobFaceTurnsArpAndTheKeyTogglesSync)
{
    // A point on the ARP knob's face that lies inside the SYNC latch's bounds.
    const juce::Point<float> face { 1020.0f, 690.0f };
    ASSERT_TRUE (page.syncButton.getBounds().contains (pointAt (face.x, face.y)));

    auto& arp = controlAt (face.x, face.y);
    EXPECT_EQ (&arp, &page.synthDials[2]);
    Pointer dial (arp);
    const auto from = arp.getLocalPoint (&page, pointAt (face.x, face.y).toFloat());
    dial.down (from);
    dial.drag (from.translated (0.0f, -40.0f));
    dial.up (from.translated (0.0f, -40.0f));
    EXPECT_GT (getParameter (processor, "synArp"), 0.0f);
    EXPECT_EQ (getParameter (processor, "synSync"), 0.0f);

    EXPECT_EQ (&controlAt (L::syncKeyCentre.x, L::syncKeyCentre.y), &page.syncButton);
    clickAt (L::syncKeyCentre.x, L::syncKeyCentre.y);
    EXPECT_EQ (getParameter (processor, "synSync"), 1.0f);

    // Pressed on the key but let go on the caption, over the knob: no click.
    Pointer latch (page.syncButton);
    const auto key = page.syncButton.area.getCentre();
    latch.down (key);
    latch.up (page.syncButton.getLocalPoint (&page, pointAt (face.x, face.y).toFloat()));
    EXPECT_EQ (getParameter (processor, "synSync"), 1.0f);
}

// A switch's lamp, the lights it dims and the LED under it, per pedal.
struct PedalCase
{
    const char* name;
    const char* parameterID;
    float switchX;
    std::function<ui::FootSwitch& (PrePage&)> footSwitch;
    std::function<std::array<ui::DialKnob, 6>& (PrePage&)> dials;
    std::function<float (PrePage&)> dimmedBrightness; // a word switch, the mix bar
};

TEST_F (PrePageTest, LampsAndLedsFollowTheSwitchesAndTheParametersSetFromOutside)
{
    const PedalCase cases[] {
        { "SYNTH", "synOn", L::synthSwitchX, [] (PrePage& p) -> ui::FootSwitch& { return p.synthSwitch; },
          [] (PrePage& p) -> std::array<ui::DialKnob, 6>& { return p.synthDials; },
          [] (PrePage& p) { return p.synthModeSwitch.brightness; } },
        { "CITY", "cityOn", L::citySwitchX, [] (PrePage& p) -> ui::FootSwitch& { return p.citySwitch; },
          [] (PrePage& p) -> std::array<ui::DialKnob, 6>& { return p.cityDials; },
          [] (PrePage& p) { return std::min (p.cityModeSwitch.brightness, p.cityMixBar.brightness); } },
    };

    const auto ledBrightness = [this] (float x)
    { return pixelAt (snapshot (page, 1.0f), page.toComponent (x, L::ledY), 1.0f).getBrightness(); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& footSwitch = c.footSwitch (page);
        const float unlit = ledBrightness (c.switchX);

        // Set by the host or a preset: the lamp eases in over the ticks, the dials and words brighten.
        setParameter (processor, c.parameterID, 1.0f);
        EXPECT_EQ (footSwitch.lamp, 0.0f);
        tick();
        EXPECT_NEAR (footSwitch.lamp, 0.28f, 1e-6f);
        tick (ticksToSettle);
        EXPECT_EQ (footSwitch.lamp, 1.0f);
        for (auto& dial : c.dials (page))
            EXPECT_NEAR (dial.glowLevel, 1.0f, 0.003f); // smaller changes are not worth a repaint
        EXPECT_FLOAT_EQ (c.dimmedBrightness (page), 1.0f);
        const float lit = ledBrightness (c.switchX);
        EXPECT_GT (lit, unlit + 0.2f);

        // Bypassed, the pedal's lights drop to about a third of their lit strength.
        setParameter (processor, "bypass", 1.0f);
        const float bypassed = ledBrightness (c.switchX);
        EXPECT_GT (bypassed, unlit);
        EXPECT_LT (bypassed - unlit, 0.5f * (lit - unlit));
        setParameter (processor, "bypass", 0.0f);

        // A click on the stomp area turns it off again.
        clickAt (c.switchX, L::switchY);
        EXPECT_EQ (getParameter (processor, c.parameterID), 0.0f);
        tick (ticksToSettle);
        EXPECT_EQ (footSwitch.lamp, 0.0f);
        for (auto& dial : c.dials (page))
            EXPECT_NEAR (dial.glowLevel, 0.45f, 0.003f);
        EXPECT_FLOAT_EQ (c.dimmedBrightness (page), 0.0f);
        EXPECT_NEAR (ledBrightness (c.switchX), unlit, 0.01f);
    }
}

TEST_F (PrePageTest, TheSyncLampFollowsItsParameterDimmedWhileSynthIsOff)
{
    setParameter (processor, "synSync", 1.0f);
    tick (ticksToSettle);
    EXPECT_EQ (page.syncButton.lamp, 1.0f);
    EXPECT_FLOAT_EQ (page.syncButton.brightness, 0.35f);

    setParameter (processor, "synOn", 1.0f);
    tick (ticksToSettle);
    EXPECT_FLOAT_EQ (page.syncButton.brightness, 1.0f);

    setParameter (processor, "synSync", 0.0f);
    tick (ticksToSettle);
    EXPECT_EQ (page.syncButton.lamp, 0.0f);
}

TEST_F (PrePageTest, TheLightsBreatheWithWhatAPedalPublishesOnlyWhileItIsOn)
{
    const auto lightBrightness = [this]
    {
        const auto shot = paintOnly (1.0f);
        return pixelAt (shot, page.toComponent (L::synthLights[1].x, L::synthLights[1].y), 1.0f).getBrightness();
    };

    processor.synth.synthLevel = 1.0f; // as the audio thread publishes it
    tick (ticksToSettle);
    EXPECT_EQ (page.synthLevel, 0.0f); // the pedal is off: its level is not followed

    setParameter (processor, "synOn", 1.0f);
    processor.synth.synthLevel = 0.0f;
    tick (ticksToSettle);
    const float quiet = lightBrightness();

    processor.synth.synthLevel = 1.0f;
    tick (ticksToSettle);
    EXPECT_GT (page.synthLevel, 0.99f);
    EXPECT_GT (lightBrightness(), quiet + 0.05f);

    processor.city.humLevel = 1.0f;
    setParameter (processor, "cityOn", 1.0f);
    tick (ticksToSettle);
    EXPECT_GT (page.cityHum, 0.99f);
    setParameter (processor, "cityOn", 0.0f);
    tick (ticksToSettle);
    EXPECT_LT (page.cityHum, 0.01f);
}

// The unlit CITY picture covers the CITY half exactly while CITY is off, fades out as its lamp
// rises and is gone once it is lit; it returns as CITY goes off again.
TEST_F (PrePageTest, TheUnlitCityArtShowsExactlyWhileCityIsOff)
{
    const auto lit = juce::ImageCache::getFromMemory (BinaryData::page_pre_jpg, BinaryData::page_pre_jpgSize);
    const auto unlit = juce::ImageCache::getFromMemory (BinaryData::pre_off_jpg, BinaryData::pre_off_jpgSize);

    // Inside the CITY window, clear of every light and control.
    const auto window = page.designRect (2800.0f, 780.0f, 2950.0f, 1030.0f).toNearestInt();

    struct Difference
    {
        int largest = 0;
        double mean = 0.0;
    };
    const auto compare = [] (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        Difference d;
        double sum = 0.0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                const int diff = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                             std::abs (p.getBlue() - q.getBlue()) });
                d.largest = std::max (d.largest, diff);
                sum += diff;
            }
        d.mean = sum / std::max (1, area.getWidth() * area.getHeight());
        return d;
    };

    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const int w = juce::roundToInt (1504 * scale), h = juce::roundToInt (624 * scale);
        const auto litPicture = ui::Theme::rescaleImage (lit, w, h);
        const auto unlitPicture = ui::Theme::rescaleImage (unlit, w, h);
        const int seam = juce::roundToInt (page.toComponent (L::offStripX, 0.0f).x * scale);
        const juce::Rectangle<int> cityPart (seam, 0, w - seam, h), synthPart (0, 0, seam, h);
        const auto cityWindow = window * scale;
        ASSERT_GT (compare (litPicture, unlitPicture, cityWindow).mean, 8.0); // the two pictures differ there

        // Off: the CITY half is the unlit picture pixel for pixel, the SYNTH half the page picture.
        auto shot = paintOnly (scale);
        EXPECT_LE (compare (shot, unlitPicture, cityPart).largest, 1);
        EXPECT_LE (compare (shot, litPicture, synthPart).largest, 1);

        setParameter (processor, "cityOn", 1.0f);
        tick();
        shot = paintOnly (scale);
        EXPECT_GT (compare (shot, unlitPicture, cityWindow).mean, 2.0); // fading...
        EXPECT_GT (compare (shot, litPicture, cityWindow).mean, 2.0);

        tick (ticksToSettle);
        EXPECT_LE (compare (paintOnly (scale), litPicture, cityWindow).largest, 1); // ...and gone

        setParameter (processor, "cityOn", 0.0f);
        tick (ticksToSettle);
        EXPECT_LE (compare (paintOnly (scale), unlitPicture, cityPart).largest, 1);
    }
}

TEST_F (PrePageTest, RepaintsNothingOnceBothPedalsAreOffAndSettled)
{
    setParameter (processor, "synOn", 1.0f);
    tick (ticksToSettle);
    setParameter (processor, "synOn", 0.0f);
    tick (ticksToSettle);

    auto& counter = RepaintCounter::installOn (page);
    tick (10);
    EXPECT_EQ (counter.repaints, 0);

    // A foot switch held down keeps the page repainting: its press shows on the page.
    Pointer stomp (page.synthSwitch);
    stomp.down (page.synthSwitch.getLocalBounds().getCentre().toFloat());
    counter.repaints = 0;
    tick (3);
    EXPECT_GE (counter.repaints, 3);
    stomp.up (page.synthSwitch.getLocalBounds().getCentre().toFloat());
}

/** Collects where a component asks to be repainted, without a window. The component owns it. */
struct RepaintArea : juce::CachedComponentImage
{
    static RepaintArea& installOn (juce::Component& component)
    {
        auto* recorder = new RepaintArea();
        component.setCachedComponentImage (recorder);
        return *recorder;
    }

    juce::Rectangle<int> area;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return false; }
    bool invalidate (const juce::Rectangle<int>& r) override
    {
        area = area.isEmpty() ? r : area.getUnion (r);
        return false;
    }
    void releaseResources() override {}
};

TEST_F (PrePageTest, APedalThatIsOnRepaintsItsOwnSideOnly)
{
    const float seam = page.toComponent (L::offStripX, 0.0f).x;
    struct Case { const char* on; bool synthSide; };
    for (const auto& c : { Case { "synOn", true }, Case { "cityOn", false } })
    {
        SCOPED_TRACE (c.on);
        setParameter (processor, c.on, 1.0f);
        tick (ticksToSettle);

        auto& repainted = RepaintArea::installOn (page);
        tick (3);
        EXPECT_TRUE (c.synthSide ? repainted.area.getRight() <= seam + 2 : repainted.area.getX() >= seam - 2)
            << repainted.area.toString();
        EXPECT_EQ (repainted.area.getHeight(), page.getHeight());

        page.setCachedComponentImage (nullptr);
        setParameter (processor, c.on, 0.0f);
        tick (ticksToSettle);
    }
}

// After each action and its refresh ticks, what the page's own repaints left on the screen
// equals a full repaint.
TEST_F (PrePageTest, PartialRepaintsLeaveNothingStale)
{
    processor.prepareToPlay (48000.0, 512);
    constexpr int samplesPerTick = 1584; // 33 ms at 48 kHz
    const auto riff = pluckedRiff (48000.0, 48000);
    const std::vector<float> silence (48000, 0.0f);

    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        processor.presetManager->applyPreset (0);
        tick (ticksToSettle);
        auto& screen = PartialRepaintScreen::installOn (page, scale);

        const auto ticks = [&] (int count)
        {
            for (int i = 0; i < count; ++i)
            {
                page.refresh();
                screen.flush();
            }
        };
        const auto play = [&] (const std::vector<float>& signal)
        {
            for (size_t pos = 0; pos + samplesPerTick <= signal.size(); pos += samplesPerTick)
            {
                processInBlocks (processor, { signal.begin() + (long) pos, signal.begin() + (long) (pos + samplesPerTick) },
                                 { 512 });
                ticks (1);
            }
        };
        const auto applyPreset = [&] (const char* name)
        {
            auto& entries = processor.presetManager->entries;
            const auto found = std::find_if (entries.begin(), entries.end(), [name] (auto& e) { return e.name == name; });
            ASSERT_NE (found, entries.end());
            processor.presetManager->applyPreset ((int) (found - entries.begin()));
        };
        const auto hoverDial = [&] (ui::DialKnob& dial, bool on)
        {
            Pointer pointer (dial);
            const auto centre = dial.getLocalBounds().getCentre().toFloat();
            on ? pointer.enter (centre) : pointer.exit (centre);
        };

        struct Action
        {
            const char* name;
            std::function<void()> act;
        };
        const Action actions[] {
            { "SYNTH on", [&] { clickAt (L::synthSwitchX, L::switchY); } },
            { "CITY on", [&] { clickAt (L::citySwitchX, L::switchY); } },
            { "SYNC on", [&] { clickAt (L::syncKeyCentre.x, L::syncKeyCentre.y); } },
            { "QUENTARIX", [&] { clickAt (1635.0f, 1398.0f); } },
            { "RAIN", [&] { clickAt (3490.0f, 1472.0f); } },
            { "MIX", [&] { clickAt (3300.0f, 1336.0f); } },
            { "hover ARP", [&] { hoverDial (page.synthDials[2], true); } },
            { "leave ARP", [&] { hoverDial (page.synthDials[2], false); } },
            { "hover HUM", [&] { hoverDial (page.cityDials[1], true); } },
            { "leave HUM", [&] { hoverDial (page.cityDials[1], false); } },
            { "channel", [&]
              {
                  // As the editor does: the accent follows the channel and the window repaints.
                  setParameter (processor, "channel", 1.0f);
                  processor.accentColour = ui::Theme::channelAccent[1];
                  processor.accentLightColour = ui::Theme::channelAccentLight[1];
                  page.repaint();
              } },
            // The editor repaints the whole window when the plug-in's bypass changes.
            { "bypass", [&] { setParameter (processor, "bypass", 1.0f); page.repaint(); } },
            { "bypass off", [&] { setParameter (processor, "bypass", 0.0f); page.repaint(); } },
            { "riff", [&] { play (riff); } },
            { "silence", [&] { play (silence); } },
            { "SYNTH off", [&] { clickAt (L::synthSwitchX, L::switchY); } },
            { "CITY off", [&] { clickAt (L::citySwitchX, L::switchY); } },
            { "preset", [&] { applyPreset ("R2-D69"); } },
            { "riff with preset", [&] { play (riff); } },
            { "Init", [&] { applyPreset ("Init"); } },
        };

        for (const auto& action : actions)
        {
            SCOPED_TRACE (action.name);
            action.act();
            EXPECT_TRUE (screen.staleArea().isEmpty()) << "at once: " << screen.staleArea().toString();
            ticks (ticksToSettle);
            EXPECT_TRUE (screen.staleArea().isEmpty()) << "settled: " << screen.staleArea().toString();
        }

        page.setCachedComponentImage (nullptr);
    }
}
} // namespace
} // namespace qtx::test
