/*
 * Runs each row of the WidgetGestures table. It sets the start value, builds the bound widget,
 * records the host's view of that one parameter, runs the action, then checks gesture counts,
 * changes made outside gestures and the final value.
 */
#include "WidgetGestureTable.h"

namespace qtx::test
{

TEST_P (WidgetGestures, ActionReachesTheHostAsGestures)
{
    const auto& c = GetParam();
    QuentarixProcessor processor;
    setParameter (processor, c.parameterID, c.startValue);
    auto widget = c.makeWidget (processor);
    // The recorder is attached after the widget is made, so only the action's changes are counted,
    // not the setup or binding.
    GestureRecorder host (processor, c.parameterID);
    Pointer pointer (*widget);

    c.act (*widget, pointer);

    EXPECT_EQ (host.begins, c.gesturePairs);
    EXPECT_EQ (host.ends, c.gesturePairs);
    EXPECT_FALSE (host.gestureOpen);
    // Every value change the action makes must fall between a gesture begin and end.
    EXPECT_EQ (host.changesOutside, 0);
    EXPECT_GE (host.changesInside, c.minChangesInside);
    EXPECT_NEAR (getParameter (processor, c.parameterID), c.expectedValue, 1.0e-4f);
}

} // namespace qtx::test
