#pragma once

#include "core/QuentarixProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qtx::test
{

/** What the host sees of one parameter: change gestures and the values set, in and out of them. */
class GestureRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    GestureRecorder (QuentarixProcessor& processor, const juce::String& parameterID)
        : parameter (*processor.apvts.getParameter (parameterID))
    {
        parameter.addListener (this);
    }

    ~GestureRecorder() override { parameter.removeListener (this); }

    int begins = 0;
    int ends = 0;
    int changesInside = 0;
    int changesOutside = 0;
    bool gestureOpen = false;
    float lastValue = -1.0f; // normalised

private:
    void parameterValueChanged (int, float newValue) override
    {
        ++(gestureOpen ? changesInside : changesOutside);
        lastValue = newValue;
    }

    void parameterGestureChanged (int, bool starting) override
    {
        ++(starting ? begins : ends);
        gestureOpen = starting;
    }

    juce::RangedAudioParameter& parameter;
};

/** Sends mouse events straight to one component, as JUCE would after a press on it. */
class Pointer
{
public:
    explicit Pointer (juce::Component& target) : component (target) {}

    void move (juce::Point<float> p) { component.mouseMove (event (p, {}, false)); }
    void enter (juce::Point<float> p) { component.mouseEnter (event (p, {}, false)); }
    void exit (juce::Point<float> p) { component.mouseExit (event (p, {}, false)); }

    void down (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        downPosition = p;
        downTime = juce::Time::getCurrentTime();
        buttons = mods;
        dragged = false;
        component.mouseDown (event (p, mods, false));
    }

    void drag (juce::Point<float> p)
    {
        dragged = true;
        component.mouseDrag (event (p, buttons, true));
    }

    void up (juce::Point<float> p) { component.mouseUp (event (p, buttons.withoutMouseButtons(), dragged)); }

    void click (juce::Point<float> p)
    {
        down (p);
        up (p);
    }

    /** As JUCE delivers a double-click: two presses and releases, the second counted as the
        second click, and mouseDoubleClick only after the second release. */
    void doubleClick (juce::Point<float> p)
    {
        click (p);
        clicks = 2;
        click (p);
        component.mouseDoubleClick (event (p, juce::ModifierKeys::leftButtonModifier, false));
        clicks = 1;
    }

    void wheel (float deltaY, juce::Point<float> p)
    {
        juce::MouseWheelDetails details { 0.0f, deltaY, false, false, false };
        component.mouseWheelMove (event (p, {}, false), details);
    }

private:
    juce::MouseEvent event (juce::Point<float> p, juce::ModifierKeys mods, bool wasDragged) const
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), p, mods,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &component, &component, now, downPosition,
                 downTime, clicks, wasDragged };
    }

    juce::Component& component;
    juce::Point<float> downPosition;
    juce::Time downTime;
    juce::ModifierKeys buttons;
    int clicks = 1;
    bool dragged = false;
};

/** The component drawn as the window would draw it, at a display scale. */
inline juce::Image snapshot (juce::Component& component, float scale)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

/** The pixel of a snapshot under a point given in component coordinates. */
inline juce::Colour pixelAt (const juce::Image& image, juce::Point<float> point, float scale)
{
    return image.getPixelAt ((int) (point.x * scale), (int) (point.y * scale));
}

/** How much of a colour shows over black: its red channel weighted by its alpha. */
inline float redOverBlack (juce::Colour c) { return c.getFloatRed() * c.getFloatAlpha(); }

/** Counts a component's repaint requests without a window. The component owns it and paints
    nothing while it is installed. */
struct RepaintCounter : juce::CachedComponentImage
{
    /** Makes the component visible (hidden ones ignore repaint) and counts from zero. */
    static RepaintCounter& installOn (juce::Component& component)
    {
        component.setVisible (true);
        auto* counter = new RepaintCounter();
        component.setCachedComponentImage (counter);
        counter->repaints = 0;
        return *counter;
    }

    int repaints = 0;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++repaints; return false; }
    bool invalidate (const juce::Rectangle<int>&) override { ++repaints; return false; }
    void releaseResources() override {}
};

} // namespace qtx::test
