/*
 * Checks the button widgets through simulated pointer, keyboard and accessibility input, and
 * checks their drawing through snapshots at display scales 1 and 2. MiniButton is tested in two
 * ways: bound to a processor parameter, where a GestureRecorder counts host gesture begins and
 * ends, and standing free with a null parameter. A parameterised suite runs the same press rules
 * over PanelButton, ArtButton and a free MiniButton. Each of these is built by a PressCase factory
 * that wires the test's click counter into onClick. The picture tests read single pixels at chosen
 * points and compare their redness, alpha or exact colour against fixed limits.
 */
#include "ProcessorTestSupport.h"
#include "WidgetTestSupport.h"

#include "ui/Theme.h"
#include "ui/widgets/ArtButton.h"
#include "ui/widgets/MiniButton.h"
#include "ui/widgets/PanelButton.h"

#include <gtest/gtest.h>

namespace qtx::test
{
namespace
{
using namespace qtx::ui;

TEST (MiniButton, BoundItAsksForTheChangeBeforeCallingOnClick)
{
    QuentarixProcessor processor;
    // The parameter starts at 1, so the click has to turn it off; the check on limit.on below
    // shows that the bound toggle took its state from the parameter.
    setParameter (processor, "limitOn", 1.0f);
    MiniButton limit (MiniButton::Kind::toggle, processor.apvts.getParameter ("limitOn"), "LIMIT");
    limit.setBounds (0, 0, 60, 22);
    GestureRecorder host (processor, "limitOn");
    int clicks = 0;
    limit.onClick = [&]
    {
        ++clicks;
        // Inside onClick the host gesture has already ended and the parameter already reads 0, so
        // code reacting to the click sees the new value.
        EXPECT_EQ (host.ends, 1) << "the gesture is complete before onClick";
        EXPECT_EQ (getParameter (processor, "limitOn"), 0.0f);
    };
    EXPECT_TRUE (limit.on);

    Pointer (limit).click ({ 30.0f, 11.0f });

    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (host.begins, 1);
    EXPECT_FALSE (limit.on);
}

// With a null parameter there is no host gesture, only onClick: of the three presses, the first
// click and the final release count, giving two clicks, and on never becomes true.
TEST (MiniButton, StandingFreeItOnlyCallsOnClick)
{
    MiniButton autoGain (MiniButton::Kind::action, nullptr, "AUTO");
    autoGain.setBounds (0, 0, 60, 22);
    int clicks = 0;
    autoGain.onClick = [&] { ++clicks; };
    Pointer pointer (autoGain);

    pointer.click ({ 30.0f, 11.0f });
    pointer.down ({ 30.0f, 11.0f });
    // The box is 22 high and its bounds are half-open, so y 22 is the first row outside and this
    // release makes no click.
    pointer.up ({ 30.0f, 22.0f }); // the bottom edge is outside
    pointer.down ({ 30.0f, 11.0f });
    pointer.drag ({ 90.0f, 11.0f });
    // The drag to x 90 leaves the box, but the release at (59, 21) is on its last inside pixel, so
    // it still clicks.
    pointer.up ({ 59.0f, 21.0f }); // no pressed flag: only the release point counts

    EXPECT_EQ (clicks, 2);
    EXPECT_FALSE (autoGain.on);
    EXPECT_EQ (autoGain.getTitle(), "AUTO");
}

//==============================================================================

struct PressCase
{
    // Used as the suffix of each instantiated test's name.
    std::string name;
    // Builds the widget with the given onClick and returns it as a plain Component, so each test
    // body treats every kind the same way.
    std::function<std::unique_ptr<juce::Component> (std::function<void()> onClick)> make;
    // Supplied separately because createAccessibilityHandler is called through the concrete widget
    // type, as handlerOf does.
    std::function<std::unique_ptr<juce::AccessibilityHandler> (juce::Component&)> accessibility;
};

template <typename Widget>
std::unique_ptr<juce::AccessibilityHandler> handlerOf (juce::Component& c)
{
    // The reference dynamic_cast throws std::bad_cast if the component is not a Widget, so each
    // case must pair its factory with the matching handlerOf.
    return dynamic_cast<Widget&> (c).createAccessibilityHandler();
}

class PushButtons : public ::testing::TestWithParam<PressCase>
{
};

// A release outside after leaving the box gives no click. Dragging back in and releasing inside at
// (70, 20) gives one. The accessibility press action gives a second one, and the handler must
// report the button role.
TEST_P (PushButtons, ClickIsAReleaseInsideAndScreenReadersCanPress)
{
    int clicks = 0;
    auto button = GetParam().make ([&] { ++clicks; });
    button->setBounds (0, 0, 80, 24);
    Pointer pointer (*button);

    pointer.down ({ 40.0f, 12.0f });
    pointer.drag ({ 120.0f, 12.0f });
    pointer.up ({ 120.0f, 12.0f });
    EXPECT_EQ (clicks, 0);

    pointer.down ({ 40.0f, 12.0f });
    pointer.drag ({ 120.0f, 12.0f });
    pointer.drag ({ 70.0f, 20.0f });
    pointer.up ({ 70.0f, 20.0f });
    EXPECT_EQ (clicks, 1);

    const auto handler = GetParam().accessibility (*button);
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button);
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (clicks, 2);
}

// keyPressed must return true only for an unmodified space or return, each adding one click; tab,
// shift+space and 'a' return false so the window still receives them.
TEST_P (PushButtons, SpaceOrReturnPressesAndOtherKeysPassOnToTheWindow)
{
    int clicks = 0;
    auto button = GetParam().make ([&] { ++clicks; });
    struct KeyCase
    {
        const char* name;
        juce::KeyPress key;
        bool presses;
    };
    const KeyCase keys[] { { "space", juce::KeyPress (juce::KeyPress::spaceKey, {}, ' '), true },
                           { "return", juce::KeyPress (juce::KeyPress::returnKey), true },
                           { "tab", juce::KeyPress (juce::KeyPress::tabKey), false },
                           { "shift+space", juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, ' '), false },
                           { "a", juce::KeyPress ('a', {}, 'a'), false } };

    for (const auto& k : keys)
    {
        const int before = clicks;
        EXPECT_EQ (button->keyPressed (k.key), k.presses) << k.name;
        EXPECT_EQ (clicks - before, k.presses ? 1 : 0) << k.name;
    }
}

// The trailing lambda names each instance after PressCase::name, which gives test names such as
// Buttons/PushButtons.ClickIsAReleaseInside.../ArtButton.
INSTANTIATE_TEST_SUITE_P (
    Buttons, PushButtons,
    ::testing::Values (PressCase { "PanelButton",
                                   [] (std::function<void()> onClick)
                                   {
                                       auto b = std::make_unique<PanelButton> ("LOAD IR");
                                       b->onClick = std::move (onClick);
                                       return std::unique_ptr<juce::Component> (std::move (b));
                                   },
                                   handlerOf<PanelButton> },
                       PressCase { "ArtButton",
                                   [] (std::function<void()> onClick)
                                   {
                                       auto b = std::make_unique<ArtButton>();
                                       b->onClick = std::move (onClick);
                                       return std::unique_ptr<juce::Component> (std::move (b));
                                   },
                                   handlerOf<ArtButton> },
                       PressCase { "FreeMiniButton",
                                   [] (std::function<void()> onClick)
                                   {
                                       auto b = std::make_unique<MiniButton> (MiniButton::Kind::action, nullptr, "AUTO");
                                       b->onClick = std::move (onClick);
                                       return std::unique_ptr<juce::Component> (std::move (b));
                                   },
                                   handlerOf<MiniButton> }),
    [] (const ::testing::TestParamInfo<PressCase>& button) { return button.param.name; });

// ArtButton draws nothing itself: onPaint gets the float local bounds and the hover flag. The
// three snapshots must paint with hover false, then true after enter, then false after exit.
TEST (ArtButton, PaintsThroughItsOwnerWithTheHoverState)
{
    ArtButton donate;
    donate.setBounds (0, 0, 50, 20);
    std::vector<bool> paintedHovered;
    donate.onPaint = [&] (juce::Graphics& g, juce::Rectangle<float> bounds, bool hovered)
    {
        EXPECT_EQ (bounds, juce::Rectangle<float> (50.0f, 20.0f));
        paintedHovered.push_back (hovered);
        g.fillAll (juce::Colours::white);
    };
    Pointer pointer (donate);

    EXPECT_EQ (snapshot (donate, 1.0f).getPixelAt (25, 10), juce::Colours::white);
    pointer.enter ({ 25.0f, 10.0f });
    snapshot (donate, 1.0f);
    pointer.exit ({ 60.0f, 10.0f });
    snapshot (donate, 1.0f);

    EXPECT_EQ (paintedHovered, (std::vector<bool> { false, true, false }));
}

//==============================================================================
// Drawing: the pixels that say lit, hovered, open or closed, at both display scales.

class ButtonPictures : public ::testing::TestWithParam<float>
{
protected:
    float scale() const { return GetParam(); }
    // Held for the fixture's lifetime so the theme's fonts stay loaded while the pictures are
    // drawn.
    const std::shared_ptr<void> fonts = Theme::acquireFonts(); // as the editor holds them
};

INSTANTIATE_TEST_SUITE_P (Scales, ButtonPictures, ::testing::Values (1.0f, 2.0f));

// Near 0 for any grey, where red equals green, and positive for the reddish accent; for example,
// 0.8 red with 0.3 green gives 0.5.
float redness (juce::Colour c) { return c.getFloatRed() - c.getFloatGreen(); }

// A dark toggle must stay grey. Setting on lights it. With on false and progress 0.5, the face is
// lit and the left half, covered by the progress bar, must be at least 0.15 redder than the right.
TEST_P (ButtonPictures, MiniButtonLightsWhenOnOrListening)
{
    MiniButton button (MiniButton::Kind::toggle, nullptr, "LIMIT");
    button.setBounds (0, 0, 80, 22);
    const juce::Point<float> leftPart { 12.0f, 4.0f };  // clear of the centred text
    const juce::Point<float> rightPart { 68.0f, 4.0f };

    const auto dark = snapshot (button, scale());
    button.on = true;
    const auto lit = snapshot (button, scale());
    button.on = false;
    button.progress = 0.5f;
    const auto listening = snapshot (button, scale());

    EXPECT_LT (std::abs (redness (pixelAt (dark, leftPart, scale()))), 0.03f) << "grey face";
    EXPECT_GT (redness (pixelAt (lit, leftPart, scale())), 0.08f);
    EXPECT_GT (redness (pixelAt (listening, rightPart, scale())), 0.08f) << "lit while listening";
    EXPECT_GT (redness (pixelAt (listening, leftPart, scale())),
               redness (pixelAt (listening, rightPart, scale())) + 0.15f) << "the bar covers the left half";
}

TEST_P (ButtonPictures, UnlitMiniButtonStaysInsideItsBounds)
{
    // It paints unclipped for its glow: its dark fill must still not spill over its neighbours.
    juce::Component panel;
    panel.setBounds (0, 0, 100, 40);
    MiniButton button (MiniButton::Kind::toggle, nullptr, "LIMIT");
    panel.addAndMakeVisible (button);
    button.setBounds (20, 10, 60, 20);

    const auto picture = snapshot (panel, scale());

    // x 10 lies left of the button, which starts at 20, and y 5 lies above it, which starts at 10;
    // both must stay transparent.
    EXPECT_EQ (pixelAt (picture, { 10.0f, 20.0f }, scale()).getAlpha(), 0);
    EXPECT_EQ (pixelAt (picture, { 50.0f, 5.0f }, scale()).getAlpha(), 0);
    // Half a pixel inside the left edge, the exact dark fill colour must be drawn there.
    EXPECT_EQ (pixelAt (picture, { 20.5f, 20.0f }, scale()), juce::Colour (0xff070707));
}

TEST_P (ButtonPictures, PadlockShackleClosesWhenLocked)
{
    MiniButton lock (MiniButton::Kind::lock, nullptr, {});
    lock.setBounds (0, 0, 40, 40);
    // Face 38 high: the body's top is at 21.4 and the shackle's right leg at x 27.3; open, that
    // leg stops 3.2 above the body, raised 5.3.
    const juce::Point<float> rightLegGap { 27.3f, 19.9f };
    const juce::Point<float> keyhole { 20.0f, 29.4f };
    const juce::Point<float> body { 15.0f, 29.4f };

    const auto open = snapshot (lock, scale());
    lock.on = true;
    const auto closed = snapshot (lock, scale());

    // Open, the raised shackle leaves the gap transparent; closed, the leg reaches the body and
    // fills it almost opaquely.
    EXPECT_EQ (pixelAt (open, rightLegGap, scale()).getAlpha(), 0);
    EXPECT_GT (pixelAt (closed, rightLegGap, scale()).getAlpha(), 200);
    EXPECT_EQ (pixelAt (closed, keyhole, scale()), juce::Colour (0xff0a0a0a));
    EXPECT_GT (redness (pixelAt (closed, body, scale())), 0.2f) << "locked, the body turns to the accent light";
    EXPECT_LT (std::abs (redness (pixelAt (open, body, scale()))), 0.03f) << "open, it stays grey";
}

// Hovering turns the frame at x 1.5 red and lets the fill at (6, 4) drop from nearly opaque (alpha
// above 220) to mostly transparent (alpha below 60).
TEST_P (ButtonPictures, PanelButtonHoverLightsFrameAndFill)
{
    PanelButton button ("CLEAR");
    button.setBounds (0, 0, 90, 28);
    const juce::Point<float> frame { 1.5f, 14.0f };
    const juce::Point<float> fill { 6.0f, 4.0f };

    const auto plain = snapshot (button, scale());
    button.hovered = true;
    const auto hovered = snapshot (button, scale());

    EXPECT_EQ (pixelAt (plain, frame, scale()), juce::Colour (0xff4a382e));
    EXPECT_GT (redness (pixelAt (hovered, frame, scale())), 0.6f);
    EXPECT_GT (pixelAt (plain, fill, scale()).getAlpha(), 220);
    EXPECT_LT (pixelAt (hovered, fill, scale()).getAlpha(), 60);
}
} // namespace
} // namespace qtx::test
