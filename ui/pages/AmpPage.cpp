/*
 * Draws the amp head page and drives its animation from the processor's atomic levels and
 * counters. Each refresh tick eases the meters, power lamp, attack flash, noise and peak holds,
 * then builds a Look snapshot from them and repaints only the areas whose values differ from the
 * last snapshot sent to paint. layoutPage places the children in design or page units, works out
 * those repaint areas and clears the glow image caches. paintPage draws the glows and lamps under
 * the children, and paintOverChildren draws the meters, readings and dial badges above them. The
 * repaint areas are valid only after layoutPage, and a Look is current only after the easing steps
 * in refresh.
 */
#include "ui/pages/AmpPage.h"

#include "ui/Theme.h"

#include <BinaryData.h>

namespace qtx::ui
{
namespace
{
namespace L = ampLayout;

// Used as the width of each dial's value badge when its repaint area is built; neighbouring dialX
// entries lie about this far apart.
constexpr float dialSpacing = 254.0f;  // design units between neighbouring dials: a badge fits inside
constexpr float changeLimit = 1.0f / 1024.0f; // a drawn value that moved less is not repainted
// With a -48 dB floor and a 48 dB span, meterFill maps -48..0 dB onto 0..1: -12 dB gives (-12 +
// 48) / 48 = 0.75.
constexpr float meterFloorDb = -48.0f, meterSpanDb = 48.0f;
// Twenty-four segments over 48 dB make each segment 2 dB tall, which drawInputMeter relies on for
// its colour thresholds.
constexpr int meterSegments = 24;

float decibels (float level)
{
    // Zero or negative levels skip the log and return -100 dB, and the max keeps every result at
    // or above -100 dB; a level of 0.5 gives about -6.0 dB.
    return level > 0.0f ? std::max (juce::Decibels::gainToDecibels (level, -100.0f), -100.0f) : -100.0f;
}

float meterFill (float level)
{
    // Clamped, so levels above 0 dB fill the whole meter and anything under -48 dB, including
    // silence at -100, fills none of it.
    return juce::jlimit (0.0f, 1.0f, (decibels (level) - meterFloorDb) / meterSpanDb);
}

/** One easing step toward a target, at different rates up and down. */
float ease (float value, float target, float rising, float falling)
{
    // The rate is the fraction of the remaining gap closed per call: from 0 toward 1 at 0.5, the
    // value goes 0.5, then 0.75, then 0.875, and it never lands exactly on the target.
    return value + (target - value) * (target > value ? rising : falling);
}

/** A peak hold: jumps up to a higher level, else decays, and ends at 0. */
float holdPeak (float peak, float level)
{
    // With no higher level, the peak keeps 88 % per tick, so a peak of 1.0 takes about 91 ticks to
    // fall under the cut-off.
    peak = level > peak ? level : peak * 0.88f;
    // Snapping to exactly zero makes the held value settle rather than shrink forever, so the Look
    // stops changing once it is silent.
    return peak < 1.0e-5f ? 0.0f : peak;
}

// Because repaintWhatMoved updates painted only when it repaints, small steps add up: a value
// moving 0.0006 per tick is repainted on the second tick.
bool differs (float a, float b) { return std::abs (a - b) > changeLimit; }

juce::RangedAudioParameter& parameter (QuentarixProcessor& processor, const char* id)
{
    // Controls keep the returned reference, so each id has to name a parameter in the processor's
    // state.
    auto* p = processor.apvts.getParameter (id);
    jassert (p != nullptr);
    return *p;
}

/** Where a single-channel mask is not empty. */
juce::Rectangle<int> litBounds (const juce::Image& mask)
{
    // The mask is read one byte per pixel, and any non-zero byte counts as lit.
    const juce::Image::BitmapData pixels (mask, juce::Image::BitmapData::readOnly);
    juce::Rectangle<int> lit;
    for (int y = 0; y < mask.getHeight(); ++y)
        for (int x = 0; x < mask.getWidth(); ++x)
            if (*pixels.getPixelPointer (x, y) != 0)
                lit = lit.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : lit.getUnion ({ x, y, 1, 1 });
    return lit;
}
} // namespace

// glowMaskBounds is computed from glowMask, which the header declares before it, so the mask is
// loaded first. paintedAccent starts at the current accent, so refresh forces no full repaint
// until the accent actually changes.
AmpPage::AmpPage (QuentarixProcessor& owner)
    : Page (owner, L::frame, BinaryData::page_amp_jpg, BinaryData::page_amp_jpgSize),
      channelSwitch (parameter (owner, "channel")),
      powerSwitch (parameter (owner, "ampOn")),
      octaveButton (parameter (owner, "ampOct"), "OCT -1"),
      autoButton (MiniButton::Kind::action, nullptr, "AUTO"),
      inputLockButton (MiniButton::Kind::lock, &parameter (owner, "inLock"), {}),
      limiterButton (MiniButton::Kind::toggle, &parameter (owner, "limitOn"), "LIMIT"),
      limiterLockButton (MiniButton::Kind::lock, &parameter (owner, "limitLock"), {}),
      glowMask (Theme::loadMask (BinaryData::amp_glow_png, BinaryData::amp_glow_pngSize)),
      glowMaskBounds (litBounds (glowMask)),
      paintedAccent (owner.accentColour)
{
    // dials, dialAttachments and ampLayout::dialX each have seven entries and share the index i
    // with ampKnobs.
    for (size_t i = 0; i < dials.size(); ++i)
    {
        auto& dial = dials[i];
        dial.setStyle (0);
        detail::setupDial (dial, processor.apvts, ampKnobs[i].id, juce::String (ampKnobs[i].name).toUpperCase(),
                           dialAttachments[i], *this);

        // Touched or turned, a dial changes its value badge and itself, whose ring, glow and
        // shadow reach past its bounds (the dial alone repaints only inside them).
        const auto repaintDial = [this, i]
        {
            // The badge is centred under dial i at badgeY and grown by 2 pixels for anti-aliased
            // edges, then joined with the dial's own painted area.
            const auto badge = designRectCentred (L::dialX[i], L::badgeY, dialSpacing, L::badgeHeight);
            repaintWithOverhangs (badge.expanded (2.0f).getSmallestIntegerContainer().getUnion (dials[i].paintedArea()));
        };
        // Both callbacks share one lambda, so hovering, pressing or turning a dial all repaint the
        // same region.
        dial.onActiveChange = [repaintDial] (DialKnob&, bool) { repaintDial(); };
        dial.onValueChange = repaintDial;
    }

    powerSwitch.setTitle ("Amp power");
    octaveButton.setTitle ("Octave down (-1, 30 %)");
    autoButton.setTitle ("Auto input gain: strum hard for 5 seconds");
    // AUTO is bound to no parameter, so its click is its only effect.
    autoButton.onClick = [this] { startAutoGain(); };
    inputLockButton.setTitle ("Lock the input gain (keep it when changing presets)");
    limiterButton.setTitle ("Output limiter: never above 0 dBFS");
    limiterLockButton.setTitle ("Lock the limiter (keep it when changing presets)");

    for (juce::Component* child : std::initializer_list<juce::Component*> { &channelSwitch, &powerSwitch, &octaveButton,
                                                                            &autoButton, &inputLockButton, &limiterButton,
                                                                            &limiterLockButton })
        addAndMakeVisible (child);

    // Called here as well as in refresh, so the channel switch and OCT key start dimmed if power
    // is off before the first tick.
    updatePowerBrightness();
}

AmpPage::~AmpPage() = default;

void AmpPage::startAutoGain()
{
    processor.startCalibration();
}

juce::String AmpPage::meterReading (float level)
{
    const float db = decibels (level);
    // Because silence comes back from decibels as -100, it reads "-INF"; a level of 0.5 reads
    // "-6.0".
    return db <= -60.0f ? juce::String ("-INF") : juce::String (db, 1);
}

juce::String AmpPage::inputGainReading (float db)
{
    // Only positive values get a sign added: 3.5 gives "+3.5 dB", while negative values keep their
    // own minus.
    return (db > 0.0f ? "+" : "") + juce::String (db, 1) + " dB";
}

juce::String AmpPage::limiterReading (bool limiterOn, float reductionDb)
{
    if (! limiterOn)
        return "OFF";
    // Reductions of 0.1 dB or less read "0 dBFS", so a reduction of 0.05 reads "0 dBFS" and 2.3
    // reads "-2.3 dB".
    return reductionDb > 0.1f ? "-" + juce::String (reductionDb, 1) + " dB" : juce::String ("0 dBFS");
}

//==============================================================================
void AmpPage::refresh()
{
    updateAutoProgress();

    // Meters and the attack flash follow the signal only when the page is not bypassed, the tuner
    // is off and the power switch is on; otherwise they ease toward zero.
    const bool active = ! isBypassed() && ! processor.tunerActive.load() && powerSwitch.on;
    easeMeters (active);

    const float powerTarget = powerSwitch.on ? 1.0f : 0.0f;
    // The lamp rises at 12 % of the gap per tick and falls at 20 %; the snap below lets it reach
    // exactly 0 or 1, because easing alone never would.
    powerLamp = ease (powerLamp, powerTarget, 0.12f, 0.2f);
    if (std::abs (powerTarget - powerLamp) < 0.002f)
        powerLamp = powerTarget;

    easeFlash (active);
    // A low-pass of random values, keeping 70 % of the previous one each tick, so the valve
    // flicker drifts rather than jumps.
    noise = noise * 0.7f + random.nextFloat() * 0.3f;
    easePeaks();

    powerSwitch.stepLamp();
    octaveButton.stepLamp();
    updatePowerBrightness();

    // A full repaint covers every area, so painted is set to the current Look and the per-area
    // comparison is skipped for this tick.
    if (processor.accentColour != paintedAccent)
    {
        // Everything the page draws follows the accent; the editor eases it after the channel.
        paintedAccent = processor.accentColour;
        painted = currentLook();
        repaint();
        return;
    }
    repaintWhatMoved (currentLook());
}

void AmpPage::updateAutoProgress()
{
    // Progress shows only while the calibration state is 1; in any other state the bar is cleared
    // to zero.
    const float progress = processor.getCalibrationState() == 1
                               ? juce::jlimit (0.0f, 1.0f, processor.getCalibrationProgress())
                               : 0.0f;
    // The second test catches a switch between zero and non-zero that is smaller than the
    // tolerance, for example 0.0005 back to 0, so the bar still clears.
    if (std::abs (progress - autoButton.progress) > 0.001f || ((progress == 0.0f) != (autoButton.progress == 0.0f)))
    {
        autoButton.progress = progress;
        autoButton.repaintWithGlow();
    }
}

void AmpPage::easeMeters (bool active)
{
    // inMeter's target maps -44 dB to 0 and -8 dB to 1, so -26 dB gives (-26 + 44) / 36 = 0.5.
    // outMeter's target maps -48 dB to 0 and -12 dB to 1.
    const float inTarget = active ? juce::jlimit (0.0f, 1.0f, (decibels (processor.ampOutputLevel.load()) + 44.0f) / 36.0f) : 0.0f;
    const float outTarget = active ? juce::jlimit (0.0f, 1.0f, (decibels (processor.lowBandLevel.load()) + 48.0f) / 36.0f) : 0.0f;
    // Fast attack and slower release: half the gap is closed on the way up, 10 % or 14 % on the
    // way down.
    inMeter = ease (inMeter, inTarget, 0.5f, 0.1f);
    outMeter = ease (outMeter, outTarget, 0.5f, 0.14f);
}

void AmpPage::easeFlash (bool active)
{
    const auto count = (juce::uint32) processor.attackCount.load();
    // On the first call the current count is adopted, so attacks counted before the page existed
    // do not trigger a flash.
    if (! attackCountSeen)
    {
        lastAttackCount = count;
        attackCountSeen = true;
    }

    flash *= 0.84f;
    if (count != lastAttackCount && active)
        flash = std::max (inMeter * 0.4f + 0.6f, flash);
    // The count is recorded even when inactive, so attacks during bypass, tuner or power-off are
    // never flashed afterwards.
    lastAttackCount = count;
    if (flash < 0.003f)
        flash = 0.0f;
}

void AmpPage::easePeaks()
{
    inPeak = holdPeak (inPeak, processor.inputLevel.load());
    // While bypassed the output peak decays to zero, but the input peak still follows the input.
    outPeak = holdPeak (outPeak, isBypassed() ? 0.0f : processor.outputLevel.load());
}

void AmpPage::updatePowerBrightness()
{
    const bool on = powerSwitch.on;
    // Each control is repainted only when its brightness actually changes, so a steady power state
    // costs no repaint here.
    const float channelBrightness = on ? 1.0f : 0.25f;
    if (std::abs (channelSwitch.brightness - channelBrightness) > 0.003f)
    {
        channelSwitch.brightness = channelBrightness;
        channelSwitch.repaint();
    }

    const float keyBrightness = on ? 1.0f : 0.3f;
    if (octaveButton.brightness != keyBrightness)
    {
        octaveButton.brightness = keyBrightness;
        octaveButton.repaint();
    }
}

AmpPage::Look AmpPage::currentLook() const
{
    const bool on = powerSwitch.on;
    const bool bypassed = isBypassed();
    // The master factor: 0 with power off, 0.3 when bypassed, 1 when running.
    const float k = on ? (bypassed ? 0.3f : 1.0f) : 0.0f;

    Look look;
    // The 0.04 floor keeps the head faintly lit even with power off; at full meter and flash the
    // sum is 1.24, which the min caps at 1.
    look.headGlow = std::min (1.0f, (inMeter * 0.45f + 0.5f + flash * 0.25f) * k * powerLamp + 0.04f);
    look.valves = juce::jlimit (0.0f, 1.0f, (noise * 0.15f + 0.85f) * inMeter + flash * 0.35f) * k;
    look.strip = (inMeter * 0.45f + 0.1f + flash * 0.6f) * k * 0.35f;
    look.jewel = (flash * 0.6f + 0.2f) * k;
    look.upperLamp = on ? juce::jlimit (0.0f, 1.0f, (inMeter * 0.3f + 0.55f + flash * 0.45f) * (bypassed ? 0.35f : 1.0f)) : 0.0f;
    look.lowerLamp = on ? juce::jlimit (0.0f, 1.0f, (outMeter * 0.35f + 0.4f + flash * 0.45f) * (bypassed ? 0.3f : 1.0f)) : 0.0f;
    // Fills are counted in segments: a fill of 0.75 gives 18 lit segments.
    look.inFill = meterFill (inPeak) * (float) meterSegments;
    look.outFill = meterFill (outPeak) * (float) meterSegments;
    look.inReading = meterReading (inPeak);
    look.outReading = meterReading (outPeak);
    look.gainReading = inputGainReading (processor.apvts.getRawParameterValue ("inGain")->load());
    const float reduction = processor.limiterReductionDb.load();
    look.limiterText = limiterReading (limiterButton.on, reduction);
    look.limiterHot = reduction > 0.1f;
    return look;
}

void AmpPage::repaintAround (juce::Rectangle<int> area)
{
    // The small buttons' glows spill over their neighbours, and a child is painted only where
    // the repainted region meets its bounds: take the button in wherever its glow reaches.
    for (const auto* button : { &autoButton, &inputLockButton, &limiterButton, &limiterLockButton })
        if (button->glowArea().intersects (area))
            area = area.getUnion (button->getBounds());
    repaintWithOverhangs (area);
}

void AmpPage::repaintWhatMoved (const Look& look)
{
    // Only what was repainted counts as painted: a value creeping by less than the limit per
    // tick is repainted once it has crept that far.
    if (differs (look.headGlow, painted.headGlow) || differs (look.valves, painted.valves) || differs (look.strip, painted.strip)
        || differs (look.jewel, painted.jewel))
    {
        // The four head values share one repaint area, so a change in any of them repaints all
        // four and records all four as painted.
        repaintAround (areas.head);
        painted.headGlow = look.headGlow;
        painted.valves = look.valves;
        painted.strip = look.strip;
        painted.jewel = look.jewel;
    }
    if (differs (look.upperLamp, painted.upperLamp))
    {
        repaintAround (areas.upperLamp);
        painted.upperLamp = look.upperLamp;
    }
    if (differs (look.lowerLamp, painted.lowerLamp))
    {
        repaintAround (areas.lowerLamp);
        painted.lowerLamp = look.lowerLamp;
    }
    // Readings are compared as text, so a change of one tenth of a dB in the shown reading
    // repaints the meter even when its fill barely moved.
    if (differs (look.inFill, painted.inFill) || look.inReading != painted.inReading)
    {
        repaintAround (areas.inMeter);
        painted.inFill = look.inFill;
        painted.inReading = look.inReading;
    }
    if (differs (look.outFill, painted.outFill) || look.outReading != painted.outReading)
    {
        repaintAround (areas.outMeter);
        painted.outFill = look.outFill;
        painted.outReading = look.outReading;
    }
    if (look.gainReading != painted.gainReading)
    {
        repaintAround (areas.gainReading);
        painted.gainReading = look.gainReading;
    }
    if (look.limiterText != painted.limiterText || look.limiterHot != painted.limiterHot)
    {
        repaintAround (areas.limiterReading);
        painted.limiterText = look.limiterText;
        painted.limiterHot = look.limiterHot;
    }
}

//==============================================================================
float AmpPage::pageUnit() const
{
    // Page units divide the width into 1504 parts: on a page 752 pixels wide, one unit is half a
    // pixel.
    return (float) getWidth() / L::pageUnits;
}

juce::Rectangle<float> AmpPage::pageUnitRect (float cx, float cy, float w, float h) const
{
    const float u = pageUnit();
    return juce::Rectangle<float> (w * u, h * u).withCentre ({ cx * u, cy * u });
}

float AmpPage::lampLine() const
{
    // Seven design units scaled from the 3872-unit frame to the component width: a width of 1936
    // gives 3.5 pixels.
    return 7.0f * (float) getWidth() / L::frame.width;
}

juce::Path AmpPage::trianglePath (const float* p) const
{
    juce::Path triangle;
    triangle.addTriangle (toComponent (p[0], p[1]), toComponent (p[2], p[3]), toComponent (p[4], p[5]));
    return triangle;
}

juce::Rectangle<float> AmpPage::triangleArea (const float* p) const
{
    return trianglePath (p).getBounds().expanded (5.0f * lampLine()); // the widest stroke is 10 lines, with round joins
}

void AmpPage::layoutPage()
{
    // Children are placed in page coordinates and rounded to whole pixels; inside turns a page
    // rectangle into one relative to the child.
    const auto place = [] (juce::Component& child, juce::Rectangle<float> bounds)
    { child.setBounds (bounds.toNearestInt()); };
    const auto inside = [] (const juce::Component& child, juce::Rectangle<float> r)
    { return r - child.getPosition().toFloat(); };

    for (size_t i = 0; i < dials.size(); ++i)
        placeSquare (dials[i], L::dialX[i], L::dialY, L::dialSize);

    const auto* cs = L::channelSwitch;
    place (channelSwitch, designRect (cs[0], cs[1], cs[2], cs[3]));
    for (size_t i = 0; i < 3; ++i)
    {
        const auto row = designRect (L::channelRowX1, L::channelRowY[i], L::channelRowX2, L::channelRowY[i] + L::channelRowHeight);
        // The channel switch is given each row's hit area and lamp centre in its own coordinates,
        // so it can draw and hit-test them without knowing where it sits on the page.
        channelSwitch.positions[i] = inside (channelSwitch, row);
        channelSwitch.ledCentres[i] = toComponent (L::channelLampX, L::channelLampY[i]) - channelSwitch.getPosition().toFloat();
    }
    channelSwitch.ledRadius = L::channelLampRadius * (float) getWidth() / L::frame.width;

    place (powerSwitch, designRectCentred (L::powerX, L::powerY, L::powerWidth, L::powerHeight));
    powerSwitch.area = inside (powerSwitch, designRectCentred (L::powerX, L::powerY, L::powerKeyWidth, L::powerKeyHeight));
    place (octaveButton, designRectCentred (L::octaveX, L::octaveY, L::octaveSize, L::octaveSize));
    octaveButton.area = inside (octaveButton, designRectCentred (L::octaveX, L::octaveKeyY, L::octaveKeySize, L::octaveKeySize));

    place (autoButton, pageUnitRect (L::inX, L::wideButtonY, L::wideButtonWidth, L::wideButtonHeight));
    place (inputLockButton, pageUnitRect (L::inX, L::lockY, L::lockWidth, L::lockHeight));
    place (limiterButton, pageUnitRect (L::outX, L::wideButtonY, L::wideButtonWidth, L::wideButtonHeight));
    place (limiterLockButton, pageUnitRect (L::outX, L::lockY, L::lockWidth, L::lockHeight));

    // Repaint areas, a little larger than what is drawn for the anti-aliased edges.
    const auto area = [] (juce::Rectangle<float> r) { return r.expanded (2.0f).getSmallestIntegerContainer(); };
    // Maps mask pixels onto component pixels; the max keeps the division defined when the mask has
    // no width.
    const float k = (float) getWidth() / (float) std::max (1, glowMask.getWidth());
    // The head area joins everything drawn for the head group: the lit part of the glow mask, the
    // strip, the jewel and, below, every valve at the same 3.4 by 3.0 size its outer glow is drawn
    // with.
    auto head = (glowMaskBounds.toFloat() * k)
                    .getUnion (designRectCentred (0.5f * (L::glowStripX1 + L::glowStripX2), L::glowStripY,
                                                  1.1f * (L::glowStripX2 - L::glowStripX1), 2.0f * L::glowStripRadiusY))
                    .getUnion (designRectCentred (L::jewelX, L::jewelY, 2.0f * L::jewelRadius, 2.0f * L::jewelRadius));
    for (const auto& v : L::valves)
        head = head.getUnion (designRectCentred (v.x, v.y, 3.4f * v.halfWidth, 3.0f * v.height));
    areas.head = area (head);
    areas.upperLamp = area (triangleArea (L::upperTriangle));
    areas.lowerLamp = area (triangleArea (L::lowerTriangle));

    const float u = pageUnit();
    const auto meter = [&] (float x)
    {
        // Covers the segment column, the label and the reading from meterTop down to
        // meterReadingBottom, plus 2 pixels above and below; it is as wide as the text, which is
        // wider than the segments and their halo.
        return area (juce::Rectangle<float> ((x - 0.5f * L::meterTextWidth) * u, L::meterTop * u - 2.0f,
                                             L::meterTextWidth * u, (L::meterReadingBottom - L::meterTop) * u + 4.0f));
    };
    areas.inMeter = meter (L::inX);
    areas.outMeter = meter (L::outX);
    areas.gainReading = area (pageUnitRect (L::inX, L::readingY, L::readingWidth, L::readingHeight));
    areas.limiterReading = area (pageUnitRect (L::outX, L::readingY, L::readingWidth, L::readingHeight));

    // Clearing the images and setting glowScale to 0 makes the next paint rebuild them at the new
    // size.
    glowScaled = {};
    glowHalo = {};
    headGlow = {};
    glowScale = 0.0f;
}

//==============================================================================
void AmpPage::updateGlowImages (float scale)
{
    // Rebuilt only when the device scale changes or layoutPage has cleared the images.
    if (glowScaled.isValid() && glowScale == scale)
        return;

    // The lit part of the mask, rescaled once to the device pixels it covers.
    const float k = scale * (float) getWidth() / (float) std::max (1, glowMask.getWidth());
    glowDevice = (glowMaskBounds.toFloat() * k).getSmallestIntegerContainer();
    // Only the lit crop of the mask is rescaled, so the work and memory follow the glow's
    // footprint rather than the whole picture.
    glowScaled = Theme::rescaleImage (glowMask.getClippedImage (glowMaskBounds), glowDevice.getWidth(), glowDevice.getHeight());
    glowHalo = Theme::makeGlow (glowScaled);
    glowScale = scale;
    // An empty headGlow no longer matches glowScaled's bounds, which forces drawHeadGlow to render
    // again.
    headGlow = {};
}

void AmpPage::drawHeadGlow (juce::Graphics& g, float scale, juce::Colour colour, float level)
{
    // Renders again after a rebuild of the scaled images, or when the level or colour differs from
    // the last render.
    if (headGlow.getBounds() != glowScaled.getBounds() || level != headGlowLevel || colour != headGlowColour)
    {
        headGlowLit = Theme::renderGlowImage (headGlow, glowScaled, glowHalo, colour, level);
        headGlowLevel = level;
        headGlowColour = colour;
    }
    if (! headGlowLit)
        return;

    juce::Graphics::ScopedSaveState state (g);
    // Undoing the device scale lets the pre-rendered picture be drawn at device-pixel coordinates,
    // one image pixel to one screen pixel.
    g.addTransform (juce::AffineTransform::scale (1.0f / scale));
    g.drawImageAt (headGlow, glowDevice.getX(), glowDevice.getY());
}

void AmpPage::paintPage (juce::Graphics& g)
{
    // Nothing is drawn at zero width or without a valid mask, so the glow maths never runs on
    // empty sizes.
    if (getWidth() <= 0 || ! glowMask.isValid())
        return;

    const auto look = currentLook();
    // Scales below 1 are raised to 1, so the glow images are never rendered smaller than component
    // pixels.
    const float scale = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    updateGlowImages (scale);

    drawHeadGlow (g, scale, Theme::accent.interpolatedWith (Theme::accentLight, 0.25f), look.headGlow);

    for (size_t i = 0; i < std::size (L::valves); ++i)
    {
        const auto& v = L::valves[i];
        const float s = (float) getWidth() / L::frame.width;
        // Each valve gets a wide, dim outer glow and, below it by 0.55 of the valve's height, a
        // small, brighter core.
        valveGlows[i].drawElliptical (g, toComponent (v.x, v.y), v.halfWidth * 1.7f * s, v.height * 1.5f * s, Theme::accent,
                                      look.valves * 0.38f);
        valveCores[i].drawElliptical (g, toComponent (v.x, v.y + 0.55f * v.height), v.halfWidth * 0.55f * s,
                                      v.halfWidth * 0.4f * s, Theme::accentLight, look.valves * 0.7f);
    }

    const auto strip = designRectCentred (0.5f * (L::glowStripX1 + L::glowStripX2), L::glowStripY,
                                          1.1f * (L::glowStripX2 - L::glowStripX1), 2.0f * L::glowStripRadiusY);
    stripGlow.drawElliptical (g, strip.getCentre(), 0.5f * strip.getWidth(), 0.5f * strip.getHeight(), Theme::accent, look.strip);
    const float jewelRadius = L::jewelRadius * (float) getWidth() / L::frame.width;
    jewelGlow.drawRadial (g, toComponent (L::jewelX, L::jewelY), jewelRadius, Theme::accent, look.jewel);

    drawTriangleLamp (g, L::upperTriangle, look.upperLamp);
    drawTriangleLamp (g, L::lowerTriangle, look.lowerLamp);
}

void AmpPage::drawTriangleLamp (juce::Graphics& g, const float* p, float intensity) const
{
    const auto triangle = trianglePath (p);
    const float t = lampLine();
    const auto stroke = [&] (juce::Colour colour, float width)
    {
        g.setColour (colour);
        g.strokePath (triangle, juce::PathStrokeType (width, juce::PathStrokeType::curved));
    };

    // A dark outline is always drawn, so an unlit lamp still shows its shape.
    stroke (juce::Colour (0xe60b0b0b), 1.15f * t);
    if (intensity > 0.002f)
    {
        // Six halo strokes go from 10 lamp lines wide down to 2.5, each a little more opaque, so
        // the narrower and brighter ones layer over the wider ones.
        for (int n = 6; n >= 1; --n)
            stroke (Theme::accent.withMultipliedAlpha (intensity * 0.055f * (1.0f + 0.15f * (float) (6 - n))),
                    (1.0f + 1.5f * (float) n) * t);
        stroke (Theme::accent.withMultipliedAlpha (0.95f * intensity), 0.85f * t);
        stroke (Theme::accentLight.interpolatedWith (juce::Colours::white, 0.6f).withMultipliedAlpha (0.95f * intensity), 0.28f * t);
    }
    else
    {
        // Unlit: a thin stroke of darkened accent at about half alpha.
        stroke (Theme::accent.withMultipliedBrightness (0.35f).withAlpha ((juce::uint8) 128), 0.7f * t);
    }
}

//==============================================================================
void AmpPage::paintOverChildren (juce::Graphics& g)
{
    // Drawn over the children so the meters, readings and badges stay visible above any child they
    // overlap.
    drawInputMeter (g, L::inX, inPeak, "IN");
    drawInputMeter (g, L::outX, outPeak, "OUT");
    drawReadings (g, currentLook());

    const float badgeHeight = L::badgeHeight * (float) getWidth() / L::frame.width;
    // A badge is drawn only while its dial is hovered or pressed, matching the area that
    // repaintDial invalidates.
    for (size_t i = 0; i < dials.size(); ++i)
        if (dials[i].hovered || dials[i].pressed)
            drawValueReadout (g, dials[i], toComponent (L::dialX[i], L::badgeY), badgeHeight);
}

void AmpPage::drawReadings (juce::Graphics& g, const Look& look) const
{
    g.setFont (Theme::monoFont (9.5f * pageUnit(), 0.12f));
    g.setColour (Theme::textDim);
    g.drawText (look.gainReading, pageUnitRect (L::inX, L::readingY, L::readingWidth, L::readingHeight),
                juce::Justification::centred, false);
    g.setColour (look.limiterHot ? Theme::accentLight : Theme::textDim);
    g.drawText (look.limiterText, pageUnitRect (L::outX, L::readingY, L::readingWidth, L::readingHeight),
                juce::Justification::centred, false);
}

void AmpPage::drawInputMeter (juce::Graphics& g, float centreX, float level, const juce::String& label) const
{
    const float u = pageUnit();
    const float fill = meterFill (level);
    // (470 - 150) / 24 gives about 13.3 page units per segment, counted upward from meterBottom.
    const float pitch = (L::meterBottom - L::meterTop) / (float) meterSegments;
    const float left = (centreX - 3.5f) * u, width = 7.0f * u;

    for (int i = 0; i < meterSegments; ++i)
    {
        // Segment 0 is the lowest; trimming 1 pixel from the top and bottom leaves a 2-pixel gap
        // between segments.
        const juce::Rectangle<float> segment (left, (L::meterBottom - (float) (i + 1) * pitch) * u + 1.0f, width, pitch * u - 2.0f);
        const float topDb = 2.0f * (float) (i + 1) - 48.0f;
        // Segment i reaches up to 2(i + 1) - 48 dB, so segments 22 and 23 (-2 and 0 dB) are red,
        // 18 to 21 use accentLight, and the rest use accent.
        const auto colour = topDb > -3.0f ? juce::Colour (0xffff2a1a) : topDb > -12.0f ? Theme::accentLight : Theme::accent;

        g.setColour (juce::Colour (0xe6141414));
        g.fillRect (segment);
        // Each segment lights in proportion to the fill: 18.24 segments lights 0 to 17 fully and
        // segment 18 at 24 %.
        const float lit = juce::jlimit (0.0f, 1.0f, fill * (float) meterSegments - (float) i);
        if (lit > 0.0f)
        {
            // A quarter-strength halo, 2.5 page units wider on each side, sits under the lit
            // segment.
            g.setColour (colour.withMultipliedAlpha (lit * 0.25f));
            g.fillRect (segment.expanded (2.5f * u, 1.0f));
            g.setColour (colour.withMultipliedAlpha (lit));
            g.fillRect (segment);
        }
    }

    g.setFont (Theme::monoFont (11.0f * u));
    g.setColour (Theme::textDim);
    const float textLeft = (centreX - 0.5f * L::meterTextWidth) * u, textWidth = L::meterTextWidth * u;
    g.drawText (label, juce::Rectangle<float> (textLeft, L::meterLabelTop * u, textWidth, (L::meterReadingTop - L::meterLabelTop) * u),
                juce::Justification::centred, false);
    g.drawText (meterReading (level),
                juce::Rectangle<float> (textLeft, L::meterReadingTop * u, textWidth, (L::meterReadingBottom - L::meterReadingTop) * u),
                juce::Justification::centred, false);
}
} // namespace qtx::ui
