/*
 * Tests the plugin editor against a real processor: opening and resizing, the layout grid, tab
 * selection and right-click bypass, the pixels of veils and dimming, accent easing, the manual
 * overlay and keyboard focus. The EditorTest fixture holds the theme fonts and a processor.
 * RunningAudio calls processBlock on a second thread, so the editor's timer reads state published
 * from audio while blocks run. The pixel tests use EditorVeilTest, which hides the grain so two
 * snapshots compare exactly. The real-window tests skip without a display and pump the message
 * loop through settlesTo, because focus changes arrive asynchronously.
 */
#include "BareDisplay.h"
#include "ProcessorTestSupport.h"
#include "WidgetTestSupport.h"

#include "ui/QuentarixEditor.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

namespace qtx::test
{
namespace
{
/** Audio running on its own thread, as a host's callback would, while the editor lives. */
class RunningAudio
{
public:
    explicit RunningAudio (QuentarixProcessor& p) : processor (p)
    {
        // prepareToPlay runs before the thread starts, so processBlock never meets an unprepared
        // processor.
        processor.prepareToPlay (48000.0, 256);
        thread = std::thread ([this] { run(); });
    }

    ~RunningAudio()
    {
        // The loop checks running before each block, so join waits for at most one block and one
        // 500 µs sleep. RunningAudio is a test-local object, so it stops before the fixture's
        // processor is destroyed.
        running = false;
        thread.join();
    }

private:
    void run()
    {
        const auto riff = pluckedRiff (48000.0, 48000);
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        // pos wraps modulo riff.size() - 256, so pos + 256 never runs past the riff. With 48000
        // samples it wraps at 47744.
        for (size_t pos = 0; running; pos = (pos + 256) % (riff.size() - 256))
        {
            // The same mono riff goes into both channels.
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, riff.data() + pos, 256);
            processor.processBlock (block, midi);
            // The pause spaces the blocks, so the test thread gets time to tick and paint.
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    }

    QuentarixProcessor& processor;
    // Written by the destructor on the test thread and read by the audio loop, hence atomic.
    std::atomic<bool> running { true };
    std::thread thread;
};

std::unique_ptr<QuentarixEditor> openEditor (QuentarixProcessor& processor)
{
    auto* editor = dynamic_cast<QuentarixEditor*> (processor.createEditor());
    // A failed cast records a failure but returns an empty pointer rather than aborting.
    EXPECT_NE (editor, nullptr);
    return std::unique_ptr<QuentarixEditor> (editor);
}

void setRaw (QuentarixProcessor& processor, const char* id, float normalised)
{
    // The value is normalised to 0..1, and the change goes through the host notification path.
    processor.apvts.getParameter (id)->setValueNotifyingHost (normalised);
}

class EditorTest : public ::testing::Test
{
protected:
    // Declared before the processor, so the fonts outlive it and every editor painted during the
    // test.
    std::shared_ptr<void> fonts = ui::Theme::acquireFonts();
    QuentarixProcessor processor;
};

TEST_F (EditorTest, OpensAndClosesAtEverySizeWhileAudioRuns)
{
    RunningAudio audio (processor);
    // The minimum, default and maximum sizes, plus an odd one, 1437x719, that does not divide
    // evenly.
    const juce::Point<int> sizes[] { { 1200, 600 }, { 1600, 800 }, { 2560, 1280 }, { 1437, 719 } };

    for (int round = 0; round < 3; ++round)
        for (const auto size : sizes)
        {
            auto editor = openEditor (processor);
            editor->setSize (size.x, size.y);
            // The timer is driven directly, so each tick runs at once without waiting on the
            // message loop.
            for (int tick = 0; tick < 4; ++tick)
                editor->timerCallback();
            editor->selectTab (round + 2);
            editor->showHelp (round == 1);
            // In round 2 the snapshot is taken at scale 2, so its width doubles.
            const auto shot = snapshot (*editor, round == 2 ? 2.0f : 1.0f);
            EXPECT_EQ (shot.getWidth(), size.x * (round == 2 ? 2 : 1));
        }
}

// The pages read what the pedals and the K-unit sections publish from the audio thread: under
// ThreadSanitizer (tools/tsan.sh) this shows every hand-over a page ticks and paints from.
TEST_F (EditorTest, EveryPageTicksAndPaintsWhileEverySectionPlays)
{
    // Every section plays, so every page has published data to read.
    switchEverySectionOn (processor);
    RunningAudio audio (processor);
    auto editor = openEditor (processor);
    editor->setSize (1600, 800);
    float loudestSynth = 0.0f, liveliestModule = 0.0f;

    for (int tab = 0; tab < ui::TabRail::numTabs; ++tab)
    {
        editor->selectTab (tab);
        for (int tick = 0; tick < 12; ++tick)
        {
            // The 10 ms sleeps let the audio thread publish new blocks between ticks.
            juce::Thread::sleep (10);
            editor->timerCallback();
            loudestSynth = std::max (loudestSynth, processor.synth.synthLevel.load());
            const auto& activity = processor.postSection.publishedMeters.read().moduleActivity;
            liveliestModule = std::max (liveliestModule, *std::max_element (activity.begin(), activity.end()));
        }
        snapshot (*editor, 1.0f);
    }

    // Both maxima must be nonzero, proving the audio actually ran while the pages ticked.
    EXPECT_GT (loudestSynth, 0.0f) << "the pages ticked without the pedals playing";
    EXPECT_GT (liveliestModule, 0.0f) << "the pages ticked without the K-unit playing";
}

TEST_F (EditorTest, ResizingKeepsTwoToOneWithinTheLimits)
{
    struct Case { juce::Rectangle<int> asked, got; };
    // Oversize clamps to 2560x1280 and undersize to 1200x600. A 2000x800 request keeps its height
    // and takes twice it as width: 1600x800.
    const Case cases[] { { { 0, 0, 3000, 1500 }, { 0, 0, 2560, 1280 } },
                         { { 0, 0, 800, 400 }, { 0, 0, 1200, 600 } },
                         { { 0, 0, 2000, 1000 }, { 0, 0, 2000, 1000 } },
                         { { 0, 0, 2000, 800 }, { 0, 0, 1600, 800 } } };

    auto editor = openEditor (processor);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1600, 800));
    for (const auto& c : cases)
    {
        editor->setBoundsConstrained (c.asked);
        EXPECT_EQ (editor->getBounds().getWidth(), c.got.getWidth()) << c.asked.toString();
        EXPECT_EQ (editor->getBounds().getHeight(), c.got.getHeight()) << c.asked.toString();
    }
}

TEST_F (EditorTest, ChildrenFollowTheDesignGrid)
{
    struct Case
    {
        int width;
        juce::Rectangle<int> header, rail, page, footer;
    };
    // The header is width / 25 high, the rail is 0.06 of the width and the footer 0.07 of it,
    // rounded; the page fills the rest. At 2560 this gives 102, 154 and 179, and the footer starts
    // at 1101, one row below the page's end at 1100.
    const Case cases[] {
        { 1200, { 0, 0, 1200, 48 }, { 0, 48, 72, 468 }, { 72, 48, 1128, 468 }, { 0, 516, 1200, 84 } },
        { 1600, { 0, 0, 1600, 64 }, { 0, 64, 96, 624 }, { 96, 64, 1504, 624 }, { 0, 688, 1600, 112 } },
        { 2560, { 0, 0, 2560, 102 }, { 0, 102, 154, 998 }, { 154, 102, 2406, 998 }, { 0, 1101, 2560, 179 } },
    };

    auto editor = openEditor (processor);
    // With the manual open, the overlay must cover the whole editor at every size.
    editor->showHelp (true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        editor->setSize (c.width, c.width / 2);
        EXPECT_EQ (editor->header.getBounds(), c.header);
        EXPECT_EQ (editor->tabRail.getBounds(), c.rail);
        EXPECT_EQ (editor->footer.getBounds(), c.footer);
        // Hidden pages are laid out too, so all five share the page area.
        for (int tab = 0; tab < 5; ++tab)
            EXPECT_EQ (editor->getPage (tab).getBounds(), c.page) << tab;
        EXPECT_EQ (editor->getHelpOverlay()->getBounds(), editor->getLocalBounds());
    }
}

TEST_F (EditorTest, OpensOnTheStoredTabClampedAndWrittenBack)
{
    struct Case { int stored, shown; };
    // 7 clamps to 4, the last of five tabs, and -1 clamps to 0. The clamped tab is written back to
    // the processor.
    for (const auto c : { Case { 7, 4 }, Case { -1, 0 }, Case { 2, 2 } })
    {
        SCOPED_TRACE (c.stored);
        processor.selectedTab = c.stored;
        auto editor = openEditor (processor);
        EXPECT_EQ (editor->getCurrentTab(), c.shown);
        EXPECT_EQ (processor.selectedTab, c.shown);
        EXPECT_EQ (editor->tabRail.selectedTab, c.shown);
        for (int tab = 0; tab < 5; ++tab)
            EXPECT_EQ (editor->getPage (tab).isVisible(), tab == c.shown) << tab;
    }
}

TEST_F (EditorTest, TheRailSelectsOnLeftClickAndBypassesOnRightClick)
{
    auto editor = openEditor (processor);
    Pointer pointer (editor->tabRail);
    // The centre of tab 2, where a left click selects.
    const auto cab = editor->tabRail.tabBounds (2).getCentre();

    pointer.click (cab);
    EXPECT_EQ (editor->getCurrentTab(), 2);
    EXPECT_TRUE (editor->getPage (2).isVisible());
    EXPECT_FALSE (editor->getPage (1).isVisible());
    EXPECT_EQ (processor.selectedTab, 2);

    // A right click on another tab switches that section and selects nothing.
    GestureRecorder eq (processor, "eqOn");
    const auto eqTab = editor->tabRail.tabBounds (4).getCentre();
    // A right button press and release on tab 4 makes one gesture that writes 0 and leaves the
    // selection alone.
    pointer.down (eqTab, juce::ModifierKeys::rightButtonModifier);
    pointer.up (eqTab);
    EXPECT_EQ (editor->getCurrentTab(), 2);
    EXPECT_EQ (eq.begins, 1);
    EXPECT_EQ (eq.ends, 1);
    EXPECT_FLOAT_EQ (eq.lastValue, 0.0f);
}

/** Pixel samples of the window without the film grain, so two pictures compare. */
class EditorVeilTest : public EditorTest
{
protected:
    // Grain hidden, tab 2 shown and one tick run, so every snapshot starts from the same picture.
    EditorVeilTest()
    {
        editor->setGrainVisible (false);
        editor->selectTab (2);
        editor->timerCallback();
    }

    juce::Image shot (float scale) { return snapshot (*editor, scale); }

    // Initialised before the constructor body runs and after the base fixture's processor.
    std::unique_ptr<QuentarixEditor> editor = openEditor (processor);
    // Points in the 1600x800 grid: the page spans x 96 to 1600 and y 64 to 688. pageMiddle lies a
    // quarter of the way down the page; plateEdge lies 23 px above its centre.
    const juce::Point<float> pageMiddle { 96 + 1504 / 2.0f, 64 + 624 / 4.0f };
    const juce::Point<float> plateEdge { 96 + 1504 / 2.0f, 64 + 624 / 2.0f - 23.0f };
    const juce::Point<float> headerPoint { 1000, 30 };
    const juce::Point<float> footerPoint { 800, 760 };
};

// Sums the three channels, from 0 for black to 3 for white.
float brightness (juce::Colour c) { return c.getFloatRed() + c.getFloatGreen() + c.getFloatBlue(); }

bool isBypassRed (juce::Colour c) { return c.getRed() > 0xa0 && c.getGreen() < 0x70 && c.getBlue() < 0x60; }

TEST_F (EditorVeilTest, ABypassedSectionIsVeiledWithItsPlate)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        // A normalised 1 bypasses the section and 0 turns it back on.
        setRaw (processor, "cabBypass", 0.0f);
        editor->timerCallback();
        const auto on = shot (scale);

        setRaw (processor, "cabBypass", 1.0f);
        editor->timerCallback();
        const auto off = shot (scale);

        // The veiled page must fall below 60% of its lit brightness; the 0.01 covers near-black
        // pixels.
        EXPECT_LT (brightness (pixelAt (off, pageMiddle, scale)), 0.6f * brightness (pixelAt (on, pageMiddle, scale)) + 0.01f);
        EXPECT_TRUE (isBypassRed (pixelAt (off, plateEdge, scale))) << pixelAt (off, plateEdge, scale).toString();
        // The veil covers only the page: the footer stays identical.
        EXPECT_EQ (pixelAt (off, footerPoint, scale), pixelAt (on, footerPoint, scale));

        // Another tab whose section is on shows no veil.
        editor->selectTab (1);
        editor->timerCallback();
        EXPECT_FALSE (isBypassRed (pixelAt (shot (scale), plateEdge, scale)));
        editor->selectTab (2);
    }
}

TEST_F (EditorVeilTest, ABypassedPluginDimsAllBelowTheHeaderButNeverTheManual)
{
    const auto on = shot (1.0f);
    setRaw (processor, "bypass", 1.0f);
    editor->timerCallback();
    const auto bypassed = shot (1.0f);

    // Half of the window below the header, in a near-black, over whatever is there.
    for (const auto p : { pageMiddle, footerPoint })
    {
        const auto before = pixelAt (on, p, 1.0f);
        const auto after = pixelAt (bypassed, p, 1.0f);
        // Red and blue halved within 3, as half-opaque near-black over the picture gives.
        EXPECT_NEAR (after.getRed(), before.getRed() / 2, 3) << p.toString();
        EXPECT_NEAR (after.getBlue(), before.getBlue() / 2, 3) << p.toString();
    }

    // With the section off too, the dimming alone shows: no plate.
    setRaw (processor, "cabBypass", 1.0f);
    editor->timerCallback();
    EXPECT_FALSE (isBypassRed (pixelAt (shot (1.0f), plateEdge, 1.0f)));

    // The manual shows the same with and without the veils.
    editor->showHelp (true);
    const auto manualBypassed = shot (1.0f);
    setRaw (processor, "bypass", 0.0f);
    editor->timerCallback();
    const auto manualSectionOff = shot (1.0f);
    setRaw (processor, "cabBypass", 0.0f);
    editor->timerCallback();
    const auto manualClear = shot (1.0f);
    // With the manual open, all three states must match pixel for pixel.
    for (const auto p : { pageMiddle, plateEdge, footerPoint })
    {
        EXPECT_EQ (pixelAt (manualBypassed, p, 1.0f), pixelAt (manualClear, p, 1.0f)) << p.toString();
        EXPECT_EQ (pixelAt (manualSectionOff, p, 1.0f), pixelAt (manualClear, p, 1.0f)) << p.toString();
    }
}

TEST_F (EditorTest, TheAccentEasesToTheNewChannelExactlyAndThenRests)
{
    auto editor = openEditor (processor);
    // A normalised 1 picks channelAccent[2] and 0 picks channelAccent[0]; 60 ticks let the first
    // ease finish.
    setRaw (processor, "channel", 1.0f); // LEAD
    for (int tick = 0; tick < 60; ++tick)
        editor->timerCallback();
    ASSERT_EQ (processor.accentColour, ui::Theme::channelAccent[2]);

    setRaw (processor, "channel", 0.0f); // CLEAN
    auto& cab = editor->getPage (2);
    int ticks = 0;
    float lastDistance = 1e9f;
    // Bounded at 100 ticks, so a colour that never lands ends the loop instead of hanging it.
    while (processor.accentColour != ui::Theme::channelAccent[0] && ticks < 100)
    {
        // The cache is built first, so each tick must be seen to drop it while the colour moves.
        snapshot (cab, 1.0f); // builds the background cache
        editor->timerCallback();
        ++ticks;
        EXPECT_FALSE (cab.cachedBackground.isValid()) << "tick " << ticks; // dropped on each move

        const auto c = processor.accentColour;
        const auto t = ui::Theme::channelAccent[0];
        // The sum of per-channel differences must shrink strictly on every tick.
        const float distance = (float) (std::abs (c.getRed() - t.getRed()) + std::abs (c.getGreen() - t.getGreen())
                                        + std::abs (c.getBlue() - t.getBlue()));
        EXPECT_LT (distance, lastDistance);
        lastDistance = distance;
    }
    EXPECT_GT (ticks, 5); // eased, not jumped
    EXPECT_EQ (processor.accentColour, juce::Colour (0xffe9eef5));
    EXPECT_EQ (processor.accentLightColour, juce::Colour (0xffffffff));
    // Theme::accent must mirror the processor's colour once eased.
    EXPECT_EQ (ui::Theme::accent, processor.accentColour);

    // At rest, ticks no longer touch the cached art.
    snapshot (cab, 1.0f);
    for (int tick = 0; tick < 5; ++tick)
        editor->timerCallback();
    EXPECT_TRUE (cab.cachedBackground.isValid());

    // A new editor opens with the accent where the last one left it.
    editor.reset();
    editor = openEditor (processor);
    EXPECT_EQ (processor.accentColour, juce::Colour (0xffe9eef5));
}

TEST_F (EditorTest, TheGrainStaysAboveTheManualAndFollowsItsSwitch)
{
    auto editor = openEditor (processor);
    editor->showHelp (true);
    auto* overlay = editor->getHelpOverlay();
    ASSERT_NE (overlay, nullptr);
    juce::Component* grain = nullptr;
    for (auto* child : editor->getChildren())
        if (dynamic_cast<ui::GrainOverlay*> (child) != nullptr)
            grain = child;
    ASSERT_NE (grain, nullptr);
    // A higher child index paints later, so the grain lies over the manual.
    EXPECT_GT (editor->getIndexOfChildComponent (grain), editor->getIndexOfChildComponent (overlay));
    bool clicksSelf = true, clicksChildren = true;
    grain->getInterceptsMouseClicks (clicksSelf, clicksChildren);
    // The grain lets every click through to what lies below.
    EXPECT_FALSE (clicksSelf || clicksChildren);

    editor->setGrainVisible (false);
    EXPECT_FALSE (grain->isVisible());
}

TEST_F (EditorTest, TheManualOpensFromTheHeaderAndClosesEitherWay)
{
    auto editor = openEditor (processor);
    // onManual toggles: the first call opens the manual.
    editor->header.onManual();
    auto* overlay = editor->getHelpOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_TRUE (overlay->isVisible());

    editor->header.onManual(); // "?" again closes it
    EXPECT_FALSE (overlay->isVisible());

    editor->showHelp (true);
    Pointer (overlay->closeButton).click (overlay->closeButton.getLocalBounds().getCentre().toFloat());
    EXPECT_FALSE (overlay->isVisible());

    editor->showHelp (true);
    // Escape is reported as handled.
    EXPECT_TRUE (overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (overlay->isVisible());
    EXPECT_EQ (editor->getHelpOverlay(), overlay); // hidden, not rebuilt
}

/** Runs the message loop until the condition holds or two seconds pass: the X server
    answers focus requests asynchronously. */
bool settlesTo (const std::function<bool()>& condition)
{
    // Up to 100 rounds of 20 ms, about two seconds. The condition is checked once more after the
    // loop, so a change in the last round counts.
    for (int wait = 0; wait < 100 && ! condition(); ++wait)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    return condition();
}

TEST_F (EditorTest, TheManualTakesAndReturnsTheKeyboardFocusInARealWindow)
{
    QTX_SKIP_WITHOUT_DISPLAY();
    auto editor = openEditor (processor);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);

    // Something in the window holds the focus: the second of two text fields, so that the
    // focus going to the first focusable child would not pass for the focus coming back.
    juce::TextEditor first, field;
    for (auto* f : { &first, &field })
    {
        editor->addAndMakeVisible (f);
        // first.getBottom() is 0 before first is placed, so first lands at y 10 and field at y 40.
        f->setBounds (10, first.getBottom() + 10, 100, 20);
    }
    auto* before = &field;
    ASSERT_TRUE (settlesTo ([&]
    {
        // Focus is asked for on each round, since the request may not take effect at once.
        giveInputFocus (editor->getPeer()->getNativeHandle());
        before->grabKeyboardFocus();
        return before->hasKeyboardFocus (false);
    }));

    editor->showHelp (true);
    auto* overlay = editor->getHelpOverlay();
    // The manual must take the focus itself or hold it in a child.
    EXPECT_TRUE (settlesTo ([&] { return overlay->hasKeyboardFocus (true); }));

    // Escape closes it, and the focus goes back where it was.
    EXPECT_TRUE (overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (overlay->isVisible());
    EXPECT_TRUE (settlesTo ([&] { return before->hasKeyboardFocus (false); }));

    editor->removeChildComponent (&first);
    editor->removeChildComponent (&field);
    editor->removeFromDesktop();
}

TEST_F (EditorTest, TabWalksTheControlsAndSpacePressesTheFocusedOneInARealWindow)
{
    QTX_SKIP_WITHOUT_DISPLAY();
    auto editor = openEditor (processor);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);

    juce::Component* grainSwitch = nullptr;
    juce::Component* grain = nullptr;
    for (auto* child : editor->header.getChildren())
        if (child->getTitle() == "Film grain on/off")
            grainSwitch = child;
    for (auto* child : editor->getChildren())
        if (dynamic_cast<ui::GrainOverlay*> (child) != nullptr)
            grain = child;
    ASSERT_NE (grainSwitch, nullptr);
    ASSERT_NE (grain, nullptr);
    ASSERT_TRUE (settlesTo ([&]
    {
        giveInputFocus (editor->getPeer()->getNativeHandle());
        grainSwitch->grabKeyboardFocus();
        return grainSwitch->hasKeyboardFocus (false);
    }));
    // Counts repaints of the switch from here on.
    auto& repaints = RepaintCounter::installOn (*grainSwitch);
    // The top-left pixel shows the accent only while the focus mark is drawn.
    const auto edge = [&] { return grainSwitch->createComponentSnapshot (grainSwitch->getLocalBounds()).getPixelAt (0, 0); };
    EXPECT_NE (edge(), ui::Theme::accent) << "focus handed over directly, as an opening window does, shows no mark";

    // Tab goes round every control once, header and footer included, and Shift+Tab steps back.
    auto* peer = editor->getPeer();
    const auto focused = [] { return juce::Component::getCurrentlyFocusedComponent(); };
    std::vector<juce::Component*> visited;
    // At most 60 Tab presses, stopping when the focus returns to the switch.
    for (int i = 0; i < 60 && (visited.empty() || focused() != grainSwitch); ++i)
    {
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
        visited.push_back (focused());
    }
    ASSERT_EQ (focused(), grainSwitch) << "Tab comes back round";
    EXPECT_EQ (edge(), ui::Theme::accent) << "the control Tab reached shows its mark";
    // The set and the list having equal size means no control was visited twice in a round.
    EXPECT_EQ (std::set<juce::Component*> (visited.begin(), visited.end()).size(), visited.size());
    const auto inside = [&] (juce::Component& panel)
    { return std::count_if (visited.begin(), visited.end(), [&] (auto* c) { return panel.isParentOf (c); }); };
    EXPECT_GE (inside (editor->header), 7);
    EXPECT_GE (inside (editor->footer), 5);

    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    // The last visited entry is the switch itself, so Shift+Tab must land on the one before it.
    EXPECT_EQ (focused(), visited[visited.size() - 2]);
    EXPECT_NE (edge(), ui::Theme::accent) << "the mark goes with the focus";
    EXPECT_GE (repaints.repaints, 2) << "gaining and losing the focus each repaint the control";
    // Tab again returns the focus to the switch for the Space test.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));

    // Space presses the focused switch: the film grain goes off.
    ASSERT_EQ (focused(), grainSwitch);
    // Space is sent with its character, as a real key press would carry it.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' '));
    EXPECT_FALSE (grain->isVisible());

    grainSwitch->setCachedComponentImage (nullptr);
    editor->removeFromDesktop();
}

// The app's window wants the keyboard focus itself and takes it when it becomes active; Tab
// cannot leave a window, so no control could be reached unless the editor passes the focus on.
TEST_F (EditorTest, AWindowThatTakesTheFocusHandsItToTheFirstControlAndTabWalksOn)
{
    QTX_SKIP_WITHOUT_DISPLAY();
    auto editor = openEditor (processor);
    // The window does not own the editor: the unique_ptr still does, and the window resizes to fit
    // it.
    juce::DocumentWindow window ("QUENTARIX-7730H", juce::Colours::black, 0);
    window.setContentNonOwned (editor.get(), true);
    window.addToDesktop();
    window.setVisible (true);

    const auto focused = [] { return juce::Component::getCurrentlyFocusedComponent(); };
    ASSERT_TRUE (settlesTo ([&]
    {
        giveInputFocus (window.getPeer()->getNativeHandle());
        // The window grabs the focus only when nobody holds it, as a window taking the focus on
        // activation would.
        if (focused() == nullptr)
            window.grabKeyboardFocus();
        // Waits until the focus has passed from the window on to a control.
        return focused() != nullptr && focused() != &window;
    }));
    auto* first = focused();
    EXPECT_TRUE (editor->header.isParentOf (first)) << "the first control, top left: " << first->getTitle();

    window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_NE (focused(), first) << "Tab moves on";
    EXPECT_TRUE (editor->isParentOf (focused()));

    // Detached before the locals go, so the window, destroyed first as the later local, leaves no
    // hold on the editor.
    window.clearContentComponent();
    window.removeFromDesktop();
}
} // namespace
} // namespace qtx::test
