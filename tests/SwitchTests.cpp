/*
 * Tests the on/off controls bound to audio parameters: foot switch, rocker, module toggle, latch
 * button and mini button. A table of switch kinds drives most suites. Each entry builds and sizes
 * a widget on a parameter, reads its on flag and accessibility handler, and names a point on its
 * clickable face. From that table, pointer and key cases go to the shared WidgetGestures fixture,
 * and per-kind tests check state following and screen-reader behaviour. Further suites check lamp
 * easing, the pixels drawn at display scales 1 and 2, and the module toggle with no parameter or
 * rebound. A stress bench builds and destroys a page of switches while another thread keeps moving
 * every parameter.
 */
#include "WidgetGestureTable.h"

#include "ui/Theme.h"
#include "ui/widgets/FootSwitch.h"
#include "ui/widgets/LatchButton.h"
#include "ui/widgets/MiniButton.h"
#include "ui/widgets/ModuleToggle.h"
#include "ui/widgets/RockerSwitch.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace qtx::test
{
namespace
{
using namespace qtx::ui;

/** One kind of bound on/off control: how to make it on a parameter and where a click lands. */
struct SwitchKind
{
    // Used as the test-name suffix and as a prefix of gesture case names, so it must be a valid
    // gtest identifier and unique among kinds.
    std::string name;
    juce::String parameterID;
    // Builds the widget on the given parameter, sets its bounds and face, and hands ownership back
    // as a plain Component.
    std::function<std::unique_ptr<juce::Component> (juce::RangedAudioParameter&)> make;
    std::function<bool (juce::Component&)> isOn;
    std::function<std::unique_ptr<juce::AccessibilityHandler> (juce::Component&)> accessibility;
    // A point in the widget's own coordinates that lies on its clickable face, used for every
    // pointer gesture in the shared cases.
    juce::Point<float> inside;
};

// The cast is to a reference, so a table entry paired with the wrong widget type throws
// std::bad_cast instead of reading an unrelated object.
template <typename Widget>
bool onOf (juce::Component& c)
{
    return dynamic_cast<Widget&> (c).on;
}

template <typename Widget>
std::unique_ptr<juce::AccessibilityHandler> handlerOf (juce::Component& c)
{
    return dynamic_cast<Widget&> (c).createAccessibilityHandler();
}

const std::vector<SwitchKind>& switchKinds()
{
    // A function-local static is built on first call, so the table exists whenever a suite
    // registration first asks for it, whatever the order of static initialisation.
    static const std::vector<SwitchKind> kinds {
        { "FootSwitch", "eqOn",
          [] (juce::RangedAudioParameter& p)
          {
              auto w = std::make_unique<FootSwitch> (p);
              w->setBounds (0, 0, 120, 80); // wide: the circle is 80 across, centred
              return std::unique_ptr<juce::Component> (std::move (w));
          },
          onOf<FootSwitch>, handlerOf<FootSwitch>, { 60.0f, 40.0f } },
        { "RockerSwitch", "ampOn",
          [] (juce::RangedAudioParameter& p)
          {
              auto w = std::make_unique<RockerSwitch> (p, true);
              w->setBounds (0, 0, 40, 60);
              // The face is 10..30 across and 10..50 down, so its centre (20, 30) is this kind's
              // inside point.
              w->area = { 10.0f, 10.0f, 20.0f, 40.0f };
              return std::unique_ptr<juce::Component> (std::move (w));
          },
          onOf<RockerSwitch>, handlerOf<RockerSwitch>, { 20.0f, 30.0f } },
        { "ModuleToggle", "gateOn",
          [] (juce::RangedAudioParameter& p)
          {
              auto w = std::make_unique<ModuleToggle>();
              w->setBounds (0, 0, 30, 30);
              // This kind is constructed unbound and attached afterwards, unlike the others, which
              // take the parameter in their constructors.
              w->attach (p);
              return std::unique_ptr<juce::Component> (std::move (w));
          },
          onOf<ModuleToggle>, handlerOf<ModuleToggle>, { 15.0f, 15.0f } },
        { "LatchButton", "synSync",
          [] (juce::RangedAudioParameter& p)
          {
              auto w = std::make_unique<LatchButton> (p, "SYNC");
              w->setBounds (0, 0, 60, 80);
              // The face spans 10..50 both ways, so (30, 30) below is its centre.
              w->area = { 10.0f, 10.0f, 40.0f, 40.0f };
              return std::unique_ptr<juce::Component> (std::move (w));
          },
          onOf<LatchButton>, handlerOf<LatchButton>, { 30.0f, 30.0f } },
        { "MiniButton", "limitOn",
          [] (juce::RangedAudioParameter& p)
          {
              // Takes the parameter by pointer along with a kind; only the toggle kind appears in
              // this table, and the lock kind is used only on the bench.
              auto w = std::make_unique<MiniButton> (MiniButton::Kind::toggle, &p, "LIMIT");
              w->setBounds (0, 0, 60, 22);
              return std::unique_ptr<juce::Component> (std::move (w));
          },
          onOf<MiniButton>, handlerOf<MiniButton>, { 30.0f, 11.0f } },
    };
    return kinds;
}

juce::RangedAudioParameter& parameterOf (QuentarixProcessor& processor, const juce::String& id)
{
    // The id must name a parameter in the processor's state tree, because the returned pointer is
    // dereferenced as it stands.
    return *processor.apvts.getParameter (id);
}

//==============================================================================
// Host gestures: every kind under the same pointer actions, plus the cases only one kind has.

std::vector<WidgetGestureCase> switchGestureCases()
{
    // Above and left of every widget's bounds, so a drag there leaves any hit area.
    const juce::Point<float> outside { -20.0f, -20.0f };

    // Each field fills the matching slot of a WidgetGestureCase: the parameter value before the
    // gesture, the number of begin/end gesture pairs the host should see, and the value
    // afterwards.
    struct Action
    {
        const char* name;
        float start;
        int pairs;
        float expected;
        std::function<void (Pointer&, juce::Point<float> inside)> act;
    };
    const Action actions[] {
        { "ClickTurnsOn", 0.0f, 1, 1.0f, [] (Pointer& p, juce::Point<float> in) { p.click (in); } },
        { "ClickTurnsOff", 1.0f, 1, 0.0f, [] (Pointer& p, juce::Point<float> in) { p.click (in); } },
        { "DragOutReleaseOutside", 0.0f, 0, 0.0f,
          [outside] (Pointer& p, juce::Point<float> in)
          {
              p.down (in);
              p.drag (outside);
              p.up (outside);
          } },
        { "DragOutAndBackIn", 0.0f, 1, 1.0f,
          [outside] (Pointer& p, juce::Point<float> in)
          {
              p.down (in);
              p.drag (outside);
              p.drag (in);
              p.up (in);
          } },
    };

    std::vector<WidgetGestureCase> cases;
    // Every kind meets every action: 5 kinds × 4 actions give 20 cases, named like
    // "FootSwitch_ClickTurnsOn".
    for (const auto& kind : switchKinds())
        for (const auto& a : actions)
            cases.push_back ({ kind.name + "_" + a.name, kind.parameterID, a.start,
                               [make = kind.make, id = kind.parameterID] (QuentarixProcessor& processor)
                               { return make (parameterOf (processor, id)); },
                               [act = a.act, in = kind.inside] (juce::Component&, Pointer& p) { act (p, in); },
                               a.pairs, a.expected });

    // Indices 0 and 2 pick the foot switch and the module toggle by their order in switchKinds, so
    // reordering that table changes these cases.
    const auto& foot = switchKinds()[0];
    const auto& toggle = switchKinds()[2];
    auto makeFoot = [foot] (QuentarixProcessor& processor) { return foot.make (parameterOf (processor, foot.parameterID)); };
    auto makeToggle = [toggle] (QuentarixProcessor& processor)
    { return toggle.make (parameterOf (processor, toggle.parameterID)); };

    // (4, 4) is inside the 120×80 bounds but off the centred circle, which spans x 20..100. The
    // click falls through, so there is no gesture and the value stays 0.
    cases.push_back ({ "FootSwitch_ClickInCornerPassesBy", foot.parameterID, 0.0f, makeFoot,
                       [] (juce::Component&, Pointer& p) { p.click ({ 4.0f, 4.0f }); }, 0, 0.0f });
    // Asking for the state the toggle already shows, even with notification on, must not produce a
    // gesture pair or move the parameter from 1.
    cases.push_back ({ "ModuleToggle_SetStateToCurrentIsNoGesture", toggle.parameterID, 1.0f, makeToggle,
                       [] (juce::Component& c, Pointer&) { dynamic_cast<ModuleToggle&> (c).setState (true, true); },
                       0, 1.0f });
    // A real change with notification on produces exactly one gesture pair and writes 0 to the
    // parameter.
    cases.push_back ({ "ModuleToggle_SetStateNotifyingIsOneGesture", toggle.parameterID, 1.0f, makeToggle,
                       [] (juce::Component& c, Pointer&) { dynamic_cast<ModuleToggle&> (c).setState (false, true); },
                       1, 0.0f });
    // With notification off, only the widget changes; the parameter stays at 1 and the host sees
    // nothing.
    cases.push_back ({ "ModuleToggle_SetStateQuietlyLeavesTheParameter", toggle.parameterID, 1.0f, makeToggle,
                       [] (juce::Component& c, Pointer&) { dynamic_cast<ModuleToggle&> (c).setState (false, false); },
                       0, 1.0f });

    // Every switch takes the keyboard focus: Space and Return press it as a click does.
    struct KeyCase
    {
        const char* name;
        juce::KeyPress key;
        int pairs;
    };
    // Space and Return each produce one gesture that turns the switch on from 0. Tab produces
    // none, so the expected value, (float) pairs, is 0 for it.
    const KeyCase keys[] { { "SpaceTurnsOn", juce::KeyPress (juce::KeyPress::spaceKey, {}, ' '), 1 },
                           { "ReturnTurnsOn", juce::KeyPress (juce::KeyPress::returnKey), 1 },
                           { "TabPassesOn", juce::KeyPress (juce::KeyPress::tabKey), 0 } };
    // 5 kinds × 3 keys give 15 more cases.
    for (const auto& kind : switchKinds())
        for (const auto& k : keys)
            cases.push_back ({ kind.name + "_" + k.name, kind.parameterID, 0.0f,
                               [make = kind.make, id = kind.parameterID] (QuentarixProcessor& processor)
                               { return make (parameterOf (processor, id)); },
                               pressKey (k.key, k.pairs > 0), k.pairs, (float) k.pairs });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (Switches, WidgetGestures, ::testing::ValuesIn (switchGestureCases()), widgetGestureCaseName);

//==============================================================================

class SwitchKinds : public ::testing::TestWithParam<SwitchKind>
{
};

// Names each parameterised test after its kind, for example
// "Switches/SwitchKinds.HalfwayCountsAsOn/FootSwitch".
std::string switchKindName (const ::testing::TestParamInfo<SwitchKind>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P (Switches, SwitchKinds, ::testing::ValuesIn (switchKinds()), switchKindName);

TEST_P (SwitchKinds, ValuesSetFromOutsideReachTheState)
{
    const auto& kind = GetParam();
    QuentarixProcessor processor;
    // The parameter is set to 0 before the widget exists, so the widget must start off by reading
    // the current value.
    setParameter (processor, kind.parameterID, 0.0f);
    auto widget = kind.make (parameterOf (processor, kind.parameterID));
    EXPECT_FALSE (kind.isOn (*widget));

    setParameter (processor, kind.parameterID, 1.0f); // a preset on the message thread
    EXPECT_TRUE (kind.isOn (*widget));

    // The join makes sure the write from the other thread has finished before the check. The
    // widget must still show on until the message loop delivers the change.
    std::thread host ([&] { setParameter (processor, kind.parameterID, 0.0f); });
    host.join();
    EXPECT_TRUE (kind.isOn (*widget)) << "a change from another thread arrives through the message loop";
    // Runs the message loop for 50 ms so the update posted from the other thread is delivered.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (kind.isOn (*widget));
}

TEST_P (SwitchKinds, HalfwayCountsAsOn)
{
    const auto& kind = GetParam();
    // Declared before the widget, so it is destroyed after the widget that listens to it. Its
    // default of 0.5 is exactly halfway through its 0..1 range.
    juce::AudioParameterFloat parameter ("level", "Level", 0.0f, 1.0f, 0.5f);
    auto widget = kind.make (parameter);
    EXPECT_TRUE (kind.isOn (*widget));

    // 0.49 is just under half, so the widget must read off: the threshold counts 0.5 as on and
    // anything below as off.
    parameter.setValueNotifyingHost (0.49f);
    EXPECT_FALSE (kind.isOn (*widget));
}

TEST_P (SwitchKinds, ScreenReadersSeeAToggleThatFlipsTheParameterInOneGesture)
{
    const auto& kind = GetParam();
    QuentarixProcessor processor;
    setParameter (processor, kind.parameterID, 0.0f);
    auto widget = kind.make (parameterOf (processor, kind.parameterID));
    // Counts the begins, ends and changes outside a gesture that the host sees for this parameter
    // while the accessibility action runs.
    GestureRecorder host (processor, kind.parameterID);

    const auto handler = kind.accessibility (*widget);
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::toggleButton);
    // The title defaults to the parameter's name, cut to at most 64 characters.
    EXPECT_EQ (handler->getTitle(), parameterOf (processor, kind.parameterID).getName (64));
    EXPECT_TRUE (handler->getCurrentState().isCheckable());
    EXPECT_FALSE (handler->getCurrentState().isChecked());
    ASSERT_NE (handler->getValueInterface(), nullptr);
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "Off");

    // One accessibility toggle must form one whole gesture: one begin, one end and no stray value
    // change between them.
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::toggle));
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_EQ (host.changesOutside, 0);
    EXPECT_TRUE (kind.isOn (*widget));
    EXPECT_TRUE (handler->getCurrentState().isChecked());
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "On");

    // An explicit title replaces the parameter's name, and the handler already made picks it up
    // because it reads the title each time it is asked.
    widget->setTitle ("Gate on/off");
    EXPECT_EQ (handler->getTitle(), "Gate on/off");
}

//==============================================================================

TEST (FootSwitch, OnlyItsCircleTakesClicks)
{
    QuentarixProcessor processor;
    juce::Component page;
    // Component::getComponentAt only reports visible components, so the page is shown and the
    // switch is added with addAndMakeVisible.
    page.setBounds (0, 0, 200, 100);
    page.setVisible (true);
    FootSwitch stomp (parameterOf (processor, "eqOn"));
    page.addAndMakeVisible (stomp);
    // The circle is 80 across and centred in 40..160 × 10..90, so its centre is (100, 50) with
    // radius 40. (100, 12) lies 38 from the centre, while (43, 13) lies about 68 away and (155,
    // 85) about 65.
    stomp.setBounds (40, 10, 120, 80);

    EXPECT_EQ (page.getComponentAt (100, 50), &stomp);
    EXPECT_EQ (page.getComponentAt (100, 12), &stomp); // top of the circle
    EXPECT_EQ (page.getComponentAt (43, 13), &page);   // the switch's corner: what lies below gets it
    EXPECT_EQ (page.getComponentAt (155, 85), &page);
}

TEST (FootSwitch, ReportsChangesWithAndWithoutAPage)
{
    QuentarixProcessor processor;
    setParameter (processor, "synOn", 1.0f);
    FootSwitch stomp (parameterOf (processor, "synOn")); // its first report comes before any page
    std::vector<bool> reports;
    // The callback is set after construction, so the state read at construction is never reported.
    // Only the later changes to false and then true arrive.
    stomp.onChange = [&] (bool on) { reports.push_back (on); };

    // This change arrives while the switch has no parent. The one after addAndMakeVisible arrives
    // while it sits on a page, and both must be reported.
    setParameter (processor, "synOn", 0.0f);
    juce::Component page;
    page.addAndMakeVisible (stomp);
    setParameter (processor, "synOn", 1.0f);

    EXPECT_EQ (reports, (std::vector<bool> { false, true }));
}

struct LampCase
{
    std::string name;
    std::function<std::unique_ptr<juce::Component> (juce::RangedAudioParameter&)> make;
    // Advances the lamp by one refresh tick and returns whether it is still moving; it returns
    // false once the lamp has settled.
    std::function<bool (juce::Component&)> step;
    std::function<float (juce::Component&)> lamp;
    // The number of ticks that return true while the lamp moves from one state to the other.
    int stepsToSettle;
};

class Lamps : public ::testing::TestWithParam<LampCase>
{
};

// Lamps start at their state and then ease over the refresh ticks: a rocker or latch reaches
// 1 at its 14th step (the step that snaps), a foot switch, which eases slower, at its 19th.
TEST_P (Lamps, StartSettledThenEaseToTheNewState)
{
    const auto& c = GetParam();
    QuentarixProcessor processor;
    // Every lamp case uses this one parameter whatever the widget normally binds, because only its
    // value matters here.
    auto& parameter = parameterOf (processor, "ampOct");
    parameter.setValueNotifyingHost (0.0f);
    auto widget = c.make (parameter);
    // The very first tick must report no movement: the lamp begins at the parameter's state
    // instead of fading in from dark.
    EXPECT_FALSE (c.step (*widget)) << "nothing fades in at start-up";

    for (float target : { 1.0f, 0.0f })
    {
        parameter.setValueNotifyingHost (target);
        int steps = 0;
        // The cap of 100 makes a lamp that never settles fail the count instead of hanging the
        // test.
        while (c.step (*widget) && steps < 100)
            ++steps;
        EXPECT_EQ (steps, c.stepsToSettle);
        EXPECT_EQ (c.lamp (*widget), target);
        // Once settled, a further tick must not restart movement.
        EXPECT_FALSE (c.step (*widget));
    }
}

// Wraps a concrete widget's stepLamp and lamp behind Component casts, so one table can hold
// different widget types.
template <typename Widget>
LampCase lampCase (std::string name, std::function<std::unique_ptr<juce::Component> (juce::RangedAudioParameter&)> make,
                   int steps)
{
    return { std::move (name), std::move (make), [] (juce::Component& c) { return dynamic_cast<Widget&> (c).stepLamp(); },
             [] (juce::Component& c) { return dynamic_cast<Widget&> (c).lamp; }, steps };
}

INSTANTIATE_TEST_SUITE_P (
    Switches, Lamps,
    ::testing::Values (
        lampCase<RockerSwitch> ("Rocker", [] (auto& p) { return std::make_unique<RockerSwitch> (p); }, 14),
        lampCase<LatchButton> ("Latch", [] (auto& p) { return std::make_unique<LatchButton> (p, "OCT"); }, 14),
        lampCase<FootSwitch> ("Foot", [] (auto& p) { return std::make_unique<FootSwitch> (p); }, 19)),
    [] (const ::testing::TestParamInfo<LampCase>& lamp) { return lamp.param.name; });

//==============================================================================

TEST (ModuleToggle, StandingFreeItFlipsItselfAndReports)
{
    // No parameter is attached, so clicks flip the toggle's own state and report through onChange.
    ModuleToggle toggle;
    toggle.setBounds (0, 0, 30, 30);
    std::vector<bool> reports;
    toggle.onChange = [&] (bool on) { reports.push_back (on); };
    Pointer pointer (toggle);

    // Trace: the first click reports true and the second reports false. The press released at x
    // 30, just past the 0..29 bounds, changes nothing. setState(true, false) changes quietly, and
    // setState(false, true) reports false, giving {true, false, false}.
    pointer.click ({ 15.0f, 15.0f });
    EXPECT_TRUE (toggle.on);
    pointer.click ({ 15.0f, 15.0f });
    EXPECT_FALSE (toggle.on);
    pointer.down ({ 15.0f, 15.0f });
    pointer.up ({ 30.0f, 15.0f }); // the right edge is outside
    toggle.setState (true, false);
    EXPECT_TRUE (toggle.on);
    toggle.setState (false, true);

    EXPECT_EQ (reports, (std::vector<bool> { true, false, false }));
}

TEST (ModuleToggle, StandingFreeItIsAToggleForScreenReaders)
{
    ModuleToggle toggle;
    int reports = 0;
    toggle.onChange = [&] (bool) { ++reports; };

    // With no parameter, the accessibility toggle must flip the state and report exactly once,
    // like a click.
    const auto handler = toggle.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::toggle));
    EXPECT_TRUE (toggle.on);
    EXPECT_TRUE (handler->getCurrentState().isChecked());
    EXPECT_EQ (reports, 1);
}

TEST (ModuleToggle, QuietStateLastsUntilTheParameterReports)
{
    QuentarixProcessor processor;
    setParameter (processor, "compOn", 0.0f);
    ModuleToggle toggle;
    toggle.attach (parameterOf (processor, "compOn"));

    // Notification is off, so the widget shows on while the parameter stays at 0.
    toggle.setState (true, false);
    EXPECT_TRUE (toggle.on);
    EXPECT_EQ (getParameter (processor, "compOn"), 0.0f);

    // A change to an unrelated parameter must not end the quiet override.
    setParameter (processor, "doublerOn", 1.0f); // another parameter: no report
    EXPECT_TRUE (toggle.on);
    // Once the bound parameter itself reports, the widget follows it again, so after 1 and then 0
    // it shows off.
    setParameter (processor, "compOn", 1.0f);
    setParameter (processor, "compOn", 0.0f);
    EXPECT_FALSE (toggle.on);
}

TEST (ModuleToggle, RebindingLeavesTheOldParameterAlone)
{
    QuentarixProcessor processor;
    setParameter (processor, "gateOn", 1.0f);
    setParameter (processor, "doublerOn", 0.0f);
    ModuleToggle toggle;
    toggle.setBounds (0, 0, 30, 30);
    std::vector<bool> reports;
    toggle.onChange = [&] (bool on) { reports.push_back (on); };

    // Reports trace: true from attaching gateOn at 1, false from attaching doublerOn at 0, and
    // true from the click, which writes doublerOn.
    toggle.attach (parameterOf (processor, "gateOn"));
    toggle.attach (parameterOf (processor, "doublerOn"));
    EXPECT_FALSE (toggle.on);

    // After rebinding, a change to the old parameter neither reaches the widget nor is touched by
    // the later click, so gateOn stays 0.
    setParameter (processor, "gateOn", 0.0f); // no longer followed
    Pointer (toggle).click ({ 15.0f, 15.0f });

    EXPECT_EQ (getParameter (processor, "gateOn"), 0.0f);
    EXPECT_EQ (getParameter (processor, "doublerOn"), 1.0f);
    EXPECT_EQ (reports, (std::vector<bool> { true, false, true }));
}

//==============================================================================
// Drawing: the pixels that say lit or dark, at both display scales.

class SwitchPictures : public ::testing::TestWithParam<float>
{
protected:
    // The display scale, 1 or 2, used for every snapshot and pixel lookup.
    float scale() const { return GetParam(); }
    // Declared before the processor, so the fonts are released only after it, and held for the
    // whole life of each test.
    const std::shared_ptr<void> fonts = Theme::acquireFonts(); // as the editor holds them
    QuentarixProcessor processor;
};

INSTANTIATE_TEST_SUITE_P (Scales, SwitchPictures, ::testing::Values (1.0f, 2.0f));

TEST_P (SwitchPictures, RockerGlowsOnlyWhileLit)
{
    RockerSwitch rocker (parameterOf (processor, "ampOn"));
    rocker.setBounds (0, 0, 40, 60);
    rocker.area = { 10.0f, 10.0f, 20.0f, 40.0f };
    const juce::Point<float> centre { 20.0f, 30.0f };
    // Five pixels above the face's top edge at y 10, but still inside the bounds, where only a
    // glow can draw.
    const juce::Point<float> aboveTheFace { 20.0f, 5.0f };

    // The lamp is set directly instead of through the parameter, so the picture shows a settled
    // state without any ticks.
    rocker.lamp = 1.0f;
    const auto lit = snapshot (rocker, scale());
    rocker.lamp = 0.0f;
    const auto dark = snapshot (rocker, scale());

    EXPECT_GT (redOverBlack (pixelAt (lit, centre, scale())), 0.3f);
    EXPECT_LT (redOverBlack (pixelAt (dark, centre, scale())), 0.1f);
    EXPECT_GT (pixelAt (lit, aboveTheFace, scale()).getAlpha(), 20) << "the glow reaches past the face";
    EXPECT_EQ (pixelAt (dark, aboveTheFace, scale()).getAlpha(), 0);
}

TEST_P (SwitchPictures, RockerShowsHoverAndPress)
{
    RockerSwitch rocker (parameterOf (processor, "ampOn"));
    rocker.setBounds (0, 0, 40, 60);
    rocker.area = { 10.0f, 10.0f, 20.0f, 40.0f };
    rocker.lamp = 0.0f;
    const juce::Point<float> ring { 6.8f, 30.0f }; // 0.16 w outside the face's left edge
    const juce::Point<float> centre { 20.0f, 30.0f };

    const auto plain = snapshot (rocker, scale());
    rocker.hovered = true;
    const auto hovered = snapshot (rocker, scale());
    // The pressed snapshot and litHovered differ only in the pressed flag, since both are hovered
    // with lamp 1, so the comparison isolates the shading a press adds.
    rocker.pressed = true;
    rocker.lamp = 1.0f;
    const auto pressed = snapshot (rocker, scale());
    rocker.pressed = false;
    const auto litHovered = snapshot (rocker, scale());

    EXPECT_EQ (pixelAt (plain, ring, scale()).getAlpha(), 0);
    EXPECT_GT (redOverBlack (pixelAt (hovered, ring, scale())), 0.15f);
    EXPECT_LT (redOverBlack (pixelAt (pressed, centre, scale())),
               redOverBlack (pixelAt (litHovered, centre, scale())) - 0.05f) << "pressing shades the face";
}

TEST_P (SwitchPictures, ModuleToggleWindowLightsWhenOn)
{
    ModuleToggle toggle;
    toggle.setBounds (0, 0, 80, 60);
    // The window spans 11.4..48.6 down; its frame reaches 4.2 further.
    const juce::Point<float> window { 40.0f, 14.0f };
    // Falls between the frame's outer edge at 7.2 (11.4 − 4.2) and the window's top at 11.4.
    const juce::Point<float> frame { 40.0f, 10.0f };

    const auto off = snapshot (toggle, scale());
    // Notification is off and no parameter is attached; only the widget's own state drives the
    // picture.
    toggle.setState (true, false);
    const auto on = snapshot (toggle, scale());

    EXPECT_EQ (pixelAt (off, window, scale()), juce::Colour (0xff2a1410));
    EXPECT_GT (pixelAt (on, window, scale()).getBrightness(), 0.9f);
    EXPECT_GT (pixelAt (on, window, scale()).getGreen(), 120) << "accent light at the top of the window";
    EXPECT_EQ (pixelAt (off, frame, scale()), juce::Colour (0xff120c0a));
}

TEST_P (SwitchPictures, LatchLampBarFollowsLampAndBrightness)
{
    LatchButton latch (parameterOf (processor, "synSync"), "SYNC");
    latch.setBounds (0, 0, 60, 80);
    latch.area = { 10.0f, 10.0f, 40.0f, 40.0f };
    // The cap spans 14.8..45.2 both ways: the bar's centre is 0.3 of the cap below its top.
    const juce::Point<float> bar { 30.0f, 23.7f };

    latch.lamp = 1.0f;
    const auto lit = snapshot (latch, scale());
    // Lamp 1 with brightness 0 must draw exactly the same colour as lamp 0 with brightness 1.
    latch.brightness = 0.0f;
    const auto dimmed = snapshot (latch, scale());
    latch.lamp = 0.0f;
    latch.brightness = 1.0f;
    const auto dark = snapshot (latch, scale());

    EXPECT_GT (pixelAt (lit, bar, scale()).getBrightness(), 0.9f);
    EXPECT_EQ (pixelAt (dark, bar, scale()), juce::Colour (0xff1c1c1b));
    EXPECT_EQ (pixelAt (dimmed, bar, scale()), juce::Colour (0xff1c1c1b)) << "brightness 0 draws the lamp off";
}

TEST_P (SwitchPictures, AValueFromAnotherThreadReachesThePicture)
{
    // Both parameters start at 0, so the widgets are created dark and only the other thread's
    // writes can light them.
    setParameter (processor, "gateOn", 0.0f);
    setParameter (processor, "synSync", 0.0f);
    ModuleToggle toggle;
    toggle.setBounds (0, 0, 80, 60);
    toggle.attach (parameterOf (processor, "gateOn"));
    LatchButton latch (parameterOf (processor, "synSync"), "SYNC");
    latch.setBounds (0, 0, 60, 80);
    latch.area = { 10.0f, 10.0f, 40.0f, 40.0f };

    std::thread host (
        [&]
        {
            setParameter (processor, "gateOn", 1.0f);
            setParameter (processor, "synSync", 1.0f);
        });
    host.join();
    // Delivers the values posted from the other thread. The toggle's window then lights with no
    // ticks, while the latch still has to ease its lamp.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    while (latch.stepLamp()) // the page's refresh ticks
        ;

    // The same window and lamp-bar points as the single-widget tests.
    EXPECT_GT (pixelAt (snapshot (toggle, scale()), { 40.0f, 14.0f }, scale()).getBrightness(), 0.9f);
    EXPECT_GT (pixelAt (snapshot (latch, scale()), { 30.0f, 23.7f }, scale()).getBrightness(), 0.9f);
}

//==============================================================================

/** A page's worth of switches and buttons bound to one processor. */
struct SwitchBench : juce::Component
{
    // Members are built in declaration order, not initialiser order. The toggle is
    // default-constructed and bound in the body.
    explicit SwitchBench (QuentarixProcessor& processor)
        : foot (parameterOf (processor, "eqOn")),
          rocker (parameterOf (processor, "ampOn")),
          latch (parameterOf (processor, "synSync"), "SYNC"),
          limit (MiniButton::Kind::toggle, &parameterOf (processor, "limitOn"), "LIMIT"),
          lock (MiniButton::Kind::lock, &parameterOf (processor, "inLock"), {})
    {
        toggle.attach (parameterOf (processor, "gateOn"));
        // Gives the foot switch a callback into its parent, so parameter changes during the stress
        // test also trigger repaints of the bench.
        foot.onChange = [this] (bool) { repaint(); };
        for (auto* c : std::initializer_list<juce::Component*> { &foot, &rocker, &toggle, &latch, &limit, &lock })
            addAndMakeVisible (c);
        // The widgets sit side by side across 400×100 without overlapping.
        setBounds (0, 0, 400, 100);
        foot.setBounds (0, 0, 100, 100);
        rocker.setBounds (100, 0, 40, 60);
        toggle.setBounds (150, 0, 30, 30);
        latch.setBounds (200, 0, 60, 80);
        limit.setBounds (270, 0, 60, 22);
        lock.setBounds (340, 0, 30, 30);
    }

    FootSwitch foot;
    RockerSwitch rocker;
    ModuleToggle toggle;
    LatchButton latch;
    MiniButton limit;
    MiniButton lock;
};

TEST (SwitchBench, OpensAndClosesWhileTheHostMovesEveryParameter)
{
    QuentarixProcessor processor;
    const auto fonts = Theme::acquireFonts(); // as the editor holds them
    // Read by the host loop on each pass. It is cleared after the last bench, so the thread exits
    // before the join.
    std::atomic<bool> running { true };
    std::thread host (
        [&]
        {
            for (int i = 0; running; ++i)
            {
                for (const char* id : { "eqOn", "ampOn", "gateOn", "synSync", "limitOn", "inLock" })
                    setParameter (processor, id, (float) (i % 2));
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });

    for (int i = 0; i < 200; ++i)
    {
        // Each bench lives for one 1 ms dispatch, two lamp ticks and one snapshot. Updates posted
        // by the host can therefore still be queued when it is destroyed.
        SwitchBench bench (processor);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        bench.rocker.stepLamp();
        bench.latch.stepLamp();
        snapshot (bench, 1.0f);
    }

    running = false;
    // The host thread must have stopped before the final dispatch, so no new updates can be posted
    // after it.
    host.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10); // nothing left may reach a dead widget
}
} // namespace
} // namespace qtx::test
