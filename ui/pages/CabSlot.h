#pragma once

#include "core/QuentarixProcessor.h"
#include "ui/widgets/ChoiceSelector.h"
#include "ui/widgets/DialKnob.h"
#include "ui/widgets/GlowImageCache.h"
#include "ui/widgets/ModuleToggle.h"
#include "ui/widgets/PanelButton.h"
#include "ui/widgets/SegmentSwitch.h"

#include <array>
#include <memory>

namespace qtx::ui
{
/** The panel of one cabinet slot (0 = A, the primary cabinet; 1 = B, the blend cabinet): its
    controls, the SIM views with the microphone placed by dragging, or the impulse in IR mode,
    and the loading and clearing of impulse files.

    Everything is laid out on a 720 x 600 design grid scaled by the panel's width. Message thread only. */
class CabSlot : public juce::Component
{
public:
    /** How an enclosure's front is drawn. */
    struct CabinetShape
    {
        float aspect;       // width / height of the front
        float heightFactor; // share of the front view's height
        int columns;
        int rows;
        bool openBack;
    };

    CabSlot (QuentarixProcessor& processor, int slot);
    ~CabSlot() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    /** Per editor tick: repaints what the slot's parameters, impulse and scan line moved. */
    void refresh();

    /** LOAD IR: opens the file chooser; the chosen file goes to loadChosenImpulse. */
    void chooseIR();
    std::unique_ptr<juce::FileChooser> createImpulseChooser() const;
    /** What a closed chooser hands back: a file to load, or an empty file when it was cancelled.
        A file the slot refuses leaves it as it was. */
    void loadChosenImpulse (const juce::File& file);
    /** CLEAR: back to the simulated cabinet. */
    void clearImpulse();

    static CabinetShape cabinetShape (int index);
    juce::Rectangle<float> frontViewArea() const;
    juce::Rectangle<float> sideViewArea() const;
    juce::Rectangle<float> cabinetFrontRect() const;
    /** The scan line's band in the front view (drawn only inside the baffle). */
    juce::Rectangle<float> scanBandArea() const;
    /** The pixels the band takes: what its move repaints. */
    juce::Rectangle<int> scanBandPixels() const;
    /** The cone the microphone points at: the top right one. */
    juce::Rectangle<float> targetConeRect() const;

    /** The status line under the buttons: the slot's impulse status in upper case. */
    juce::String statusLineText() const;
    /** The IR view's status: the status line, with "  -  USING SIM" while no loaded impulse plays. */
    juce::String impulseViewStatus() const;

    bool isSimMode() const;
    bool isSlotActive() const;
    /** The parameter's value in its own units (0 for an unknown ID). */
    float parameterValue (const char* id) const;
    /** Sets a value in the parameter's own units, snapped to its range; opens no gesture. */
    void setParameterValue (const char* id, float value);

    void drawCabinetFront (juce::Graphics&, juce::Rectangle<float> area);
    void drawSideView (juce::Graphics&, juce::Rectangle<float> area);
    void drawMicrophone (juce::Graphics&, juce::Point<float> centre, float size, bool sideView);
    void drawImpulseView (juce::Graphics&);

    QuentarixProcessor& processor;
    const int slot;

    SegmentSwitch modeSwitch;
    ChoiceSelector speakerSelector, cabinetSelector, micSelector;
    DialKnob micPosDial { 3 }, micDistDial { 3 }, levelDial { 3 }, panDial { 3 };
    PanelButton loadButton { "LOAD IR" }, clearButton { "CLEAR" };
    std::unique_ptr<ModuleToggle> cabBToggle; // slot B only
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, 4> attachments;
    std::unique_ptr<juce::FileChooser> chooser;

    int dragTarget = 0; // 0 none, 1 front view (position), 2 side view (distance)
    bool dragAreaHover = false;

    juce::String lastStatusKey;
    float lastMicPos = -1.0f, lastMicDist = -1.0f, lastActive = -1.0f;
    float scanPhase = 0.0f;
    int lastSpeaker = -1, lastCabinet = -1, lastMic = -1, lastMode = -1;
    unsigned int lastImpulseVersion = 0;

private:
    const char* idOf (qtx::CabField field) const { return qtx::cabParamIds[slot][field]; }
    float scale() const;
    juce::Rectangle<float> design (float x, float y, float w, float h) const;
    std::array<DialKnob*, 4> dials();
    int enclosureIndex() const;
    void updateHover (juce::Point<float> position);
    void drawPanelFrame (juce::Graphics&, bool active);
    void drawCaptions (juce::Graphics&);
    void drawSpeakers (juce::Graphics&, juce::Rectangle<float> front, const CabinetShape& shape);
    void drawValueReadouts (juce::Graphics&, bool active);
    void drawStatusLine (juce::Graphics&);
    void drawOffVeil (juce::Graphics&);

    // Glows kept as images: the front view repaints on every tick while its scan line runs.
    detail::GlowImageCache titleGlow, cabinetGlow, frontMicGlow, sideMicGlow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CabSlot)
};
} // namespace qtx::ui
