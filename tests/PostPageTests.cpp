/*
 * Drives the K-7730 post page against a real processor and checks its layout, accessible titles,
 * repaint coverage, animation and readout. The fixture prepares the processor, attaches an
 * analyzer and sizes the page; `play` then feeds audio one 1584-sample chunk per editor tick, and
 * each tick updates the analyzer before refreshing the page. Free helpers measure brightness,
 * redness or changed pixels inside areas given in page coordinates, so tests compare snapshots
 * taken at different times or from different pages. Several tests bypass the analyzer and write
 * meters straight into the processor's sections to isolate one input.
 */
#include "PageTestSupport.h"
#include "ProcessorTestSupport.h"
#include "WidgetTestSupport.h"

#include "assets/ArtLayout.h"
#include "core/KUnitRouting.h"
#include "ui/Theme.h"
#include "ui/pages/PostLayout.h"
#include "ui/pages/PostPage.h"
#include "ui/pages/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

namespace qtx::test
{
namespace
{
using ui::PostAnimation;
using ui::PostPage;
namespace L = ui::postLayout;

// Used both to prepare the processor and to size the riff, so chunk timing and audio timing agree.
constexpr double sampleRate = 48000.0;
constexpr int samplesPerTick = 1584; // the editor's 33 ms

/** A point of the page picture in the page's design coordinates. */
juce::Point<float> fromArt (float x, float y)
{
    // Maps a picture pixel to design coordinates by scaling each axis to the design extent and
    // offsetting it: x = 0 gives -136.8, x = art::pageWidth gives 4008.8.
    return { x / (float) art::pageWidth * 4145.6f - 136.8f, y / (float) art::pageHeight * 1720.0f + 200.0f };
}

/** The K-7730 page on a prepared processor, fed and refreshed as the editor would. */
class PostPageTest : public ::testing::Test
{
protected:
    // The processor is prepared before any audio, and the analyzer is attached here so tests can
    // detach it later to freeze analysis-driven displays.
    PostPageTest()
    {
        processor.prepareToPlay (sampleRate, 512);
        page.analyzer = &analyzer;
        page.setSize (1504, 624);
    }

    /** Plays `seconds` of the riff (or silence), one editor tick per 33 ms, `afterTick` after each. */
    void play (double seconds, bool riff, const std::function<void()>& afterTick = {})
    {
        // Whole ticks only: 2.0 s gives 96000 / 1584 = 60.6, so 60 ticks, and the signal is cut to
        // 60 × 1584 samples so every chunk slice below stays inside it.
        const int ticks = (int) (seconds * sampleRate / samplesPerTick);
        // Without the riff, the signal is a zero-filled buffer of the same length.
        const auto signal = riff ? pluckedRiff (sampleRate, ticks * samplesPerTick) : std::vector<float> ((size_t) (ticks * samplesPerTick));
        for (int t = 0; t < ticks; ++t)
        {
            const std::vector<float> chunk (signal.begin() + t * samplesPerTick, signal.begin() + (t + 1) * samplesPerTick);
            // The processor must hear the chunk before the tick, so the meters and analysis the
            // page reads belong to this tick's audio.
            processInBlocks (processor, chunk, { 512 });
            tick();
            if (afterTick)
                afterTick();
        }
    }

    // Analyzer first, page second: `refresh` then shows this tick's analysis rather than the
    // previous one.
    void tick()
    {
        analyzer.update (processor);
        page.refresh();
    }

    void switchAllModules (bool on)
    {
        // Goes through the parameters, as a host would, rather than through the page's rockers.
        for (int i = 0; i < numKUnitModules; ++i)
            setParameter (processor, kUnitParameterStem (i) + "On", on ? 1.0f : 0.0f);
    }

    void clickRocker (int module)
    {
        // Clicks the centre of the rocker's local bounds, as a pointer would, so the click passes
        // through the component's own hit handling.
        auto& rocker = *page.cards[(size_t) module].onSwitch;
        Pointer (rocker).click (rocker.getLocalBounds().toFloat().getCentre());
    }

    // Members are built in declaration order, so the processor exists before the page that takes
    // it, and the fonts are held for the fixture's whole lifetime.
    QuentarixProcessor processor;
    std::shared_ptr<void> fonts = ui::Theme::acquireFonts();
    ui::SpectrumAnalyzer analyzer;
    PostPage page { processor };
};

/** The summed brightness of a snapshot's pixels inside an area given in page coordinates. */
double brightness (const juce::Image& shot, juce::Rectangle<float> area, float scale = 1.0f)
{
    // `scale` turns page coordinates into the pixels of a snapshot taken at that scale; the area
    // is clipped to the image, so parts outside it add nothing. Each pixel adds 0 to 765.
    const auto pixels = (area * scale).toNearestInt().getIntersection (shot.getBounds());
    double sum = 0.0;
    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
        for (int x = pixels.getX(); x < pixels.getRight(); ++x)
        {
            const auto c = shot.getPixelAt (x, y);
            sum += c.getRed() + c.getGreen() + c.getBlue();
        }
    return sum;
}

/** How much redder than green an area is: the accent (red by default) against the grey art. */
double redness (const juce::Image& shot, juce::Rectangle<float> area)
{
    // Neither scaled nor clipped, so it only suits 1× snapshots and areas inside them; greenish
    // pixels make the sum negative.
    const auto pixels = area.toNearestInt();
    double sum = 0.0;
    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
        for (int x = pixels.getX(); x < pixels.getRight(); ++x)
            sum += shot.getPixelAt (x, y).getRed() - shot.getPixelAt (x, y).getGreen();
    return sum;
}

/** The share of pixels in an area that differ clearly between two snapshots. */
double changedShare (const juce::Image& a, const juce::Image& b, juce::Rectangle<float> area)
{
    const auto pixels = area.toNearestInt();
    int changed = 0;
    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
        for (int x = pixels.getX(); x < pixels.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            // A pixel counts as changed when its three channel differences sum past 48: (20, 20,
            // 10) sums to 50 and counts, while (16, 16, 16) sums to exactly 48 and does not.
            changed += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                               + std::abs (p.getBlue() - q.getBlue()) > 48 ? 1 : 0;
        }
    return (double) changed / (double) (pixels.getWidth() * pixels.getHeight());
}

juce::Rectangle<float> sectionScreen (const PostPage& page, int section)
{
    const auto& s = L::sectionScreens[section];
    return page.designRect (s.x1, s.y1, s.x2, s.y2);
}

juce::Rectangle<float> lampFace (const PostPage& page, int section, int index)
{
    const float y = L::lampY[section][index];
    // A strip four design units tall centred on the lamp's row, spanning the section's lamp strip
    // horizontally.
    return page.designRect (L::lampStripX[section][0], y - 2.0f, L::lampStripX[section][1], y + 2.0f);
}

TEST_F (PostPageTest, LayoutIsSoundAndEveryControlSitsOnItsPicture)
{
    // Seats from the picture's own table, not from the page's.
    const auto seats = [this]
    {
        std::vector<Seat> list;
        for (int k = 0; k < 4; ++k)
            for (int r = 0; r < art::post::rowCount[k]; ++r)
            {
                // The picture numbers rows within each of its four sections, so a section's first
                // module plus the row gives the page's module index.
                const int module = art::post::firstModule[k] + r;
                const float y = art::post::rowY[k][r];
                const auto& card = page.cards[(size_t) module];
                // The picture raises the rocker's bezel 3.6 pixels above the row.
                list.push_back ({ "rocker", card.onSwitch.get(), fromArt (art::post::rockerX[k], y - 3.6f) });
                list.push_back ({ "MIX dial", &card.mixDial, fromArt (art::post::mixX[k], y) });
                list.push_back ({ "main dial", &card.mainDial, fromArt (art::post::mainX[k], y) });
            }
        return list;
    };
    expectSoundLayout (page, seats);
}

TEST_F (PostPageTest, ControlsCarryTheirModulesNamesAsAccessibleTitles)
{
    for (int i = 0; i < numKUnitModules; ++i)
    {
        const juce::String label (kUnitModules[(size_t) i].label);
        const auto& card = page.cards[(size_t) i];
        EXPECT_EQ (card.onSwitch->getTitle(), label + " on/off");
        EXPECT_EQ (card.mixDial.getTitle(), label + " MIX");
        EXPECT_EQ (card.mainDial.getTitle(), label);
    }
}

TEST_F (PostPageTest, RepaintsEverythingThatChangesAtBothDisplayScales)
{
    // The whole sequence runs at 1× and 2×, because partial repaints round differently at each
    // display scale.
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE ("scale " + juce::String (scale));
        // Each flush shows what the page's own repaint requests have updated; an empty stale area
        // means that matches a full repaint.
        auto& screen = PartialRepaintScreen::installOn (page, scale);
        const auto ticks = [&] (int n)
        {
            for (int i = 0; i < n; ++i)
            {
                tick();
                screen.flush();
            }
        };
        const auto expectFresh = [&] (const char* after)
        {
            const auto stale = screen.staleArea();
            EXPECT_TRUE (stale.isEmpty()) << "after " << after << ": stale " << stale.toString();
        };

        for (int i = 0; i < numKUnitModules; ++i)
        {
            clickRocker (i);
            screen.flush();
            ticks (2);
        }
        // Extra ticks after the last click let eased values finish moving before freshness is
        // checked.
        ticks (12);
        expectFresh ("switching every module on");

        play (1.0, true, [&] { screen.flush(); });
        expectFresh ("a riff");
        play (1.5, false, [&] { screen.flush(); });
        expectFresh ("silence after the riff");

        for (int i = 0; i < numKUnitModules; ++i)
            clickRocker (i);
        screen.flush();
        ticks (14);
        expectFresh ("switching every module off");

        // Checked before any tick too, since a preset change must already have asked for its
        // repaints.
        processor.presetManager->applyPreset (1); // modules before and after the amplifier
        screen.flush();
        expectFresh ("a preset, before any tick");
        play (1.0, true, [&] { screen.flush(); });
        expectFresh ("a preset playing");

        setParameter (processor, "bypass", 1.0f);
        ticks (3);
        expectFresh ("bypass");
        setParameter (processor, "bypass", 0.0f);
        ticks (3);
        expectFresh ("bypass released");

        processor.presetManager->applyPreset (0);
        ticks (14);
        expectFresh ("the initial preset");
        // Removes this scale's screen so the next pass installs a fresh one on a clean page.
        page.setCachedComponentImage (nullptr);
    }
}

TEST_F (PostPageTest, WithARiffPlayingEverySectionsScreenMovesAndItsLampsLight)
{
    // Shares the processor but never gets an analyzer, so it shows what the screens draw without
    // any analysis.
    PostPage silent (processor); // the same page ticked in silence: what the screens show anyway
    silent.setSize (1504, 624);
    for (int t = 0; t < 60; ++t)
        silent.refresh();

    switchAllModules (true);
    play (2.0, true);
    const auto playing = snapshot (page, 1.0f);
    const auto quiet = snapshot (silent, 1.0f);

    for (int k = 0; k < L::numSections; ++k)
    {
        SCOPED_TRACE ("section " + juce::String (k));
        // At least 3% of the screen's pixels must differ clearly from the silent page.
        EXPECT_GT (changedShare (playing, quiet, sectionScreen (page, k)), 0.03);

        const auto lamps = page.animation.lampValues (k);
        // Picks the index of the highest lamp value, then requires both that value and that lamp's
        // drawn face to be clearly up.
        const auto brightest = (int) (std::max_element (lamps.begin(), lamps.end()) - lamps.begin());
        EXPECT_GT (lamps[(size_t) brightest], 0.2f);
        EXPECT_GT (brightness (playing, lampFace (page, k, brightest)), 1.5 * brightness (quiet, lampFace (page, k, brightest)));
    }
}

TEST_F (PostPageTest, ModulesShowTheActivityOfTheUnitTheyRunIn)
{
    switchAllModules (true);
    for (int i = 0; i < numKUnitModules; ++i)
    {
        SCOPED_TRACE (kUnitModules[(size_t) i].label);
        const bool beforeTheAmp = kUnitPreAmpFlags[(size_t) i];
        const bool expectedBefore = i == 0 || i == 1 || i == 3 || i == 5 || i == 11; // SYNTH OCTAVE FM FORMANT FILTER
        EXPECT_EQ (beforeTheAmp, expectedBefore);

        // The other unit shouts; only the module's own unit may reach its lamp.
        KUnitSection::Meters pre, post;
        // Every module in the other unit reads full activity, while the module itself reads 0.8
        // only in its own unit.
        pre.moduleActivity.fill (beforeTheAmp ? 0.0f : 1.0f);
        post.moduleActivity.fill (beforeTheAmp ? 1.0f : 0.0f);
        pre.moduleActivity[(size_t) i] = beforeTheAmp ? 0.8f : 0.0f;
        post.moduleActivity[(size_t) i] = beforeTheAmp ? 0.0f : 0.8f;
        processor.preAmpSection.publishedMeters.write (pre);
        processor.postSection.publishedMeters.write (post);
        page.animation.activity.fill (0.0f);
        page.refresh();
        // From zero, one tick moves 0.6 of the way to 0.8, giving 0.48; reading the wrong unit
        // would move toward 1.0 and give 0.6.
        EXPECT_NEAR (page.animation.activity[(size_t) i], 0.48f, 1.0e-5f); // 0.6 of the way up in one tick
    }
}

TEST_F (PostPageTest, BypassSilencesTheLampsAndDimsTheTagsAndTheGlow)
{
    switchAllModules (true);
    KUnitSection::Meters busy;
    busy.moduleActivity.fill (1.0f);
    processor.postSection.publishedMeters.write (busy);
    processor.preAmpSection.publishedMeters.write (busy);
    // 14 refreshes to light everything; the 60 after bypass leave the activity time to decay below
    // 0.001.
    for (int t = 0; t < 14; ++t)
        page.refresh();
    const auto lit = snapshot (page, 1.0f);
    EXPECT_TRUE (page.tagLit (0));

    setParameter (processor, "bypass", 1.0f);
    for (int t = 0; t < 60; ++t)
        page.refresh();
    const auto bypassed = snapshot (page, 1.0f);

    for (int i = 0; i < numKUnitModules; ++i)
        EXPECT_LT (page.animation.activity[(size_t) i], 0.001f) << kUnitModules[(size_t) i].label;
    EXPECT_FALSE (page.tagLit (0));
    EXPECT_LT (redness (bypassed, page.tagArea (0)), 0.5 * redness (lit, page.tagArea (0)));
    const auto wholePage = page.getLocalBounds().toFloat();
    EXPECT_LT (brightness (bypassed, wholePage), brightness (lit, wholePage));
}

TEST_F (PostPageTest, AModuleSwitchedOnByAPresetLightsItsRockerAndTag)
{
    auto& screen = PartialRepaintScreen::installOn (page, 1.0f);
    const int synth = 0;
    ASSERT_TRUE (kUnitPreAmpFlags[synth]);
    auto& rocker = *page.cards[synth].onSwitch;
    const auto rockerFace = rocker.area + rocker.getPosition().toFloat();
    const auto tag = page.tagArea (synth);
    // A copy, because the live picture changes as the screen flushes.
    const auto before = screen.picture().createCopy();
    ASSERT_FALSE (rocker.on);

    // A preset that differs only in SYNTH's switch: nothing else on the page moves with it.
    auto state = processor.createStateTree();
    // Only SYNC's on value is changed in an otherwise current state tree, so any other change on
    // the page would come from elsewhere.
    for (auto param : state)
        if (param.getProperty ("id") == kUnitParameterStem (synth) + "On")
            param.setProperty ("value", 1.0f, nullptr);
    processor.presetManager->applyState (state);
    for (int t = 0; t < 14; ++t)
    {
        page.refresh();
        screen.flush();
    }

    EXPECT_TRUE (rocker.on);
    EXPECT_EQ (rocker.lamp, 1.0f);
    EXPECT_TRUE (page.tagLit (synth));
    // What the screen shows, repainted only where the page asked: rocker and tag both lit.
    EXPECT_GT (brightness (screen.picture(), rockerFace), 1.3 * brightness (before, rockerFace));
    EXPECT_GT (redness (screen.picture(), tag), 2.0 * redness (before, tag));
    EXPECT_TRUE (screen.staleArea().isEmpty());
}

TEST_F (PostPageTest, TheTagsTriangleIsDrawnBetweenItsWords)
{
    // Share Tech Mono has no glyph for U+25B8, and JUCE would draw a hollow box in its place: the
    // middle cell must hold a solid shape.
    setParameter (processor, kUnitParameterStem (0) + "On", 1.0f);
    // A larger page drawn at 2× gives the small triangle enough pixels to measure.
    page.setSize (2406, 998);
    const auto shot = snapshot (page, 2.0f);
    const auto tag = page.tagArea (0);
    const float cell = tag.getWidth() / 9.0f; // nine characters, the triangle in the middle one
    const float textHeight = 8.5f * tag.getWidth() / 58.0f;
    // A square 0.12 text heights wide, centred just up and left of the tag's centre, is set
    // against the same square one character cell to the left.
    const auto heart = juce::Rectangle<float> (0.12f * textHeight, 0.12f * textHeight)
                           .withCentre (tag.getCentre().translated (-0.05f * textHeight, -0.05f * textHeight));
    EXPECT_GT (brightness (shot, heart, 2.0f), 2.0 * brightness (shot, heart.translated (-cell, 0.0f), 2.0f));
}

TEST (PostScreensReadout, ShowsTheOutputLevelDownToMinus90Db)
{
    // Levels at or below -90 dB show dashes; -89.96 is just above the cut-off and rounds to -90.0.
    const struct { float db; const char* text; } cases[] {
        { -100.0f, "SIGNAL -- DB" }, { -90.0f, "SIGNAL -- DB" }, { -89.96f, "SIGNAL -90.0 DB" },
        { -12.34f, "SIGNAL -12.3 DB" }, { 0.0f, "SIGNAL 0.0 DB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ui::PostScreens::readoutText (c.db), c.text) << c.db;
}

TEST_F (PostPageTest, APickAttackFlashesAndSpawnsSparksAndStars)
{
    // Without an analyzer there is no level, so every spark and star comes from the attack counter
    // alone.
    page.analyzer = nullptr; // no level: only the attack spawns
    page.refresh();
    ASSERT_TRUE (page.animation.sparks.empty());
    processor.attackCount += 1;
    page.refresh();
    EXPECT_EQ (page.animation.sparks.size(), 12u);
    EXPECT_EQ (page.animation.stars.size(), 6u);
    EXPECT_EQ (page.animation.flash, 1.0f);

    page.refresh();
    // The flash falls from 1.0 to 0.85 in one refresh, and with no new attack and no level, no
    // sparks are added.
    EXPECT_NEAR (page.animation.flash, 0.85f, 1.0e-6f);
    EXPECT_EQ (page.animation.sparks.size(), 12u);
}

TEST_F (PostPageTest, WithoutAnAnalyzerTheScopeAndSpectrumKeepWhatTheyShowed)
{
    switchAllModules (true);
    play (1.0, true);
    const auto scope = page.animation.scope;
    const auto bands = page.animation.bands;
    const float level = page.animation.level;
    ASSERT_GT (level, 0.01f);

    page.analyzer = nullptr;
    play (0.5, true);
    EXPECT_EQ (page.animation.scope, scope);
    EXPECT_EQ (page.animation.bands, bands);
    EXPECT_EQ (page.animation.level, level);
    // The meters still arrive from the processor's sections, so module activity keeps moving while
    // the analysis-driven displays stay frozen.
    EXPECT_GT (page.animation.activity[KUnitSection::ghostModule], 0.0f); // the modules still show
}

TEST_F (PostPageTest, ParticlesStayWithinTheirCapsWhileTheyLive)
{
    switchAllModules (true);
    size_t mostSparks = 0, mostStars = 0;
    play (3.0, true, [&]
    {
        mostSparks = std::max (mostSparks, page.animation.sparks.size());
        mostStars = std::max (mostStars, page.animation.stars.size());
        // Checked on every tick, so any one tick that grows the spark buffer past 400 fails.
        EXPECT_LE (page.animation.sparks.capacity(), 400u) << "a tick reallocated";
    });
    EXPECT_GT (mostSparks, 50u);
    EXPECT_LE (mostSparks, PostAnimation::maxSparks);
    EXPECT_LE (mostStars, PostAnimation::maxStars);
}
} // namespace
} // namespace qtx::test
