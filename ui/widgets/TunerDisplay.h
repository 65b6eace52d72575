#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qtx::ui
{

/** The tuner read-out: a clickable panel with the detected note, its frequency, the deviation in
    cents and a 41-segment meter whose centre glows when the string is in tune. It holds no
    parameter; its owner hands it a reading on every tick and switches the tuner from onClick. */
class TunerDisplay : public juce::Component
{
public:
    struct Reading
    {
        bool active = false;   // the tuner is switched on
        bool hasPitch = false; // a pitch was detected in this tick
        juce::String note;     // note name with octave
        float cents = 0.0f;
        float hz = 0.0f;
    };

    TunerDisplay();
    ~TunerDisplay() override;

    /** Takes one tick's reading; repaints only when something visible moved. */
    void setReading (const Reading& reading);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void()> onClick;
    bool active = false;
    bool hasPitch = false;
    juce::String note;
    float cents = 0.0f;
    float hz = 0.0f;
    float shownCents = 0.0f;  // eased toward the readings; drives the meter
    float inTuneGlow = 0.0f;  // 0..1, eased toward 1 while in tune
    bool hovered = false;

    /** Public so the handler can be inspected without a window (JUCE asks for it only inside one). */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    bool isPitched() const { return active && hasPitch; }
    bool isInTune() const;
    /** What the panel says, as a screen reader would read it. */
    juce::String describe() const;
    void paintMeter (juce::Graphics& g) const;
    void paintNoteArea (juce::Graphics& g);
    void drawGlowingNote (juce::Graphics& g, juce::Rectangle<float> area, bool inTune);

    /** The glowing note as last drawn, in device pixels: its blurred glow costs far more than a
        copy, and the window repaints ten times a second while the note stays the same. */
    struct GlowingNote
    {
        juce::Image image;
        juce::Point<int> origin; // device pixels
        juce::String note;
        juce::Colour textColour, glowColour;
        juce::Rectangle<float> area;
        float scale = 0.0f;
    };
    GlowingNote glowingNote;
};

} // namespace qtx::ui
