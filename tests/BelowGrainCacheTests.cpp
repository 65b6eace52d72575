#include "WidgetTestSupport.h"

#include "ui/QuentarixEditor.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <functional>

namespace qtx::test
{
namespace
{
/** Pixels whose colour differs between two pictures of the window. Alpha is left out: the window
    is opaque, and where JUCE leaves the background out under an opaque panel, a panel edge
    painted at a fractional position stays slightly transparent in a direct paint. */
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return -1;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += (da.getPixelColour (x, y).getARGB() & 0xffffff) != (db.getPixelColour (x, y).getARGB() & 0xffffff);
    return count;
}

/** The editor inside a content component, as the standalone window and plug-in hosts hold it:
    painting the content goes through the editor's cached picture below the grain, while a
    snapshot of the editor itself paints every panel directly. */
class BelowGrainCacheTest : public ::testing::TestWithParam<float>
{
protected:
    BelowGrainCacheTest()
    {
        content.setSize (1600, 800);
        content.addAndMakeVisible (*editor);
    }

    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            editor->timerCallback();
    }

    std::shared_ptr<void> fonts = ui::Theme::acquireFonts();
    QuentarixProcessor processor;
    juce::Component content;
    std::unique_ptr<QuentarixEditor> editor { dynamic_cast<QuentarixEditor*> (processor.createEditor()) };
};

TEST_P (BelowGrainCacheTest, TheWindowLooksAsIfEveryPanelWerePaintedAgain)
{
    const float scale = GetParam();
    struct Step
    {
        const char* what;
        std::function<void()> apply;
    };
    // In order: each step starts from the cached picture the previous one left.
    const Step steps[] {
        { "first paint", [&] { ticks (3); } },
        { "a new grain frame over the kept picture", [&] { ticks (3); } },
        { "another page below the grain", [&] { editor->selectTab (3); ticks (3); } },
        { "a flicker over the picture", [&] { ticks (150); } },
        { "the plug-in bypassed: the dimming lies over the grain", [&] { editor->header.bypassed = true; ticks (3); } },
        { "the manual opened", [&] { editor->showHelp (true); ticks (3); } },
        { "the manual closed, the grain off", [&] { editor->showHelp (false); editor->setGrainVisible (false); ticks (3); } },
        { "the grain on again", [&] { editor->setGrainVisible (true); ticks (3); } },
    };

    // First a repaint of parts of the window, as meters and lamps ask for: far apart, at odd
    // places across the grain's tiles.
    const juce::Rectangle<int> parts[] { { 333, 211, 517, 97 }, { 1529, 600, 61, 190 } };

    for (const auto& step : steps)
    {
        step.apply();
        const auto direct = snapshot (*editor, scale);

        juce::Image partial (juce::Image::ARGB, direct.getWidth(), direct.getHeight(), true);
        {
            juce::Graphics g (partial);
            g.addTransform (juce::AffineTransform::scale (scale));
            juce::RectangleList<int> region;
            for (const auto& part : parts)
                region.add (part);
            g.reduceClipRegion (region);
            content.paintEntireComponent (g, true);
        }
        for (const auto& part : parts)
            EXPECT_EQ (differingPixels (partial.getClippedImage (part * scale), direct.getClippedImage (part * scale)), 0)
                << step.what << ", part " << part.toString() << ", at scale " << scale;

        // Then the whole window, after the parts left the rest of the kept pictures behind.
        EXPECT_EQ (differingPixels (snapshot (content, scale), direct), 0) << step.what << " at scale " << scale;
    }
}

/** Counts how often a child is painted; its repaints still reach the window. */
struct PaintCounter : juce::CachedComponentImage
{
    int paints = 0;

    void paint (juce::Graphics&) override { ++paints; }
    bool invalidateAll() override { return true; }
    bool invalidate (const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override {}
};

TEST_P (BelowGrainCacheTest, ACacheInstalledAnewKeepsItsPictureWhileTheGrainMoves)
{
    const float scale = GetParam();
    ui::GrainOverlay* grain = nullptr;
    for (auto* child : editor->getChildren())
        if (auto* overlay = dynamic_cast<ui::GrainOverlay*> (child))
            grain = overlay;
    ASSERT_NE (grain, nullptr);

    ticks (3);
    editor->setCachedComponentImage (new ui::BelowGrainCache (*editor, *grain)); // deletes the one installed
    auto* rail = new PaintCounter();
    editor->tabRail.setCachedComponentImage (rail);

    ticks (60);
    snapshot (content, scale);
    ASSERT_GE (rail->paints, 1);

    rail->paints = 0;
    ticks (3); // a new grain frame and a flicker on every tick
    snapshot (content, scale);
    EXPECT_EQ (rail->paints, 0) << "the panels below the grain were painted again";
}

INSTANTIATE_TEST_SUITE_P (DisplayScales, BelowGrainCacheTest, ::testing::Values (1.0f, 2.0f));

} // namespace
} // namespace qtx::test
