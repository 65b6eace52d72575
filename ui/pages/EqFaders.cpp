/*
 * Implements the fader panel. It keeps each band's and shelf's dB in a cache read from the
 * parameters, builds the response curve from that cache, and turns presses, drags, double-clicks
 * and wheel notches into parameter writes wrapped in change gestures. The page calls setLayout
 * once it knows the geometry, then on each tick calls setBrightness, syncFromParameters and
 * setSpectrum, and each of these repaints only when something visible moved. Every write goes
 * through setBandDb, which writes the parameter and then re-syncs, so the cache and the curve
 * always show what the parameter accepted. A gesture opened in mouseDown stays open until mouseUp.
 */
#include "ui/pages/EqFaders.h"

#include "core/ParameterLayout.h"
#include "ui/Theme.h"
#include "ui/widgets/ControlSupport.h"

#include <cmath>

namespace qtx::ui
{
namespace
{
    // The faders' own clamp, matching the 24 dB span that yForDb maps onto the travel.
    constexpr float travelDb = 12.0f;
    // The curve may overshoot the faders' travel by 3 dB, an eighth of the travel past top or
    // bottom, before it is clipped.
    constexpr float curveLimitDb = 15.0f;
    // Column 0's frequency. Each column spacing doubles it, so ten columns run 31.25, 62.5, ... up
    // to 16000 Hz.
    constexpr float lowestBandHz = 31.25f;
    constexpr double curveSampleRate = 48000.0; // the curve shows the 48 kHz response at any rate
    // With shift held, a thumb moves a quarter of the pointer's distance: 8 px of pointer gives 2
    // px of thumb.
    constexpr float fineDragSpeed = 0.25f;
    constexpr float wheelStepDb = 0.5f;
    constexpr float faintestBar = 0.01f;

    /** A spectrum level as its bar shows it: bars too faint to draw count as empty. */
    float shownLevel (float level)
    {
        // For example, 0.005 shows as 0, and 1.3 is clamped to 1.
        const float v = juce::jlimit (0.0f, 1.0f, level);
        return v > faintestBar ? v : 0.0f;
    }
} // namespace

// A null parameter from getParameter leaves its fader inert: setBandDb ignores it and mouseDown
// refuses to start a drag on it.
EqFaders::EqFaders (juce::AudioProcessorValueTreeState& valueTreeState) : state (valueTreeState)
{
    for (int k = 0; k < numBands; ++k)
        bandParams[k] = state.getParameter (eqBandIds[k]);
    lowShelfParam = state.getParameter ("eqLow");
    highShelfParam = state.getParameter ("eqHigh");

    setTitle ("EQ faders");
    // No layout exists yet, so the spacing is 0 and any curve rebuilt here stays empty.
    syncFromParameters();
}

bool EqFaders::syncBand (const juce::RangedAudioParameter* parameter, float& cachedDb)
{
    // A missing parameter leaves the cache at its last value, which is 0 dB from construction.
    if (parameter == nullptr)
        return false;

    const auto& range = parameter->getNormalisableRange();
    // The normalised value is clamped, converted to dB and snapped, so the cache holds only values
    // the parameter's range allows.
    const float dB = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue())));
    // The tolerance keeps float noise from rebuilding the curve on every tick.
    if (std::abs (dB - cachedDb) <= 0.0001f)
        return false;

    cachedDb = dB;
    return true;
}

void EqFaders::syncFromParameters()
{
    bool changed = false;
    for (int k = 0; k < numBands; ++k)
        changed |= syncBand (bandParams[k], bandDb[k]);
    changed |= syncBand (lowShelfParam, lowDb);
    changed |= syncBand (highShelfParam, highDb);

    if (changed)
    {
        rebuildCurve();
        repaint();
    }
}

// columnCentres are x positions in this component. travelTop is the y of +12 dB, travelBottom the
// y of -12 dB, and their midpoint is 0 dB.
void EqFaders::setLayout (const float columnCentres[numBands], float travelTop, float travelBottom)
{
    std::copy (columnCentres, columnCentres + numBands, columnX);
    top = travelTop;
    bottom = travelBottom;
    centre = (top + bottom) / 2.0f;
    rebuildCurve();
    repaint();
}

void EqFaders::setBrightness (float level)
{
    // The threshold keeps small lamp steps from repainting the whole panel.
    if (std::abs (level - brightness) > 0.002f)
    {
        brightness = level;
        repaint();
    }
}

void EqFaders::setSpectrum (const float levels[numSpectrumBars])
{
    // On the first call the stored spectrum is empty, so all levels are taken and the whole panel
    // repaints.
    if (spectrum.size() != (size_t) numSpectrumBars)
    {
        spectrum.assign (levels, levels + numSpectrumBars);
        repaint();
        return;
    }

    // Only the bars that look different: in silence nothing repaints at all.
    juce::Rectangle<float> moved;
    for (int i = 0; i < numSpectrumBars; ++i)
    {
        auto& level = spectrum[(size_t) i];
        if (shownLevel (levels[i]) != shownLevel (level))
        {
            // The union of the old and new bar covers both growing and shrinking bars.
            const auto area = spectrumBar (i, level).getUnion (spectrumBar (i, levels[i]));
            moved = moved.isEmpty() ? area : moved.getUnion (area);
        }
        // The raw level is stored even when the drawn bar doesn't change, so the next comparison
        // starts from it.
        level = levels[i];
    }

    if (! moved.isEmpty())
        repaint (moved.getSmallestIntegerContainer().expanded (1));
}

void EqFaders::rebuildCurve()
{
    // The path is cleared first, so with no layout it stays empty and paintCurve draws nothing.
    curve.clear();
    const float s = spacing();
    if (s <= 0.0f)
        return;

    // Band gains fill the first numBands slots, and the shelves go to GraphicEq's own indices.
    float gains[GraphicEq::numGains];
    std::copy (bandDb, bandDb + numBands, gains);
    gains[GraphicEq::lowShelfIndex] = lowDb;
    gains[GraphicEq::highShelfIndex] = highDb;

    const auto pointAt = [&] (float x)
    {
        // One spacing is one octave. At columnX[0] this gives 31.25 Hz, one spacing to the right
        // 62.5 Hz, and at xs below about 21 Hz.
        const double f = lowestBandHz * std::exp2 ((x - columnX[0]) / s);
        const auto dB = juce::jlimit (-(double) curveLimitDb, (double) curveLimitDb,
                                      GraphicEq::magnitudeDb (gains, f, curveSampleRate));
        return juce::Point<float> (x, yForDb ((float) dB));
    };

    // Evenly spaced points, and each column's own point among them: the even points fall
    // between columns, where a straight segment would cut off the narrow 16 kHz peak.
    const float xs = columnX[0] - 0.55f * s;
    const float xe = columnX[numBands - 1] + 0.45f * s;
    curve.startNewSubPath (pointAt (xs));
    int nextColumn = 0;
    for (int i = 1; i < numCurvePoints; ++i)
    {
        const float x = xs + (xe - xs) * (float) i / (float) (numCurvePoints - 1);
        // Each column is visited once, in order. A column strictly before the even point is added
        // first. One that lands exactly on it is skipped, because the even point is the same
        // point.
        for (; nextColumn < numBands && columnX[nextColumn] <= x; ++nextColumn)
            if (columnX[nextColumn] < x)
                curve.lineTo (pointAt (columnX[nextColumn]));
        curve.lineTo (pointAt (x));
    }
}

int EqFaders::bandAt (juce::Point<float> point) const
{
    const float s = spacing();
    // There is no layout yet, so no band can be hit.
    if (s <= 0.0f)
        return -1;

    // The nearest column; ties keep the lower band, so a click exactly between two takes the lower.
    int band = 0;
    for (int k = 1; k < numBands; ++k)
        if (std::abs (point.x - columnX[k]) < std::abs (point.x - columnX[band]))
            band = k;

    // For example, with s = 40 a point 25 px from the nearest column is more than half a spacing
    // away and hits nothing.
    if (std::abs (point.x - columnX[band]) > s / 2.0f)
        return -1;
    // The vertical reach goes 0.6 s past each end of the travel, well beyond the thumb's
    // half-height of 0.18 s, so a thumb at ±12 dB can still be grabbed.
    if (point.y < top - 0.6f * s || point.y > bottom + 0.6f * s)
        return -1;
    return band;
}

void EqFaders::setBandDb (int band, float dB)
{
    if (band < 0 || band >= numBands || bandParams[band] == nullptr)
        return;

    auto& parameter = *bandParams[band];
    // For example, 3.46 is stored as 3.5, and 14 is clamped to 12.
    const float rounded = juce::jlimit (-travelDb, travelDb, std::round (dB * 10.0f) / 10.0f);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (parameter.getNormalisableRange().snapToLegalValue (rounded)));
    // Re-reading the parameter rather than keeping the rounded value puts the parameter's own
    // snapping into the cache.
    syncFromParameters();
}

void EqFaders::setBandDbAsGesture (int band, float dB)
{
    // A -1 from bandAt, a point on no fader, ends here.
    if (band < 0 || bandParams[band] == nullptr)
        return;

    bandParams[band]->beginChangeGesture();
    setBandDb (band, dB);
    bandParams[band]->endChangeGesture();
}

void EqFaders::mouseMove (const juce::MouseEvent& e)
{
    const int band = bandAt (e.position);
    setMouseCursor (band >= 0 ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);

    if (band != hoverBand)
    {
        hoverBand = band;
        repaint();
    }
}

void EqFaders::mouseExit (const juce::MouseEvent&)
{
    if (hoverBand != -1)
    {
        hoverBand = -1;
        repaint();
    }
}

void EqFaders::mouseDown (const juce::MouseEvent& e)
{
    dragBand = bandAt (e.position);
    // A press that misses a band leaves dragBand at -1, and mouseDrag and mouseUp then do nothing.
    if (dragBand < 0 || bandParams[dragBand] == nullptr)
    {
        dragBand = -1; // an inert fader takes no drag either
        return;
    }

    const float thumbY = yForDb (bandDb[dragBand]);
    const float offset = e.position.y - thumbY;
    // A press within a quarter spacing of the thumb's centre keeps its offset, so the thumb
    // doesn't jump. A press farther away moves the thumb to the pointer. With s = 40, a press 8 px
    // below keeps offset 8, while one 30 px away uses 0.
    grabOffset = std::abs (offset) < spacing() / 4.0f ? offset : 0.0f;
    dragThumbY = thumbY;
    lastY = e.position.y;

    // The gesture opens before dragTo, so the first write already falls inside it.
    bandParams[dragBand]->beginChangeGesture();
    dragTo (e);
}

void EqFaders::mouseDrag (const juce::MouseEvent& e)
{
    if (dragBand >= 0)
        dragTo (e);
}

void EqFaders::dragTo (const juce::MouseEvent& e)
{
    const float y = e.position.y;
    if (e.mods.isShiftDown())
    {
        // A quarter of the pointer's speed; the grab offset follows, so letting go of shift
        // continues from here without a jump.
        dragThumbY = juce::jlimit (top, bottom, dragThumbY + (y - lastY) * fineDragSpeed);
        grabOffset = y - dragThumbY;
    }
    else
    {
        // Without shift the thumb isn't clamped here. setBandDb clamps the dB it gets, and the
        // next shift step clamps dragThumbY.
        dragThumbY = y - grabOffset;
    }

    lastY = y;
    setBandDb (dragBand, dbForY (dragThumbY));
}

void EqFaders::mouseUp (const juce::MouseEvent&)
{
    if (dragBand < 0)
        return; // the press found no band: there is no gesture to end

    bandParams[dragBand]->endChangeGesture();
    dragBand = -1;
    // Repaints so the badge drops from drag strength to hover strength.
    repaint();
}

void EqFaders::mouseDoubleClick (const juce::MouseEvent& e)
{
    setBandDbAsGesture (bandAt (e.position), 0.0f);
}

void EqFaders::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int band = bandAt (e.position);
    if (band < 0)
    {
        Component::mouseWheelMove (e, wheel); // lets the page scroll
        return;
    }

    // One notch is one 0.5 dB step, whatever the delta's size. For example, 2.0 dB moves to 2.5
    // dB.
    const float delta = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    if (delta != 0.0f)
        setBandDbAsGesture (band, bandDb[band] + (delta > 0.0f ? wheelStepDb : -wheelStepDb));
}

juce::Rectangle<float> EqFaders::thumbBounds (int band) const
{
    const float s = spacing();
    // The thumb follows the cached dB, not the pointer, so it always shows the stored, rounded
    // value.
    return juce::Rectangle<float> (0.56f * s, 0.36f * s).withCentre ({ columnX[band], yForDb (bandDb[band]) });
}

juce::Rectangle<float> EqFaders::spectrumBar (int index, float level) const
{
    const float s = spacing();
    const float left = columnX[0] - s / 2.0f;
    // The 40 bars share the width from half a spacing left of the first column to half a spacing
    // right of the last one.
    const float slot = (columnX[numBands - 1] + s / 2.0f - left) / (float) numSpectrumBars;
    const float v = juce::jlimit (0.0f, 1.0f, level);
    // The level is squared, so low levels stay short: 0.5 fills 0.1875 of the travel.
    const float height = (bottom - top) * 0.75f * v * v;
    const float base = bottom + 0.15f * s;
    return { left + slot * ((float) index + 0.2f), base - height, 0.6f * slot, height };
}

void EqFaders::paint (juce::Graphics& g)
{
    if (spacing() <= 0.0f)
        return;

    // Drawn back to front: spectrum, column slots, curve, thumbs, and the badge last.
    paintSpectrum (g);
    for (int k = 0; k < numBands; ++k)
        paintColumn (g, k);
    paintCurve (g);
    for (int k = 0; k < numBands; ++k)
        paintThumb (g, k);

    // A drag takes priority over hover, and its badge is drawn twice as strong.
    const int active = dragBand >= 0 ? dragBand : hoverBand;
    if (active >= 0)
        paintBadge (g, active, dragBand >= 0 ? 0.7f : 0.35f);
}

void EqFaders::paintSpectrum (juce::Graphics& g) const
{
    const float b = brightness;
    if (spectrum.empty() || b <= 0.01f)
        return;

    for (int i = 0; i < (int) spectrum.size(); ++i)
    {
        const float v = shownLevel (spectrum[(size_t) i]);
        if (v == 0.0f)
            continue;

        // Alpha grows with the level but keeps a floor of 0.05 times the brightness.
        g.setColour (detail::withAlphaFraction (Theme::accent, 0.12f * v * b + 0.05f * b));
        g.fillRect (spectrumBar (i, v));
    }
}

void EqFaders::paintColumn (juce::Graphics& g, int band) const
{
    const float s = spacing();
    const float x = columnX[band];
    const auto slot = juce::Rectangle<float> (0.07f * s, (bottom - top) + 0.3f * s).withCentre ({ x, centre });
    g.setColour (juce::Colour (0xff020101));
    g.fillRoundedRectangle (slot, 0.035f * s);
    g.setColour (juce::Colour (0x3b2a20).withAlpha ((juce::uint8) 0xcc));
    g.drawRoundedRectangle (slot, 0.035f * s, 1.0f);

    // A tick every 3 dB on both sides of the slot; the 0 dB tick longer and lit.
    for (int j = 0; j <= 8; ++j)
    {
        const bool zero = j == 4;
        const float y = top + (bottom - top) * (float) j / 8.0f;
        const float length = (zero ? 0.26f : 0.14f) * s;
        g.setColour (zero ? detail::withAlphaFraction (Theme::accent, 0.15f + 0.55f * brightness)
                          : Theme::textDim.withAlpha ((juce::uint8) 0x59));
        g.fillRect (x + 0.08f * s, y - 0.5f, length, 1.0f);
        g.fillRect (x - 0.08f * s - length, y - 0.5f, length, 1.0f);
    }
}

void EqFaders::paintCurve (juce::Graphics& g) const
{
    const float b = brightness;
    if (curve.isEmpty() || b <= 0.01f)
        return;

    const float s = spacing();
    const auto stroke = [&] (juce::Colour colour, float alpha, float width)
    {
        g.setColour (detail::withAlphaFraction (colour, alpha));
        g.strokePath (curve, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    // Three strokes, from wide and faint to narrow and bright, make the curve glow. The brightest
    // stroke is never thinner than 1 px.
    stroke (Theme::accent, 0.1f * b, 0.18f * s);
    stroke (Theme::accent, 0.28f * b, 0.06f * s);
    stroke (Theme::accentLight, 0.9f * b, std::max (0.016f * s, 1.0f));
}

void EqFaders::paintThumb (juce::Graphics& g, int band) const
{
    const float s = spacing();
    const float b = brightness;
    const float x = columnX[band];
    const auto thumb = thumbBounds (band);
    const float y = thumb.getCentreY();

    // The gain bar runs from 0 dB to the thumb: accent for a boost, the light accent for a cut. It
    // is skipped within 0.05 dB of zero.
    if (std::abs (bandDb[band]) > 0.05f && b > 0.01f)
    {
        const auto colour = bandDb[band] > 0.0f ? Theme::accent : Theme::accentLight;
        const auto gain = juce::Rectangle<float>::leftTopRightBottom (x, std::min (y, centre), x, std::max (y, centre));
        g.setColour (detail::withAlphaFraction (colour, 0.2f * b));
        g.fillRect (gain.expanded (0.05f * s, 0.0f));
        g.setColour (detail::withAlphaFraction (colour.interpolatedWith (juce::Colours::white, 0.25f), 0.9f * b));
        g.fillRect (gain.expanded (0.012f * s, 0.0f));
    }

    const float corner = 0.18f * thumb.getHeight();
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
    g.fillRoundedRectangle (thumb.withSizeKeepingCentre (1.06f * thumb.getWidth(), 1.06f * thumb.getHeight()),
                            1.06f * corner);

    juce::ColourGradient cap (juce::Colour (0xff4a4038), x, thumb.getY(), juce::Colour (0xff120d0b), x, thumb.getBottom(), false);
    cap.addColour (0.45, juce::Colour (0xff2a221d));
    g.setGradientFill (cap);
    g.fillRoundedRectangle (thumb, corner);
    g.setColour (juce::Colour (0x6a5a4c).withAlpha ((juce::uint8) 0xcc));
    g.drawRoundedRectangle (thumb, corner, 1.0f);

    const float lineWidth = 0.8f * thumb.getWidth();
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    for (const float gripY : { y - 0.25f * thumb.getHeight(), y + 0.25f * thumb.getHeight() })
        g.fillRect (x - lineWidth / 2.0f, gripY - 0.5f, lineWidth, 1.0f);

    // The mark never fades below 0.3 alpha, so thumbs stay readable with the EQ off.
    const float markAlpha = 0.7f * b + 0.3f;
    const float markHeight = std::max (0.12f * thumb.getHeight(), 1.5f);
    const juce::Rectangle<float> mark (x - lineWidth / 2.0f, y - markHeight / 2.0f, lineWidth, markHeight);
    g.setColour (detail::withAlphaFraction (Theme::accent, 0.35f * markAlpha));
    g.fillRoundedRectangle (mark.expanded (0.0f, markHeight), markHeight);
    g.setColour (detail::withAlphaFraction (Theme::accentLight, markAlpha));
    g.fillRect (mark);
}

void EqFaders::paintBadge (juce::Graphics& g, int band, float alpha) const
{
    const float s = spacing();
    const auto thumb = thumbBounds (band);
    g.setColour (detail::withAlphaFraction (Theme::accent, alpha));
    g.drawRoundedRectangle (thumb.expanded (2.0f), 0.18f * thumb.getHeight() + 2.0f, 1.2f);

    if (bandParams[band] == nullptr)
        return;

    // The text comes from the parameter's own text form, so its units follow the parameter.
    const auto text = bandParams[band]->getCurrentValueAsText();
    const auto font = Theme::monoFont (0.17f * s, 0.04f);
    const float height = 0.28f * s;
    const float width = font.getStringWidthFloat (text) + 0.22f * s;
    auto plate = juce::Rectangle<float> (width, height).withCentre ({ columnX[band], thumb.getY() - 0.22f * s });
    // The plate sits 0.22 s above the thumb. If that would put it above the component's top, it
    // flips to below the thumb.
    if (plate.getY() < 0.0f)
        plate.setCentre (columnX[band], thumb.getBottom() + 0.22f * s); // above would leave the panel

    g.setColour (juce::Colour (0xe00b0706));
    g.fillRect (plate);
    g.setColour (Theme::accent.withAlpha ((juce::uint8) 0xb2));
    g.drawRect (plate, 1.0f);
    g.setColour (Theme::accentLight);
    g.setFont (font);
    g.drawText (text, plate, juce::Justification::centred, false);
}
} // namespace qtx::ui
