#pragma once

#include "ProcessorTestSupport.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace qtx::test
{

/** One row of the table every bound widget kind adds its cases to (INSTANTIATE_TEST_SUITE_P
    over WidgetGestures): what the host must see after a user's action on a freshly bound widget. */
struct WidgetGestureCase
{
    std::string name;
    juce::String parameterID;
    float startValue; // in the parameter's units, set before the widget is made
    std::function<std::unique_ptr<juce::Component> (QuentarixProcessor&)> makeWidget; // bound, with bounds set
    std::function<void (juce::Component&, Pointer&)> act;
    int gesturePairs;    // begin/end pairs the host must see
    float expectedValue; // in the parameter's units afterwards
    int minChangesInside = 0; // drags report their changes inside the open gesture
};

/** An action that presses `key` on the widget, which must say whether it used the key. */
inline std::function<void (juce::Component&, Pointer&)> pressKey (const juce::KeyPress& key, bool used)
{
    return [key, used] (juce::Component& c, Pointer&) { EXPECT_EQ (c.keyPressed (key), used) << key.getTextDescription(); };
}

inline void PrintTo (const WidgetGestureCase& c, std::ostream* os)
{
    *os << c.name;
}

class WidgetGestures : public ::testing::TestWithParam<WidgetGestureCase>
{
};

inline std::string widgetGestureCaseName (const ::testing::TestParamInfo<WidgetGestureCase>& info)
{
    return info.param.name;
}

} // namespace qtx::test
