#pragma once

#include "dsp/GraphicEq.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace qtx::ui
{
/** The EQ's ten band faders, edited directly with the mouse, over a live spectrum and with the
    EQ's response curve drawn across them. The panel caches the parameter values in dB and
    follows them on every sync, so automation and presets move the faders and the curve.

    dB maps to y as centre - (bottom - top) x dB / 24: the travel covers -12..+12 dB. The column
    spacing s scales everything drawn; before the page lays the panel out, s is 0 and the panel
    neither paints nor finds a band. */
class EqFaders : public juce::Component
{
public:
    static constexpr int numBands = GraphicEq::numBands;
    static constexpr int numSpectrumBars = 40;
    static constexpr int numCurvePoints = 161;

    explicit EqFaders (juce::AudioProcessorValueTreeState& state);

    /** Takes the parameters' values into the cache; rebuilds the curve and repaints on a change. */
    void syncFromParameters();
    void setLayout (const float columnCentres[numBands], float travelTop, float travelBottom);
    void setBrightness (float level);
    void setSpectrum (const float levels[numSpectrumBars]);
    void rebuildCurve();
    /** The band under a point, or -1. Ties between two columns go to the lower band. */
    int bandAt (juce::Point<float> point) const;
    /** Stores dB rounded to 0.1 and clamped to the travel. Opens no gesture itself. */
    void setBandDb (int band, float dB);

    float yForDb (float dB) const { return centre - (bottom - top) * dB / 24.0f; }
    float dbForY (float y) const { return (centre - y) * 24.0f / (bottom - top); }
    /** The column spacing, which every drawn size follows. */
    float spacing() const { return (columnX[numBands - 1] - columnX[0]) / (float) (numBands - 1); }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    juce::AudioProcessorValueTreeState& state;
    juce::RangedAudioParameter* bandParams[numBands] {};
    juce::RangedAudioParameter* lowShelfParam = nullptr;
    juce::RangedAudioParameter* highShelfParam = nullptr;
    float bandDb[numBands] {};
    float lowDb = 0.0f;
    float highDb = 0.0f;
    float columnX[numBands] {};
    float top = 0.0f;
    float bottom = 1.0f;
    float centre = 0.5f;
    float brightness = 1.0f;
    int dragBand = -1;
    int hoverBand = -1;
    /** Pointer minus thumb centre when the drag began, so a grabbed thumb stays under the pointer. */
    float grabOffset = 0.0f;
    float lastY = 0.0f;
    /** Where the dragged thumb stands, unrounded: fine steps a quarter of a pixel long add up
        here, where the stored 0.1 dB value would swallow each of them. */
    float dragThumbY = 0.0f;
    juce::Path curve;
    std::vector<float> spectrum;

private:
    /** Returns whether the cached value changed. */
    static bool syncBand (const juce::RangedAudioParameter* parameter, float& cachedDb);
    void dragTo (const juce::MouseEvent&);
    /** A complete change gesture of its own: a double-click or a wheel notch. */
    void setBandDbAsGesture (int band, float dB);
    juce::Rectangle<float> thumbBounds (int band) const;
    juce::Rectangle<float> spectrumBar (int index, float level) const;

    void paintSpectrum (juce::Graphics&) const;
    void paintColumn (juce::Graphics&, int band) const;
    void paintCurve (juce::Graphics&) const;
    void paintThumb (juce::Graphics&, int band) const;
    void paintBadge (juce::Graphics&, int band, float alpha) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqFaders)
};
} // namespace qtx::ui
