/*
 * Tests four parameter-bound selectors: the choice selector, segment switch, word switch and
 * channel switch. Factories build each widget on a named parameter of a fresh processor, with a
 * fixed size and layout, so the coordinates in the tables land on known parts. Mouse and key cases
 * go through the shared WidgetGestures fixture. Drawing tests sample pixels at display scales 1
 * and 2 under a fixed red accent. Further tests cover following values set from the message thread
 * and from another thread, onChange callbacks, and what a screen reader sees. The last test opens
 * and closes selectors repeatedly while a second thread moves their parameters.
 */
#include "WidgetGestureTable.h"

#include "ui/Theme.h"
#include "ui/widgets/ChannelSwitch.h"
#include "ui/widgets/ChoiceSelector.h"
#include "ui/widgets/SegmentSwitch.h"
#include "ui/widgets/WordSwitch.h"

#include <atomic>
#include <thread>

namespace qtx::test
{
namespace
{
using ui::ChannelSwitch;
using ui::ChoiceSelector;
using ui::SegmentSwitch;
using ui::WordSwitch;

// The wrap cases take 5 as the last speaker index, so this must equal the number of choices of the
// speaker parameter.
constexpr int speakerCount = 6;

juce::RangedAudioParameter& parameterOf (QuentarixProcessor& processor, const char* id)
{
    return *processor.apvts.getParameter (id);
}

template <typename Widget>
std::unique_ptr<Widget> withSize (std::unique_ptr<Widget> widget, int width, int height)
{
    // The size is set before the widget reaches a test, so hit testing and drawing work from these
    // bounds.
    widget->setSize (width, height);
    return widget;
}

std::unique_ptr<ChoiceSelector> makeChoice (QuentarixProcessor& p, const char* id = "speaker")
{
    // At 200 wide, clicks at x 20 and 60 fall in the left half and x 150 and 180 in the right.
    return withSize (std::make_unique<ChoiceSelector> (parameterOf (p, id)), 200, 30);
}

std::unique_ptr<SegmentSwitch> makeSegments (QuentarixProcessor& p, const char* id = "cabMode")
{
    // The segment layout splits the inner 118 pixels into two 59-wide segments from x 1. Clicks at
    // x 10 and 90 hit segments 0 and 1, and x 130 lies outside the component.
    return withSize (std::make_unique<SegmentSwitch> (parameterOf (p, id), juce::StringArray { "SIM", "IR" }), 120, 30);
}

// Word 0 spans x 20..80, word 1 x 130..220, both y 20..32.
std::unique_ptr<WordSwitch> makeWords (QuentarixProcessor& p, const char* id = "synMode")
{
    // The words, their colours and their boxes are public members, set here after construction.
    // The gesture and drawing coordinates below rely on these boxes.
    auto w = std::make_unique<WordSwitch> (parameterOf (p, id), juce::Colour (0xff3dff7e));
    w->words = { "HUMAN", "QUENTARIX" };
    w->wordColours = { juce::Colour (0xff3dff7e), juce::Colour (0xffff2a36) };
    w->boxes = { juce::Rectangle<float> (20.0f, 20.0f, 60.0f, 12.0f), juce::Rectangle<float> (130.0f, 20.0f, 90.0f, 12.0f) };
    return withSize (std::move (w), 260, 60);
}

// Three 60 x 40 areas side by side with a lamp of radius 6 in the middle of each.
std::unique_ptr<ChannelSwitch> makeChannels (QuentarixProcessor& p)
{
    auto c = std::make_unique<ChannelSwitch> (parameterOf (p, "channel"));
    for (int i = 0; i < 3; ++i)
    {
        // The areas cover x 0..60, 60..120 and 120..180, all with y 0..40, and the lamps sit at x
        // 20, 80 and 140 with y 20. The strip from x 180 to 200 lies in no area.
        c->positions[(size_t) i] = { 60.0f * (float) i, 0.0f, 60.0f, 40.0f };
        c->ledCentres[(size_t) i] = { 60.0f * (float) i + 20.0f, 20.0f };
    }
    return withSize (std::move (c), 200, 50);
}

using Factory = std::function<std::unique_ptr<juce::Component> (QuentarixProcessor&)>;
using Act = std::function<void (juce::Component&, Pointer&)>;

// Each factory delays construction until a test has made its own processor. The captured id is a
// string literal, so it outlives the lambda.
Factory choiceOn (const char* id) { return [id] (QuentarixProcessor& p) { return makeChoice (p, id); }; }
Factory segmentsOn (const char* id) { return [id] (QuentarixProcessor& p) { return makeSegments (p, id); }; }
Factory wordsOn (const char* id) { return [id] (QuentarixProcessor& p) { return makeWords (p, id); }; }
Factory channelSwitch() { return [] (QuentarixProcessor& p) { return makeChannels (p); }; }

Factory overlappingChannels()
{
    return [] (QuentarixProcessor& p)
    {
        auto c = makeChannels (p);
        // The ChannelOverlapLowerWins case presses at x 50, which lies in areas 0 and 1, and
        // expects channel 0.
        c->positions[1] = { 40.0f, 0.0f, 80.0f, 40.0f }; // x 40..60 lies in positions 0 and 1
        return std::unique_ptr<juce::Component> (std::move (c));
    };
}

juce::KeyPress key (int code) { return juce::KeyPress (code); }
// Carries the character ' ' along with the key code.
juce::KeyPress space() { return juce::KeyPress (juce::KeyPress::spaceKey, {}, ' '); }

// The component argument is unused; all input goes through the Pointer, which is bound to the
// widget under test.
Act click (float x, float y) { return [=] (juce::Component&, Pointer& ptr) { ptr.click ({ x, y }); }; }
Act press (float x, float y) { return [=] (juce::Component&, Pointer& ptr) { ptr.down ({ x, y }); }; }
// The wheel always turns at (100, 15), the middle of the 200 x 30 choice selector. In the cases
// below a positive delta steps back and zero or negative steps forward.
Act wheel (float deltaY) { return [=] (juce::Component&, Pointer& ptr) { ptr.wheel (deltaY, { 100.0f, 15.0f }); }; }

Act pressThenReleaseAt (juce::Point<float> from, juce::Point<float> to)
{
    return [=] (juce::Component&, Pointer& ptr)
    {
        // The press and the release happen at different points, so the release can be checked
        // outside the pressed part or outside the component.
        ptr.down (from);
        ptr.drag (to);
        ptr.up (to);
    };
}

Act clickAndWheel (float x, float y)
{
    return [=] (juce::Component&, Pointer& ptr)
    {
        // A click followed by a wheel step at the same point. On a float parameter, neither may
        // start a gesture.
        ptr.click ({ x, y });
        ptr.wheel (-1.0f, { x, y });
    };
}

// Each case gives a name, a parameter id, a start value, a widget factory, an action, the number
// of gestures the host should see, and the value afterwards. Example for the word switch with
// boxes at x 20..80 and y 20..32: (50, 14) is six above box 0 and selects it, which is already
// active, so there is no gesture. (50, 13) is seven above, so it flips. (14, 37.9) lies about six
// beside and below box 0, so it still selects it. (105, 26) lies between the boxes and flips.
const std::vector<WidgetGestureCase> selectorCases {
    // Choice selector: left half previous, right half next, both wrapping; wheel up previous.
    { "ChoiceLeftFromFirstWrapsToLast", "speaker", 0.0f, choiceOn ("speaker"), click (20, 15), 1, speakerCount - 1 },
    { "ChoiceRightFromLastWrapsToFirst", "speaker", speakerCount - 1, choiceOn ("speaker"), click (180, 15), 1, 0.0f },
    { "ChoiceRightSteps", "speaker", 2.0f, choiceOn ("speaker"), click (150, 15), 1, 3.0f },
    { "ChoiceLeftSteps", "mic2", 2.0f, choiceOn ("mic2"), click (60, 15), 1, 1.0f },
    { "ChoiceWheelUpPrevious", "speaker", 2.0f, choiceOn ("speaker"), wheel (0.25f), 1, 1.0f },
    { "ChoiceWheelDownNext", "speaker", 2.0f, choiceOn ("speaker"), wheel (-0.25f), 1, 3.0f },
    { "ChoiceWheelZeroNext", "speaker", 2.0f, choiceOn ("speaker"), wheel (0.0f), 1, 3.0f },
    { "ChoiceReleaseOutsideIgnored", "speaker", 2.0f, choiceOn ("speaker"), pressThenReleaseAt ({ 150, 15 }, { 150, 45 }), 0, 2.0f },
    { "ChoiceOnFloatIgnoresClickAndWheel", "gain", 7.0f, choiceOn ("gain"), clickAndWheel (150, 15), 0, 7.0f },
    // Segment switch: the segment under the release is asked for.
    { "SegmentOtherSelects", "cabMode", 0.0f, segmentsOn ("cabMode"), click (90, 15), 1, 1.0f },
    { "SegmentOtherSelectsBack", "cabMode2", 1.0f, segmentsOn ("cabMode2"), click (10, 15), 1, 0.0f },
    { "SegmentActiveNoGesture", "cabMode", 1.0f, segmentsOn ("cabMode"), click (100, 15), 0, 1.0f },
    { "SegmentReleaseOutsideIgnored", "cabMode", 0.0f, segmentsOn ("cabMode"), pressThenReleaseAt ({ 90, 15 }, { 130, 15 }), 0, 0.0f },
    // Word switch: a word selects itself (also just beside or above it); elsewhere flips.
    { "WordOtherSelects", "synMode", 0.0f, wordsOn ("synMode"), click (170, 26), 1, 1.0f },
    { "WordFirstSelects", "ctMode", 1.0f, wordsOn ("ctMode"), click (25, 26), 1, 0.0f },
    { "WordActiveNoGesture", "synMode", 0.0f, wordsOn ("synMode"), click (50, 26), 0, 0.0f },
    { "WordBesideBoxSelectsIt", "synMode", 0.0f, wordsOn ("synMode"), click (14, 37.9f), 0, 0.0f },
    { "WordSixAboveSelectsIt", "synMode", 0.0f, wordsOn ("synMode"), click (50, 14), 0, 0.0f },
    { "WordSevenAboveFlips", "synMode", 0.0f, wordsOn ("synMode"), click (50, 13), 1, 1.0f },
    { "WordBetweenFlipsUp", "synMode", 0.0f, wordsOn ("synMode"), click (105, 26), 1, 1.0f },
    { "WordBetweenFlipsDown", "ctMode", 1.0f, wordsOn ("ctMode"), click (105, 26), 1, 0.0f },
    { "WordReleaseOutsideComponentFlips", "synMode", 1.0f, wordsOn ("synMode"), pressThenReleaseAt ({ 170, 26 }, { 170, 200 }), 1, 0.0f },
    // Channel switch: acts on press; a press outside every area does nothing.
    { "ChannelPressFirst", "channel", 2.0f, channelSwitch(), press (5, 5), 1, 0.0f },
    { "ChannelPressMiddle", "channel", 0.0f, channelSwitch(), press (90, 39), 1, 1.0f },
    { "ChannelPressLast", "channel", 0.0f, channelSwitch(), press (120, 0), 1, 2.0f },
    { "ChannelPressActiveNoGesture", "channel", 1.0f, channelSwitch(), press (70, 20), 0, 1.0f },
    { "ChannelPressOutsideNothing", "channel", 1.0f, channelSwitch(), press (190, 45), 0, 1.0f },
    { "ChannelDragOffKeepsChange", "channel", 2.0f, channelSwitch(), pressThenReleaseAt ({ 30, 20 }, { 300, 300 }), 1, 0.0f },
    { "ChannelOverlapLowerWins", "channel", 2.0f, overlappingChannels(), press (50, 20), 1, 0.0f },
    // With the keyboard focus: Right, Up, Space and Return step on, Left and Down back, all wrapping.
    { "ChoiceRightKeySteps", "speaker", 2.0f, choiceOn ("speaker"), pressKey (key (juce::KeyPress::rightKey), true), 1, 3.0f },
    { "ChoiceLeftKeyFromFirstWrapsToLast", "speaker", 0.0f, choiceOn ("speaker"), pressKey (key (juce::KeyPress::leftKey), true), 1, speakerCount - 1 },
    { "ChoiceUpKeyFromLastWrapsToFirst", "speaker", speakerCount - 1, choiceOn ("speaker"), pressKey (key (juce::KeyPress::upKey), true), 1, 0.0f },
    { "ChoiceSpaceSteps", "mic2", 2.0f, choiceOn ("mic2"), pressKey (space(), true), 1, 3.0f },
    { "ChoiceTabPassesOn", "speaker", 2.0f, choiceOn ("speaker"), pressKey (key (juce::KeyPress::tabKey), false), 0, 2.0f },
    { "ChoiceShiftRightPassesOn", "speaker", 2.0f, choiceOn ("speaker"),
      pressKey (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0), false), 0, 2.0f },
    { "ChoiceOnFloatIgnoresKeys", "gain", 7.0f, choiceOn ("gain"), pressKey (key (juce::KeyPress::rightKey), false), 0, 7.0f },
    { "SegmentRightKeyFlips", "cabMode", 0.0f, segmentsOn ("cabMode"), pressKey (key (juce::KeyPress::rightKey), true), 1, 1.0f },
    { "SegmentReturnFlipsBack", "cabMode", 1.0f, segmentsOn ("cabMode"), pressKey (key (juce::KeyPress::returnKey), true), 1, 0.0f },
    { "WordDownKeyFlips", "synMode", 0.0f, wordsOn ("synMode"), pressKey (key (juce::KeyPress::downKey), true), 1, 1.0f },
    { "WordSpaceFlipsBack", "ctMode", 1.0f, wordsOn ("ctMode"), pressKey (space(), true), 1, 0.0f },
    { "WordTabPassesOn", "synMode", 0.0f, wordsOn ("synMode"), pressKey (key (juce::KeyPress::tabKey), false), 0, 0.0f },
    { "ChannelRightKeySteps", "channel", 0.0f, channelSwitch(), pressKey (key (juce::KeyPress::rightKey), true), 1, 1.0f },
    { "ChannelSpaceFromLastWrapsToFirst", "channel", 2.0f, channelSwitch(), pressKey (space(), true), 1, 0.0f },
    { "ChannelDownKeyFromFirstWrapsToLast", "channel", 0.0f, channelSwitch(), pressKey (key (juce::KeyPress::downKey), true), 1, 2.0f },
};

// widgetGestureCaseName names each instance after its case.
INSTANTIATE_TEST_SUITE_P (Selectors, WidgetGestures, ::testing::ValuesIn (selectorCases), widgetGestureCaseName);

// ---------------------------------------------------------------------------------------------
// Drawing: pixels sampled where a state shows, at display scales 1 and 2.

/** The pixel under a point given in component coordinates. */
juce::Colour pixelAt (const juce::Image& image, float scale, juce::Point<float> p)
{
    // Scales the point, then truncates downward. At scale 2 the point (50.5, 9.5) reads pixel
    // (101, 19), so the sample stays inside the same component pixel.
    return image.getPixelAt ((int) std::floor (p.x * scale), (int) std::floor (p.y * scale));
}

/** How far one colour channel rises above another at most over an area: picks out a tint. */
int maxExcess (const juce::Image& image, float scale, juce::Rectangle<float> area,
               std::function<int (juce::Colour)> excess)
{
    // Channel differences lie in -255..255, so the first pixel always replaces this start value.
    // An area covering no pixels returns -256.
    int best = -256;
    // The scaled area grows to whole pixels, so partly covered pixels on its edges count too.
    const auto pixels = (area * scale).getSmallestIntegerContainer();
    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
        for (int x = pixels.getX(); x < pixels.getRight(); ++x)
            best = std::max (best, excess (image.getPixelAt (x, y)));
    return best;
}

// The red accent 0xffff2a36 gives 255 - 42 = 213 here. A grey pixel gives about 0.
int redOverGreen (juce::Colour c) { return (int) c.getRed() - (int) c.getGreen(); }
int greenOverRed (juce::Colour c) { return (int) c.getGreen() - (int) c.getRed(); }
int brightest (juce::Colour c) { return std::max ({ (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue() }); }

/** The red channel accent, whatever another test left in the shared palette. */
class SelectorDrawing : public ::testing::TestWithParam<float>
{
protected:
    void SetUp() override
    {
        // A fixed red accent keeps the thresholds of the tint checks meaningful, whichever palette
        // an earlier test left behind.
        ui::Theme::accent = juce::Colour (0xffff2a36);
        ui::Theme::accentLight = juce::Colour (0xffffa3a3);
    }

    void TearDown() override
    {
        ui::Theme::accent = savedAccent;
        ui::Theme::accentLight = savedAccentLight;
    }

    float scale() const { return GetParam(); }

    // Holds the shared handle from acquireFonts for the whole test, as the lifetime test below
    // does for the editor.
    const std::shared_ptr<void> fonts = ui::Theme::acquireFonts();
    QuentarixProcessor processor;

private:
    // These are initialised when the fixture is constructed, before SetUp changes the palette.
    // That way TearDown restores what was there before.
    juce::Colour savedAccent = ui::Theme::accent;
    juce::Colour savedAccentLight = ui::Theme::accentLight;
};

TEST_P (SelectorDrawing, ChoiceChevronLightsOnTheHoveredSide)
{
    auto selector = makeChoice (processor);
    Pointer pointer (*selector);
    // arm = 4.8. Each chevron box is 6.8 x 11.6, centred at y 15 and at x 13.5 on the left and
    // 186.5 on the right.
    const float h = 30.0f, arm = 0.16f * h;
    const auto chevronBox = [&] (float centreX) { return juce::Rectangle<float> (arm + 2.0f, 2.0f * arm + 2.0f).withCentre ({ centreX, h * 0.5f }); };
    const auto left = chevronBox (0.45f * h), right = chevronBox (200.0f - 0.45f * h);

    const auto sides = [&]
    {
        const auto image = snapshot (*selector, scale());
        return std::make_pair (maxExcess (image, scale(), left, redOverGreen), maxExcess (image, scale(), right, redOverGreen));
    };

    int l = 0, r = 0;
    // The pointer enters over the left half. The left chevron must then show the red accent (above
    // 100) while the right one stays near grey (below 20).
    pointer.enter ({ 20, 15 });
    pointer.move ({ 20, 15 });
    std::tie (l, r) = sides();
    EXPECT_GT (l, 100);
    EXPECT_LT (r, 20);

    pointer.move ({ 150, 15 });
    std::tie (l, r) = sides();
    EXPECT_LT (l, 20);
    EXPECT_GT (r, 100);

    // Leaving the component must clear the hover, so neither chevron stays lit.
    pointer.exit ({ 250, 15 });
    std::tie (l, r) = sides();
    EXPECT_LT (l, 20);
    EXPECT_LT (r, 20);
}

TEST_P (SelectorDrawing, ChoiceTextShowsOnlyForAChoiceParameter)
{
    // The area spans x 27..173, between the two chevrons.
    const juce::Rectangle<float> textArea (27.0f, 5.0f, 146.0f, 20.0f);
    auto speaker = makeChoice (processor, "speaker");
    auto gain = makeChoice (processor, "gain");
    EXPECT_GT (maxExcess (snapshot (*speaker, scale()), scale(), textArea, brightest), 150);
    // A float parameter such as gain shows no choice text, so nothing in the area may be brighter
    // than 40.
    EXPECT_LT (maxExcess (snapshot (*gain, scale()), scale(), textArea, brightest), 40);
}

TEST_P (SelectorDrawing, SegmentTintsOnlyTheSelectedOne)
{
    auto segments = makeSegments (processor);
    // Segment rectangles as laid out from a 120 x 30 bounds: inner 118 x 28, margin 0.12 x 28.
    const float m = 0.12f * 28.0f;
    const auto segment = [&] (int i) { return juce::Rectangle<float> (1.0f + (float) i * 59.0f + m, 1.0f + m, 59.0f - 2.0f * m, 28.0f - 2.0f * m); };

    for (int selected = 0; selected < 2; ++selected)
    {
        setParameter (processor, "cabMode", (float) selected);
        const auto image = snapshot (*segments, scale());
        for (int i = 0; i < 2; ++i)
        {
            SCOPED_TRACE ("selected " + std::to_string (selected) + ", segment " + std::to_string (i));
            // Samples 3 pixels inside the segment's corner, clear of its edge and its label.
            const auto fill = pixelAt (image, scale(), segment (i).getTopLeft() + juce::Point<float> (3.0f, 3.0f));
            const int label = maxExcess (image, scale(), segment (i).reduced (4.0f), redOverGreen);
            if (i == selected)
            {
                EXPECT_GT (redOverGreen (fill), 25);
                EXPECT_GT (label, 60); // accentLight over the tint
            }
            else
            {
                EXPECT_LT (std::abs (redOverGreen (fill)), 10);
                EXPECT_LT (label, 15); // textDim is grey
            }
        }
    }
}

TEST_P (SelectorDrawing, WordActiveGlowsAndInactiveShowsAPlainPlate)
{
    auto words = makeWords (processor);
    // At y 9.5 the points lie above both plates, whose tops sit near y 18.5.
    const juce::Point<float> aboveWord[] { { 50.5f, 9.5f }, { 175.5f, 9.5f } }; // inside the glow, outside the plates
    const juce::Point<float> plateCorner[] { { 17.0f, 18.5f }, { 127.0f, 18.5f } };
    // Word 0 is drawn in green (0xff3dff7e) and word 1 in red, so each word's tint is measured
    // toward its own colour.
    const std::function<int (juce::Colour)> towardWord[] { greenOverRed, redOverGreen };

    for (int active = 0; active < 2; ++active)
    {
        setParameter (processor, "synMode", (float) active);
        const auto image = snapshot (*words, scale());
        for (int i = 0; i < 2; ++i)
        {
            SCOPED_TRACE ("active " + std::to_string (active) + ", word " + std::to_string (i));
            const auto glow = pixelAt (image, scale(), aboveWord[i]);
            const auto plate = pixelAt (image, scale(), plateCorner[i]);
            const int text = maxExcess (image, scale(), words->boxes[(size_t) i], towardWord[i]);
            if (i == active)
            {
                EXPECT_GT (glow.getAlpha(), 20);
                EXPECT_GT (towardWord[i] (glow), 50);
                EXPECT_GT (towardWord[i] (plate), 15);
                EXPECT_GT (text, 80);
            }
            else
            {
                EXPECT_LT (glow.getAlpha(), 3);
                EXPECT_LT (std::abs (redOverGreen (plate)), 6);
                EXPECT_LT (text, 10); // steel is grey
            }
        }
    }
}

TEST_P (SelectorDrawing, WordGlowFollowsBrightness)
{
    auto words = makeWords (processor);
    const auto glowAlpha = [&]
    { return (int) pixelAt (snapshot (*words, scale()), scale(), { 50.5f, 9.5f }).getAlpha(); };

    const int full = glowAlpha();
    // brightness is a public member that the drawing reads, with no call needed between the change
    // and the next snapshot.
    words->brightness = 0.0f;
    const int dark = glowAlpha();
    EXPECT_GT (full, 20);
    EXPECT_GT (dark, 0); // never quite out: the words stay readable with the pedal off
    EXPECT_LT (dark, full / 2);
}

TEST_P (SelectorDrawing, WordGlowFollowsColourAndLayoutChanges)
{
    auto words = makeWords (processor);
    const juce::Point<float> aboveWord { 50.5f, 9.5f };
    // Drawing once first means the checks below see the glow redrawn after a change, not just its
    // first drawing.
    snapshot (*words, scale()); // the glow as first drawn

    words->wordColours[0] = juce::Colour (0xff2050ff);
    const auto recoloured = pixelAt (snapshot (*words, scale()), scale(), aboveWord);
    // The new colour 0xff2050ff has blue 255 over green 80, a margin of 175, so a glow still in
    // the old green would fail.
    EXPECT_GT ((int) recoloured.getBlue() - (int) recoloured.getGreen(), 100);

    // The box now spans y 50..62, so the sample point at y 9.5 must fall outside the redrawn glow.
    words->boxes[0] = words->boxes[0].translated (0.0f, 30.0f); // the plate moves below the sample point
    EXPECT_LT (pixelAt (snapshot (*words, scale()), scale(), aboveWord).getAlpha(), 3);
}

TEST_P (SelectorDrawing, ChannelLampsShowTheSelectedChannel)
{
    auto channels = makeChannels (processor);
    // 3.5 to the right of the centre stays within the lamp's radius of 6, while the halo point
    // 18.5 to the right lies outside the lamp.
    const auto lampPoint = [&] (int i) { return channels->ledCentres[(size_t) i] + juce::Point<float> (3.5f, 0.5f); };
    const auto haloPoint = [&] (int i) { return channels->ledCentres[(size_t) i] + juce::Point<float> (18.5f, 0.5f); };

    for (int selected = 0; selected < 3; ++selected)
    {
        setParameter (processor, "channel", (float) selected);
        const auto image = snapshot (*channels, scale());
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE ("selected " + std::to_string (selected) + ", lamp " + std::to_string (i));
            const int lamp = brightest (pixelAt (image, scale(), lampPoint (i)));
            const int halo = pixelAt (image, scale(), haloPoint (i)).getAlpha();
            if (i == selected)
            {
                EXPECT_GT (lamp, 150);
                EXPECT_GT (halo, 15);
            }
            else
            {
                EXPECT_LT (lamp, 60);
                EXPECT_LT (halo, 6);
            }
        }
    }

    // Channel 2 is still selected from the last round of the loop, so this checks a selected lamp
    // with brightness at 0.
    channels->brightness = 0.0f;
    const auto dark = snapshot (*channels, scale());
    EXPECT_LT (brightest (pixelAt (dark, scale(), lampPoint (2))), 60);
    EXPECT_LT (pixelAt (dark, scale(), haloPoint (2)).getAlpha(), 3);
}

TEST_P (SelectorDrawing, ChannelHoverMarksTheLampUnderThePointer)
{
    auto channels = makeChannels (processor); // channel 2 lit
    Pointer pointer (*channels);
    const juce::Point<float> lamp0 = channels->ledCentres[0] + juce::Point<float> (3.5f, 0.5f);
    const juce::Point<float> underline0 { 50.0f, 38.2f }; // from 2.6 lamp radii right of the lamp, 0.4 above the bottom

    // Before hovering, lamp 0 is unlit, because the parameter starts on channel 2.
    const auto before = snapshot (*channels, scale());
    pointer.move ({ 10, 10 });
    const auto hovered = snapshot (*channels, scale());
    pointer.exit ({ 300, 10 });
    const auto after = snapshot (*channels, scale());

    // Hovering must raise lamp 0's brightest channel by more than 30 and draw the underline, and
    // leaving must remove the underline.
    EXPECT_GT (brightest (pixelAt (hovered, scale(), lamp0)), brightest (pixelAt (before, scale(), lamp0)) + 30);
    EXPECT_GT (pixelAt (hovered, scale(), underline0).getAlpha(), 40);
    EXPECT_LT (pixelAt (before, scale(), underline0).getAlpha(), 3);
    EXPECT_LT (pixelAt (after, scale(), underline0).getAlpha(), 3);
}

INSTANTIATE_TEST_SUITE_P (Scales, SelectorDrawing, ::testing::Values (1.0f, 2.0f),
                          [] (const auto& test) { return "Scale" + std::to_string ((int) test.param); });

// ---------------------------------------------------------------------------------------------
// Values set from outside: by the editor's own thread and by another one (host automation).

struct OutsideCase
{
    std::string name;
    const char* id;
    // The start value, the value set on the message thread, and the value set from another thread,
    // all as choice indices.
    float start, onMessageThread, fromAnotherThread;
    Factory make;
};

/** Calls f with the widget as the selector it is. */
template <typename F>
auto asSelector (juce::Component& widget, F&& f)
{
    // The generic lambda is instantiated for all four types, so every member it uses must exist on
    // each selector. The final reference cast throws std::bad_cast for any other component.
    if (auto* c = dynamic_cast<ChoiceSelector*> (&widget)) return f (*c);
    if (auto* s = dynamic_cast<SegmentSwitch*> (&widget)) return f (*s);
    if (auto* w = dynamic_cast<WordSwitch*> (&widget)) return f (*w);
    return f (dynamic_cast<ChannelSwitch&> (widget));
}

int shownIndex (juce::Component& widget)
{
    return asSelector (widget, [] (auto& selector) { return selector.index; });
}

class SelectorFollowsParameter : public ::testing::TestWithParam<OutsideCase>
{
};

TEST_P (SelectorFollowsParameter, FromEitherThread)
{
    const auto& c = GetParam();
    QuentarixProcessor processor;
    // The value is set before the widget exists, so the first shown index comes from reading the
    // parameter.
    setParameter (processor, c.id, c.start);
    auto widget = c.make (processor);
    EXPECT_EQ (shownIndex (*widget), (int) c.start);

    setParameter (processor, c.id, c.onMessageThread);
    // A change made on the message thread must show at once, with no message loop run.
    EXPECT_EQ (shownIndex (*widget), (int) c.onMessageThread);

    std::thread host ([&] { setParameter (processor, c.id, c.fromAnotherThread); });
    host.join();
    // A change from another thread shows only once the message loop has run. The loop runs for 50
    // ms here.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (shownIndex (*widget), (int) c.fromAnotherThread);
}

INSTANTIATE_TEST_SUITE_P (Selectors, SelectorFollowsParameter,
                          ::testing::Values (OutsideCase { "Choice", "speaker", 0, 4, 5, choiceOn ("speaker") },
                                             OutsideCase { "Segment", "cabMode", 0, 1, 0, segmentsOn ("cabMode") },
                                             OutsideCase { "Word", "ctMode", 1, 0, 1, wordsOn ("ctMode") },
                                             OutsideCase { "Channel", "channel", 2, 0, 1, channelSwitch() }),
                          [] (const auto& test) { return test.param.name; });

TEST (SelectorCallbacks, OnChangeHearsEveryValueTheSwitchTakes)
{
    QuentarixProcessor processor;
    auto segments = makeSegments (processor);
    auto words = makeWords (processor);
    auto channels = makeChannels (processor);
    std::vector<int> segmentSeen, wordSeen, channelSeen;
    segments->onChange = [&] (int i) { segmentSeen.push_back (i); };
    words->onChange = [&] (int i) { wordSeen.push_back (i); };
    // The channel switch's onChange takes no index, so the callback reads channels->index.
    channels->onChange = [&] { channelSeen.push_back (channels->index); };

    // Every value set differs from the one before. Each switch must therefore report two changes,
    // and only those two.
    for (float v : { 1.0f, 0.0f })
    {
        setParameter (processor, "cabMode", v);
        setParameter (processor, "synMode", v);
    }
    for (float v : { 0.0f, 1.0f })
        setParameter (processor, "channel", v);

    EXPECT_EQ (segmentSeen, (std::vector<int> { 1, 0 }));
    EXPECT_EQ (wordSeen, (std::vector<int> { 1, 0 }));
    EXPECT_EQ (channelSeen, (std::vector<int> { 0, 1 })); // the index is already new when it runs
}

TEST (SelectorCallbacks, ChannelSwitchShowsTheLastChannelUntilItsParameterReports)
{
    // Built off the message thread (holding its lock), the switch hears its parameter only
    // once the message loop runs.
    QuentarixProcessor processor;
    setParameter (processor, "channel", 0.0f);
    std::unique_ptr<ChannelSwitch> channels;
    int shownBeforeUpdate = -1;
    std::atomic<bool> built { false };

    // The MessageManagerLock is acquired from another thread, so the main thread keeps running the
    // dispatch loop in 5 ms slices until the builder is done.
    std::thread builder ([&]
    {
        const juce::MessageManagerLock lock;
        channels = std::make_unique<ChannelSwitch> (parameterOf (processor, "channel"));
        shownBeforeUpdate = channels->index;
        built = true;
    });
    while (! built)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    builder.join();

    // The switch starts on channel 2 even though the parameter holds 0, because it has not yet
    // heard from the parameter.
    EXPECT_EQ (shownBeforeUpdate, 2);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (channels->index, 0);
}

// ---------------------------------------------------------------------------------------------
// What a screen reader sees and can do.

std::unique_ptr<juce::AccessibilityHandler> handlerOf (juce::Component& widget)
{
    // Each call creates a new handler, which the caller owns.
    return asSelector (widget, [] (auto& selector) { return selector.createAccessibilityHandler(); });
}

struct AccessCase
{
    std::string name;
    const char* id;
    float start;
    Factory make;
    // The expected title, the value text at the start, the value after a press, the text then
    // chosen through the value interface, and the value after choosing it.
    juce::String title, valueText;
    float afterPress;
    juce::String chosenText;
    float afterChoosing;
};

class SelectorAccessibility : public ::testing::TestWithParam<AccessCase>
{
};

TEST_P (SelectorAccessibility, ValueIsTheChoiceAndPressSteps)
{
    const auto& c = GetParam();
    QuentarixProcessor processor;
    setParameter (processor, c.id, c.start);
    auto widget = c.make (processor);
    const auto handler = handlerOf (*widget);
    auto* value = handler->getValueInterface();
    // Stops this case here, because the checks below use the value interface.
    ASSERT_NE (value, nullptr);

    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::comboBox);
    EXPECT_EQ (handler->getTitle(), c.title);
    EXPECT_EQ (value->getCurrentValueAsString(), c.valueText);
    EXPECT_FALSE (value->isReadOnly());

    GestureRecorder host (processor, c.id);
    // A press is one whole gesture, with one begin and one end. Setting the value as text later
    // starts the second gesture, while unknown text changes nothing and starts none.
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_FLOAT_EQ (getParameter (processor, c.id), c.afterPress);
    EXPECT_NE (value->getCurrentValueAsString(), c.valueText);

    value->setValueAsString (c.chosenText);
    EXPECT_FLOAT_EQ (getParameter (processor, c.id), c.afterChoosing);
    value->setValueAsString ("NO SUCH CHOICE");
    EXPECT_FLOAT_EQ (getParameter (processor, c.id), c.afterChoosing);
    EXPECT_EQ (host.begins, 2);
    // Every change must have come inside a gesture the host saw.
    EXPECT_EQ (host.changesOutside, 0);
}

INSTANTIATE_TEST_SUITE_P (
    Selectors, SelectorAccessibility,
    ::testing::Values (AccessCase { "Choice", "speaker", 5, choiceOn ("speaker"), "Cab A Speaker", "MAGNETAR 15", 0, "green sector 7", 1 },
                       AccessCase { "Segment", "cabMode", 0, segmentsOn ("cabMode"), "Cab A Mode", "SIM", 1, "SIM", 0 },
                       AccessCase { "Word", "synMode", 1, wordsOn ("synMode"), "Synth Mode", "QUENTARIX", 0, "QUENTARIX", 1 },
                       AccessCase { "Channel", "channel", 2, channelSwitch(), "Channel", "LEAD", 0, "CRUNCH", 1 }),
    [] (const auto& test) { return test.param.name; });

TEST (SelectorAccessibility, ChoiceSelectorOnAFloatParameterOffersNothing)
{
    QuentarixProcessor processor;
    auto selector = makeChoice (processor, "gain");
    const auto handler = selector->createAccessibilityHandler();
    GestureRecorder host (processor, "gain");

    // On a float parameter the value is read-only with empty text, and a press must not begin a
    // gesture.
    EXPECT_TRUE (handler->getValueInterface()->isReadOnly());
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "");
    handler->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_EQ (host.begins, 0);
}

// ---------------------------------------------------------------------------------------------
// Lifetime: a page's worth of selectors opened and closed while the host moves their parameters.
// The choice and segment bind to SYNTH parameters here: moving the cabinet's ones rebuilds
// impulses on the message thread, which only slows the loop down.

class SelectorBench : public juce::Component
{
public:
    // Five selectors stacked at y 0, 40, 80, 140 and 200. The bench's own onChange handlers for
    // the word switches repaint it.
    explicit SelectorBench (QuentarixProcessor& p)
        : wave (makeChoice (p, "synWave")), sync (makeSegments (p, "synSync")), synthMode (makeWords (p)),
          cityMode (makeWords (p, "ctMode")), channel (makeChannels (p))
    {
        for (auto* c : std::initializer_list<juce::Component*> { wave.get(), sync.get(), synthMode.get(), cityMode.get(), channel.get() })
            addAndMakeVisible (c);
        sync->setTopLeftPosition (0, 40);
        synthMode->setTopLeftPosition (0, 80);
        cityMode->setTopLeftPosition (0, 140);
        channel->setTopLeftPosition (0, 200);
        synthMode->onChange = cityMode->onChange = [this] (int) { repaint(); };
        setSize (260, 250);
    }

    std::unique_ptr<ChoiceSelector> wave;
    std::unique_ptr<SegmentSwitch> sync;
    std::unique_ptr<WordSwitch> synthMode, cityMode;
    std::unique_ptr<ChannelSwitch> channel;
};

TEST (SelectorLifetime, OpenAndCloseWhileTheHostMovesParameters)
{
    const auto fonts = ui::Theme::acquireFonts(); // as the editor holds them
    QuentarixProcessor processor;
    // The choice list is copied once, so the host thread draws indices in 0..size-1.
    const auto wave = dynamic_cast<juce::AudioParameterChoice&> (parameterOf (processor, "synWave")).choices;
    std::atomic<bool> running { true };
    std::thread host ([&]
    {
        // Seed 7 gives the same sequence of values on every run.
        juce::Random random (7);
        while (running)
        {
            setParameter (processor, "synWave", (float) random.nextInt (wave.size()));
            for (const char* id : { "synSync", "synMode", "ctMode" })
                setParameter (processor, id, (float) random.nextInt (2));
            setParameter (processor, "channel", (float) random.nextInt (3));
            // The 200 µs pause lets the parameter changes interleave with the builds on the
            // message thread.
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    for (int round = 0; round < 40; ++round)
    {
        // Each round builds a bench, draws it and runs the message loop for 3 ms. The bench is
        // destroyed at the end of the round while the host thread keeps setting values.
        auto bench = std::make_unique<SelectorBench> (processor);
        bench->setVisible (true);
        snapshot (*bench, 1.0f);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (3);
    }
    running = false;
    // The host thread is joined before the final check, so the parameters no longer change.
    host.join();

    // A bench built after the host has stopped must show the parameters' final values from
    // construction.
    SelectorBench last (processor);
    EXPECT_EQ (last.wave->index, (int) getParameter (processor, "synWave"));
    EXPECT_EQ (last.channel->index, (int) getParameter (processor, "channel"));
}

} // namespace
} // namespace qtx::test
