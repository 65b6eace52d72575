/*
 * Builds the EQ page. It places the fader panel, two shelf dials and the on/off switch on the page
 * picture's design coordinates, and paints the switch's pedal, label and glows. Each tick, refresh
 * steps the switch's lamp and passes it to the faders and dials as brightness, syncs the faders
 * from their parameters, and feeds the analyzer's bands to the faders as spectrum bars. paintPage
 * draws the veil, glows, status bar, pedal and label under the child components, and
 * paintOverChildren draws the shelf dials' readouts over them. The lamp value, running from 0 to
 * 1, drives every fade on the page.
 */
#include "ui/pages/EqPage.h"

#include "assets/ArtLayout.h"
#include "ui/Theme.h"
#include "ui/pages/SpectrumAnalyzer.h"
#include "ui/widgets/ControlSupport.h"

#include <BinaryData.h>

namespace qtx::ui
{
namespace
{
    namespace art = qtx::art::eq;

    // All of these are in the picture's design units, converted through toComponent or
    // designScale.
    constexpr float labelY = 1142;      // the EQ ON / OFF label and the shelf dials' value badges
    constexpr float labelHeight = 46;
    constexpr float switchSize = 148.8f;
    constexpr juce::Point<float> panelGlowCentre { 1504, 600 };

    /** The faders' columns, evenly spaced between the picture's first and last, so that each
        sits exactly an octave from the next on the curve's frequency scale. */
    float columnDesignX (int band)
    {
        constexpr float first = art::columnX[0];
        constexpr float last = art::columnX[EqFaders::numBands - 1];
        // For example, band 4 lies four ninths of the way from the first column to the last.
        return first + (last - first) * (float) band / (float) (EqFaders::numBands - 1);
    }

    /** The faders' spectrum bar k shows the analyzer band trunc(k x 1.6). */
    void spectrumLevels (const SpectrumAnalyzer& analyzer, float levels[EqFaders::numSpectrumBars])
    {
        for (int k = 0; k < EqFaders::numSpectrumBars; ++k)
            levels[k] = analyzer.bands[juce::jlimit (0, SpectrumAnalyzer::numBands - 1,
                                                     k * SpectrumAnalyzer::numBands / EqFaders::numSpectrumBars)];
    }
} // namespace

EqPage::EqPage (QuentarixProcessor& owner)
    : Page (owner, { 0.0f, (float) qtx::art::pageHeight, 0.0f, (float) qtx::art::pageWidth }, BinaryData::page_eq_jpg,
            BinaryData::page_eq_jpgSize),
      faders (owner.apvts),
      eqSwitch (*owner.apvts.getParameter ("eqOn"))
{
    addAndMakeVisible (faders);
    detail::setupDial (lowShelfDial, owner.apvts, "eqLow", art::shelfLabels[0], lowShelfAttachment, *this);
    detail::setupDial (highShelfDial, owner.apvts, "eqHigh", art::shelfLabels[1], highShelfAttachment, *this);
    eqSwitch.setTitle ("EQ on/off");
    addAndMakeVisible (eqSwitch);
    // Starts the faders at the switch's current lamp, so the first paint matches it.
    faders.setBrightness (eqSwitch.lamp);
}

void EqPage::refresh()
{
    // The lamp steps first, so every value below uses this tick's lamp.
    const bool moved = eqSwitch.stepLamp();
    const float lamp = eqSwitch.lamp;

    faders.setBrightness (lamp);
    // The dials' glow fades only to half, never out.
    lowShelfDial.setGlowLevel (0.5f + 0.5f * lamp);
    highShelfDial.setGlowLevel (0.5f + 0.5f * lamp);
    faders.syncFromParameters();

    // Spectrum bars are read only while the lamp is lit. When it is off, the faders keep their
    // last bars, but paintSpectrum hides them.
    if (analyzer != nullptr && lamp > 0.01f)
    {
        float levels[EqFaders::numSpectrumBars];
        spectrumLevels (*analyzer, levels);
        faders.setSpectrum (levels);
    }

    // The switch repaints the page itself when pressed or released; here only the lamp moves.
    if (moved)
        repaint();
}

void EqPage::layoutPage()
{
    const auto topLeft = toComponent (art::panel.x1, art::panel.y1);
    const auto bottomRight = toComponent (art::panel.x2, art::panel.y2);
    faders.setBounds (juce::Rectangle<int>::leftTopRightBottom (juce::roundToInt (topLeft.x), juce::roundToInt (topLeft.y),
                                                                juce::roundToInt (bottomRight.x),
                                                                juce::roundToInt (bottomRight.y)));

    float columns[EqFaders::numBands];
    for (int k = 0; k < EqFaders::numBands; ++k)
        columns[k] = toComponent (columnDesignX (k), 0.0f).x - (float) faders.getX();
    const float plus12 = toComponent (0.0f, art::dbY[0]).y - (float) faders.getY();
    const float minus12 = toComponent (0.0f, art::dbY[4]).y - (float) faders.getY();
    // Design row dbY[0] is the +12 dB line and dbY[4] the -12 dB line, which become the travel's
    // top and bottom.
    faders.setLayout (columns, plus12, minus12);

    placeSquare (lowShelfDial, art::shelves[0].x, art::shelves[0].y, art::shelves[0].size);
    placeSquare (highShelfDial, art::shelves[1].x, art::shelves[1].y, art::shelves[1].size);
    placeSquare (eqSwitch, art::pedalX, art::pedalY, switchSize);
}

void EqPage::paintPage (juce::Graphics& g)
{
    const float lamp = eqSwitch.lamp;
    const float sc = designScale();

    // The veil darkens the panel up to 0.45 alpha as the lamp goes out. It is skipped once the
    // lamp is fully lit.
    if (lamp < 0.999f)
    {
        g.setColour (detail::withAlphaFraction (juce::Colour (0xff050302), (1.0f - lamp) * 0.45f));
        g.fillRect (designRect (art::panel.x1, art::panel.y1, art::panel.x2, art::panel.y2));
    }

    if (lamp > 0.002f)
        panelGlow.drawElliptical (g, toComponent (panelGlowCentre.x, panelGlowCentre.y), 1300.0f * sc, 330.0f * sc,
                                  Theme::accent, 0.08f * lamp);

    paintStatusBar (g, lamp);
    paintPedal (g, lamp);
    paintLabel (g, lamp);
}

void EqPage::paintStatusBar (juce::Graphics& g, float lamp) const
{
    const float sc = designScale();
    // The floor of 0.35 keeps the status bar visible while the EQ is off.
    const float p = 0.35f + 0.65f * lamp;
    const float y = (art::statusBar.y1 + art::statusBar.y2) / 2.0f;
    const auto line = designRect (art::statusBar.x1, y, art::statusBar.x2, y);

    g.setColour (detail::withAlphaFraction (Theme::accent, 0.07f * p));
    // Four rounded rectangles, from widest to narrowest, each at 7 % alpha, stack into a soft glow
    // around the line.
    for (int j = 4; j >= 1; --j)
        g.fillRoundedRectangle (line.expanded (12.0f * (float) j * sc), 12.0f * (float) j * sc);

    g.setColour (detail::withAlphaFraction (Theme::accent, 0.9f * p));
    g.fillRoundedRectangle (line.expanded (0.0f, 2.5f * sc), 2.5f * sc);
    g.setColour (detail::withAlphaFraction (Theme::accentLight, 0.85f * p));
    g.fillRoundedRectangle (line.expanded (0.0f, 1.0f * sc), 1.0f * sc);
}

void EqPage::paintPedal (juce::Graphics& g, float lamp)
{
    const float sc = designScale();
    const auto p = toComponent (art::pedalX, art::pedalY);
    const float r = art::pedalRadius * sc;
    const auto circle = [p] (float radius) { return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (p); };

    pedalGlow.drawRadial (g, p, 2.3f * r, Theme::accent, 0.4f * lamp);

    g.setGradientFill ({ juce::Colour (0xff2a221e), p.x - 0.5f * r, p.y - 0.7f * r,
                         juce::Colour (0xff070504), p.x + 0.5f * r, p.y + 0.8f * r, false });
    g.fillEllipse (circle (r));
    g.setGradientFill ({ juce::Colour (0xffb8a898), p.x - r, p.y - r, juce::Colour (0xff2c241f), p.x + r, p.y + r, false });
    g.drawEllipse (circle (r), 0.1f * r);

    g.setColour (detail::withAlphaFraction (Theme::accent.interpolatedWith (juce::Colour (0xff3a2a22), 1.0f - lamp),
                                            0.4f * lamp + 0.6f));
    g.drawEllipse (circle (0.8f * r), 0.07f * r);

    // The power symbol: an arc open at the top and a stroke down into the gap.
    const float symbol = 0.42f * r;
    juce::Path power;
    // Angles are measured clockwise from 12 o'clock. An arc from 0.7 to 2π - 0.7 radians leaves a
    // gap of 1.4 radians centred at the top.
    power.addCentredArc (p.x, p.y, symbol, symbol, 0.0f, 0.7f, 5.5831857f, true);
    power.startNewSubPath (p.x, p.y - 1.3f * symbol);
    power.lineTo (p.x, p.y - 0.25f * symbol);
    const auto stroke = [&] (float width)
    { g.strokePath (power, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)); };
    if (lamp > 0.01f)
    {
        g.setColour (detail::withAlphaFraction (Theme::accent, 0.4f * lamp));
        stroke (0.24f * r);
    }
    g.setColour (Theme::textDim.interpolatedWith (Theme::accentLight, lamp));
    stroke (0.1f * r);

    // A pressed pedal darkens, and only a pedal that isn't pressed shows the hover ring.
    if (eqSwitch.pressed)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
        g.fillEllipse (circle (0.95f * r));
    }
    else if (eqSwitch.hovered)
    {
        g.setColour (Theme::accent.withAlpha ((juce::uint8) 0x59));
        g.drawEllipse (circle (1.175f * r), 1.5f);
    }
}

void EqPage::paintLabel (juce::Graphics& g, float lamp)
{
    const float sc = designScale();
    // The text switches at the lamp's halfway point, while the glow keeps fading with the lamp.
    const bool on = lamp > 0.5f;
    const juce::String text (on ? "EQ ON" : "EQ OFF");
    const auto box = designRectCentred (art::pedalX, labelY, 260.0f, labelHeight);
    const auto font = Theme::font (36.0f * sc, 3, 0.2f);
    const float radius = 6.0f * sc;

    // The glow alone at full strength, kept as an image and drawn at the lamp's strength.
    const float reach = std::ceil (3.0f * radius) + 1.0f;
    // One cached image for each text, chosen by on, so switching text doesn't rebuild the other
    // image.
    labelGlow[on ? 1 : 0].draw (g, box.expanded (reach), Theme::accent, 0.6f * lamp,
                                [&] (juce::Graphics& ig)
                                {
                                    Theme::glowText (ig, text, box, font, juce::Justification::centred,
                                                     juce::Colours::transparentBlack, Theme::accent, 1.0f, radius);
                                });

    g.setColour (on ? Theme::accentLight : Theme::textDim);
    g.setFont (font);
    g.drawText (text, box, juce::Justification::centred, false);
}

void EqPage::paintOverChildren (juce::Graphics& g)
{
    // Readouts go here rather than in paintPage so they are drawn on top of the dial components.
    const float height = labelHeight * designScale();
    const std::pair<DialKnob*, float> dials[] { { &lowShelfDial, art::shelves[0].x }, { &highShelfDial, art::shelves[1].x } };
    for (const auto& [dial, x] : dials)
        if (dial->hovered || dial->pressed)
            drawValueReadout (g, *dial, toComponent (x, labelY), height);
}
} // namespace qtx::ui
