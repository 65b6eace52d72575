/*
 * Drives CabPage and its two CabSlot panels against a real QuentarixProcessor prepared at 48 kHz
 * with 512-sample blocks. The fixture feeds audio in ticks of 1584 samples and calls page.refresh
 * after each tick. PartialRepaintScreen checks that each change repaints every pixel that differs
 * from a full paint. Other tests map pointer positions in the front and side views to micPos and
 * micDist, and check that IR mode and a switched-off slot ignore the mouse. The rest cover impulse
 * file loading, refused files, missing-file status and the dimming of slot B. All pixel
 * coordinates rely on the size set in the constructor, where one pixel is one design unit.
 */
#include "PageTestSupport.h"
#include "ProcessorTestSupport.h"
#include "TestFiles.h"
#include "WidgetGestureTable.h"
#include "WidgetTestSupport.h"

#include "assets/ArtLayout.h"
#include "ui/Theme.h"
#include "ui/pages/CabPage.h"

#include <gtest/gtest.h>

#include <functional>

namespace qtx::test
{
namespace
{
using ui::CabSlot;

constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;
// 1584 / 48000 = 0.033 s.
constexpr int tickSamples = 1584; // 33 ms of audio

class CabPageTest : public ::testing::Test
{
protected:
    CabPageTest()
    {
        processor.prepareToPlay (sampleRate, blockSize);
        page.setSize (1504, 624); // a 1600 x 800 window: the slots are 720 wide, one pixel per design unit
    }

    /** An impulse file whose first 25 ms are at full level and whose last 75 ms are silent. */
    juce::File halfLoudImpulse (const juce::String& name)
    {
        // 4800 samples at 48 kHz is 100 ms and 1200 samples is 25 ms; the loud part changes sign
        // on every sample.
        juce::AudioBuffer<float> samples (1, 4800);
        samples.clear();
        for (int i = 0; i < 1200; ++i)
            samples.setSample (0, i, i % 2 == 0 ? 0.5f : -0.5f);
        // temp[name] names a file inside the temporary folder, which is written here and returned
        // for loading.
        const auto file = temp[name];
        EXPECT_TRUE (writeWavFile (file, samples));
        return file;
    }

    void playRiff (double seconds)
    {
        // The riff is cut into whole ticks and any shorter tail is dropped: 0.5 s gives 24000
        // samples, 15 ticks of 1584 (23760 samples) and 240 samples unplayed.
        const auto riff = pluckedRiff (sampleRate, (int) (seconds * sampleRate));
        for (size_t pos = 0; pos + tickSamples <= riff.size(); pos += tickSamples)
        {
            // The casts to long are for the vector iterator arithmetic; each tick is processed in
            // 512-sample blocks before the page refreshes.
            processInBlocks (processor, { riff.begin() + (long) pos, riff.begin() + (long) (pos + tickSamples) }, { blockSize });
            page.refresh();
        }
    }

    // Declared first so the fonts are loaded before page is built; the members below are
    // initialised in declaration order, and page needs processor.
    std::shared_ptr<void> fonts = ui::Theme::acquireFonts();
    TemporaryFolder temp;
    QuentarixProcessor processor;
    ui::CabPage page { processor };
    // References into the page's own slots, valid only as long as page lives.
    CabSlot& slotA = page.slotA;
    CabSlot& slotB = page.slotB;
};

bool differ (const juce::Image& a, const juce::Image& b)
{
    // Compares over a's size and stops at the first differing pixel; the caller passes snapshots
    // of the same component, so both images have the same size.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return true;
    return false;
}

juce::Point<float> centreOf (const juce::Component& c) { return c.getLocalBounds().toFloat().getCentre(); }

juce::Point<float> rightHalfOf (const juce::Component& c)
{
    // Three quarters of the width at mid height; on an 80-wide switch that is x 60. Clicking there
    // picks the right-hand side of two-way switches and steps selectors.
    return { 0.75f * (float) c.getWidth(), 0.5f * (float) c.getHeight() };
}

TEST_F (CabPageTest, LayoutIsSound)
{
    expectSoundLayout (page, [this]
    {
        std::vector<Seat> seats;
        const CabSlot* slots[] { &slotA, &slotB };
        for (int i = 0; i < 2; ++i)
        {
            const auto& box = art::cab::slots[i];
            // Each seat sits at the centre of its art::cab::slots box, whose design units are page
            // pixels at this size.
            seats.push_back ({ i == 0 ? "slot A" : "slot B", slots[i], { (box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2 } });
        }
        return seats;
    });
}

// Every action repaints what it changed: the screen, repainted only where asked, matches a full paint.
TEST_F (CabPageTest, RepaintsEverythingThatChanges)
{
    const auto file = halfLoudImpulse ("Room.wav");

    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        // Each scale gets its own screen, so the same action list is checked at scale 1 and at
        // scale 2.
        auto& screen = PartialRepaintScreen::installOn (page, scale);

        const auto click = [] (juce::Component& c, juce::Point<float> at) { Pointer (c).click (at); };
        // The actions run in order and build on each other's state: the SIM switch undoes the
        // earlier IR switch, the cab B enclosure needs cab B on, and the clear needs the file
        // loaded just before it.
        const std::pair<const char*, std::function<void()>> actions[] {
            { "scan line", [] {} },
            { "mode switch to IR", [&] { click (slotA.modeSwitch, rightHalfOf (slotA.modeSwitch)); } },
            { "speaker in IR mode", [&] { click (slotA.speakerSelector, rightHalfOf (slotA.speakerSelector)); } },
            { "impulse rebuilt", [&] { processor.syncCabinetSettings(); } }, // the processor's timer
            { "mode switch to SIM", [&] { click (slotA.modeSwitch, { 2.0f, 2.0f }); } },
            { "speaker", [&] { click (slotA.speakerSelector, rightHalfOf (slotA.speakerSelector)); } },
            { "enclosure", [&] { click (slotA.cabinetSelector, rightHalfOf (slotA.cabinetSelector)); } },
            { "microphone", [&] { click (slotA.micSelector, rightHalfOf (slotA.micSelector)); } },
            { "cab B on", [&] { click (*slotB.cabBToggle, centreOf (*slotB.cabBToggle)); } },
            { "cab B enclosure", [&] { click (slotB.cabinetSelector, rightHalfOf (slotB.cabinetSelector)); } },
            { "hover in the front view", [&] { Pointer (slotA).move (slotA.frontViewArea().getCentre()); } },
            { "microphone dragged", [&] { Pointer p (slotA); p.down (slotA.targetConeRect().getCentre()); p.drag (slotA.targetConeRect().getTopRight()); p.up (slotA.targetConeRect().getTopRight()); } },
            { "pointer leaves", [&] { Pointer (slotA).exit ({ -1.0f, -1.0f }); } },
            { "level", [&] { setParameter (processor, "cabLevelA", -6.0f); } },
            { "impulse loaded", [&] { slotB.loadChosenImpulse (file); } },
            { "impulse cleared", [&] { click (slotB.clearButton, centreOf (slotB.clearButton)); } },
            { "cab B off", [&] { click (*slotB.cabBToggle, centreOf (*slotB.cabBToggle)); } },
            { "channel change", [&]
              {
                  // What the editor does while the accent eases to the new channel's colour.
                  setParameter (processor, "channel", 0.0f);
                  processor.accentColour = ui::Theme::channelAccent[0];
                  processor.accentLightColour = ui::Theme::channelAccentLight[0];
                  page.cachedBackground = {};
                  page.repaint();
              } },
            { "preset applied", [&] { processor.presetManager->applyPreset (3); } },
            { "signal started", [&] { playRiff (0.5); } },
            { "signal stopped", [&] { processInBlocks (processor, std::vector<float> (tickSamples), { blockSize }); } },
        };

        for (const auto& [name, act] : actions)
        {
            SCOPED_TRACE (name);
            act();
            // Two refreshes per action: the second one catches repaints that the first refresh
            // itself left stale, such as animations it started.
            page.refresh();
            EXPECT_TRUE (screen.staleArea().isEmpty()) << screen.staleArea().toString();
            page.refresh();
            EXPECT_TRUE (screen.staleArea().isEmpty()) << screen.staleArea().toString();
        }

        // Clears the page's cached image before the next scale installs its own screen.
        page.setCachedComponentImage (nullptr);
    }
}

// In IR mode without a file the view shows the simulated impulse, which the processor rebuilds
// on its own timer after the parameters moved.
TEST_F (CabPageTest, IrViewChangesInTheSameRefreshAsTheImpulse)
{
    // IR mode with no file loaded, so the view shows the simulated impulse.
    setParameter (processor, "cabMode", 1.0f);
    processor.syncCabinetSettings();
    page.refresh();
    auto& screen = PartialRepaintScreen::installOn (page, 1.0f);

    setParameter (processor, "speaker", 5.0f);
    page.refresh();
    screen.flush();
    // The picture is taken after flush, once the speaker change is drawn but before the impulse
    // rebuild.
    const auto before = screen.picture().createCopy();

    const auto version = processor.cabinets[0].impulseVersion.load();
    processor.syncCabinetSettings(); // the processor's timer
    // The version only moves if syncCabinetSettings rebuilt the impulse, so this guards against a
    // test that passes with nothing changed.
    ASSERT_NE (processor.cabinets[0].impulseVersion.load(), version);

    page.refresh();
    EXPECT_TRUE (screen.staleArea().isEmpty()) << screen.staleArea().toString();

    // The plot is 640 by 236 at (40, 104) inside the slot, the same box the file-loading test
    // reads its trace from.
    const auto plot = slotA.getBoundsInParent().getPosition() + juce::Point<int> (40, 104);
    bool changed = false;
    for (int y = plot.y; y < plot.y + 236 && ! changed; ++y)
        for (int x = plot.x; x < plot.x + 640 && ! changed; ++x)
            changed = screen.picture().getPixelAt (x, y) != before.getPixelAt (x, y);
    EXPECT_TRUE (changed) << "the new impulse was not drawn";
}

// The front view maps the distance from the target cone's centre to the position (the inner 11 %
// of its radius is the cap, 89 % and beyond the edge); the side view maps the pointer to the ruler
// (1 cm at the grille, 30 cm at design x 468). A press already moves the microphone.
TEST_F (CabPageTest, MicrophoneFollowsThePointerInTheViews)
{
    const auto cone = slotA.targetConeRect();
    const float radius = cone.getWidth() / 2.0f;
    // A point share of a radius to the right of the cone's centre; share 2 lies outside the cone.
    const auto onCone = [cone, radius] (float share) { return cone.getCentre().translated (share * radius, 0.0f); };

    // Side view of the 4x12: the grille is at design x 592.4.
    const float grille = 592.4f, farEnd = 468.0f, y = 200.0f;
    // A linear map from centimetres to design x: 30 cm lands on 468, and 1 cm lands near 588.3.
    // The expected values follow 1 to 30 cm mapped onto 0 to 100, so 15.5 cm gives (15.5 - 1) / 29
    // = 50 %, and 0 cm and x 100 clamp to the ends.
    const auto atCm = [=] (float cm) { return juce::Point<float> (grille + (farEnd - grille) * cm / 30.0f, y); };

    struct Case
    {
        const char* name;
        const char* parameter;
        std::vector<std::pair<juce::Point<float>, float>> pointsAndValues; // the press first, then the drags
    };
    const Case cases[] {
        { "front view", "micPos", { { onCone (0.0f), 0.0f }, { onCone (1.0f), 100.0f }, { onCone (0.5f), 50.0f },
                                    { onCone (0.11f), 0.0f }, { onCone (2.0f), 100.0f } } },
        { "side view", "micDist", { { atCm (1.0f), 0.0f }, { atCm (30.0f), 100.0f }, { atCm (15.5f), 50.0f },
                                    { atCm (0.0f), 0.0f }, { { 100.0f, y }, 100.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Pointer pointer (slotA);
        for (size_t i = 0; i < c.pointsAndValues.size(); ++i)
        {
            const auto [point, value] = c.pointsAndValues[i];
            // The first point is the press, so step 0 checks that a press alone already sets the
            // parameter.
            i == 0 ? pointer.down (point) : pointer.drag (point);
            // The tolerance is just over 0.05 so rounding at the mapping's edges still passes.
            EXPECT_NEAR (getParameter (processor, c.parameter), value, 0.051f) << "step " << i;
        }
        pointer.up (c.pointsAndValues.back().first);
    }
}

// A drag in either view is one host gesture on its own parameter.
std::unique_ptr<juce::Component> cabSlotA (QuentarixProcessor& processor)
{
    auto slot = std::make_unique<CabSlot> (processor, 0);
    slot->setSize (720, 600);
    return slot;
}

// Presses at the first point, drags through every later one and releases at the last; the list
// must hold at least one point.
void dragThrough (Pointer& pointer, std::initializer_list<juce::Point<float>> points)
{
    pointer.down (*points.begin());
    for (auto p = points.begin() + 1; p != points.end(); ++p)
        pointer.drag (*p);
    pointer.up (*(points.end() - 1));
}

// Each case drags across one view of slot A and names the parameter that drag must move as a
// single gesture.
const WidgetGestureCase cabSlotCases[] {
    { "CabFrontViewDragToTheConeEdge", "micPos", 38.0f, cabSlotA,
      [] (juce::Component& w, Pointer& p)
      {
          const auto cone = static_cast<CabSlot&> (w).targetConeRect();
          // From the cone's centre out to its right edge, so micPos runs from the cap to full.
          dragThrough (p, { cone.getCentre(), cone.getCentre().translated (cone.getWidth() / 4.0f, 0.0f), { cone.getRight(), cone.getCentreY() } });
      },
      1, 100.0f, 3 },
    { "CabSideViewDragToThirtyCentimetres", "micDist", 8.0f, cabSlotA,
      [] (juce::Component&, Pointer& p) { dragThrough (p, { { 592.4f, 200.0f }, { 530.0f, 200.0f }, { 468.0f, 200.0f } }); },
      1, 100.0f, 3 },
};
INSTANTIATE_TEST_SUITE_P (CabSlotViews, WidgetGestures, ::testing::ValuesIn (cabSlotCases), widgetGestureCaseName);

TEST_F (CabPageTest, ViewsIgnoreTheMouseInIrModeAndOnAnInactiveSlot)
{
    setParameter (processor, "cabMode", 1.0f);
    // Slot B is used with cabBOn left at its starting value and takes micPos2, the second slot's
    // copy of the parameter.
    const struct { const char* name; CabSlot& slot; const char* parameter; } cases[] {
        { "slot A in IR mode", slotA, "micPos" },
        { "slot B switched off", slotB, "micPos2" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const float before = getParameter (processor, c.parameter);
        GestureRecorder recorder (processor, c.parameter);
        Pointer pointer (c.slot);
        pointer.move (c.slot.targetConeRect().getCentre());
        pointer.down (c.slot.targetConeRect().getCentre());
        pointer.drag (c.slot.targetConeRect().getTopRight());
        pointer.up (c.slot.targetConeRect().getTopRight());

        EXPECT_EQ (getParameter (processor, c.parameter), before);
        // No gesture and no change made outside one may happen, not just no net change in value.
        EXPECT_EQ (recorder.begins + recorder.ends + recorder.changesOutside, 0);
        // The hover glow flag stays off as well, so an inactive view gives no visual invitation.
        EXPECT_FALSE (c.slot.dragAreaHover);
    }
}

TEST_F (CabPageTest, HoverGlowClearsWhenThePointerLeaves)
{
    const auto quiet = snapshot (slotA, 1.0f);
    Pointer pointer (slotA);

    pointer.move (slotA.sideViewArea().getCentre());
    // Moving into the side view must change the slot's picture, and leaving it must restore the
    // quiet picture pixel for pixel.
    EXPECT_TRUE (differ (snapshot (slotA, 1.0f), quiet)) << "no hover glow";

    pointer.exit ({ -1.0f, -1.0f });
    EXPECT_FALSE (differ (snapshot (slotA, 1.0f), quiet)) << "the glow stayed";
}

// A loaded file shows its name and its own impulse; the status then shows missing and cleared files.
TEST_F (CabPageTest, ImpulseFilesLoadedThroughThePageShowTheirNameAndImpulse)
{
    auto& screen = PartialRepaintScreen::installOn (page, 1.0f);
    slotA.loadChosenImpulse (halfLoudImpulse ("Blackface 212.wav"));
    page.refresh();
    EXPECT_TRUE (screen.staleArea().isEmpty());

    // Loading through the slot switches it to IR mode (1), and the name is shown in capitals
    // without its extension.
    EXPECT_EQ (getParameter (processor, "cabMode"), 1.0f);
    EXPECT_EQ (slotA.statusLineText(), "BLACKFACE 212");
    EXPECT_EQ (slotA.impulseViewStatus(), "BLACKFACE 212");

    // The trace: at 0 dB over the loud first half of the 50 ms plot, at -60 dB over the silent rest.
    const auto shot = snapshot (slotA, 1.0f);
    // The plot spans 50 ms over 640 pixels, so the 25 ms loud part ends at share 0.5.
    const int plotLeft = 40, plotTop = 104, plotWidth = 640, plotBottom = 104 + 236;
    const auto lit = [&] (int x, int y)
    {
        // Three rows are checked, since the trace line can fall a pixel above or below the plot
        // edge.
        for (int dy = -1; dy <= 1; ++dy)
            if (redOverBlack (shot.getPixelAt (x, y + dy)) > 0.7f)
                return true;
        return false;
    };
    for (const float share : { 0.1f, 0.4f })
    {
        // For share 0.1, x = 40 + 64 = 104.
        const int x = plotLeft + (int) (share * plotWidth);
        EXPECT_TRUE (lit (x, plotTop)) << share;
        EXPECT_FALSE (lit (x, plotBottom)) << share;
    }
    for (const float share : { 0.6f, 0.9f })
    {
        const int x = plotLeft + (int) (share * plotWidth);
        EXPECT_FALSE (lit (x, plotTop)) << share;
        EXPECT_TRUE (lit (x, plotBottom)) << share;
    }
}

TEST_F (CabPageTest, RefusedOrMissingChoicesLeaveTheSlotAsItWas)
{
    slotA.loadChosenImpulse (halfLoudImpulse ("Keeper.wav"));
    const auto tooShort = temp["ten.wav"];
    ASSERT_TRUE (writeImpulseWav (tooShort, 10));
    temp["folder.wav"].createDirectory();
    const auto versionBefore = processor.cabinets[0].impulseVersion.load();

    // A 10-sample file, a directory, a missing file and an empty File are each refused: the
    // status, the mode and the impulse version all stay as Keeper.wav left them.
    for (const auto& chosen : { tooShort, temp["folder.wav"], temp["gone.wav"], juce::File() })
    {
        SCOPED_TRACE (chosen.getFullPathName());
        slotA.loadChosenImpulse (chosen);
        EXPECT_EQ (slotA.statusLineText(), "KEEPER");
        EXPECT_EQ (getParameter (processor, "cabMode"), 1.0f);
        EXPECT_EQ (processor.cabinets[0].impulseVersion.load(), versionBefore);
    }
}

TEST_F (CabPageTest, StatusShowsMissingAndClearedFiles)
{
    juce::ValueTree state (QuentarixProcessor::stateType);
    state.setProperty ("irPath", "/nowhere/Lost Room.wav", nullptr);
    // Restoring a path that does not exist marks slot A's file as missing.
    processor.restoreImpulseFiles (state);
    setParameter (processor, "cabMode", 1.0f);
    page.refresh();

    EXPECT_EQ (slotA.statusLineText(), "NOT FOUND: LOST ROOM");
    // The view adds that the simulation is being used instead.
    EXPECT_EQ (slotA.impulseViewStatus(), "NOT FOUND: LOST ROOM  -  USING SIM");

    // Drawn in amber: the brightest pixel of the status line.
    const auto shot = snapshot (slotA, 1.0f);
    juce::Colour brightest;
    // The status line area of the slot, searched for its brightest pixel.
    for (int y = 546; y < 564; ++y)
        for (int x = 468; x < 700; ++x)
            if (shot.getPixelAt (x, y).getBrightness() > brightest.getBrightness())
                brightest = shot.getPixelAt (x, y);
    // High green with low blue, over red, is amber rather than the red accent or white.
    EXPECT_GT (brightest.getGreen(), 0x70);
    EXPECT_LT (brightest.getBlue(), 0x60);

    Pointer (slotA.clearButton).click (centreOf (slotA.clearButton));
    EXPECT_EQ (slotA.statusLineText(), "NO IR LOADED");
    // Clearing forgets the missing file and returns the slot to SIM mode (0).
    EXPECT_EQ (getParameter (processor, "cabMode"), 0.0f);
}

// The views of a switched-off slot B are drawn at 0.32 of their strength, whatever colours they set.
TEST_F (CabPageTest, InactiveSlotViewsAreDimmedAsAWhole)
{
    const auto paintPanel = [&]
    {
        // Only slotB.paint is called, into a transparent image, so child components are not drawn.
        juce::Image image (juce::Image::ARGB, slotB.getWidth(), slotB.getHeight(), true);
        juce::Graphics g (image);
        slotB.paint (g);
        return image;
    };

    setParameter (processor, "cabBOn", 1.0f);
    const auto on = paintPanel();
    setParameter (processor, "cabBOn", 0.0f);
    const auto off = paintPanel();
    // The panel's colour is subtracted below so that only the views' own light is compared.
    const auto panel = off.getPixelAt (5, 300); // the panel's own fill, outside the views

    // The cabinet's outline at the top (clear of the handle) and at the left.
    const auto front = slotB.cabinetFrontRect();
    const juce::Point<int> outline[] { { (int) (front.getX() + 0.3f * front.getWidth()), (int) front.getY() },
                                       { (int) front.getX(), (int) front.getCentreY() } };
    for (const auto p : outline)
    {
        const float lit = redOverBlack (on.getPixelAt (p.x, p.y)) - redOverBlack (panel);
        const float dimmed = redOverBlack (off.getPixelAt (p.x, p.y)) - redOverBlack (panel);
        ASSERT_GT (lit, 0.2f) << p.toString();
        // The switched-off outline keeps about 0.32 of the lit strength above the panel at both
        // points.
        EXPECT_NEAR (dimmed / lit, 0.32f, 0.05f) << p.toString();
    }
}
} // namespace
} // namespace qtx::test
