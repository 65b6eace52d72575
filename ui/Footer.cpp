/*
 * Builds and drives the footer strip. The constructor binds the three dials and section switches
 * to processor parameters, binds the tuner switch to the processor's tunerActive flag, and hands
 * DONATE clicks to onDonate. The owner calls tick on its timer; tick eases the gate lamp and
 * gain-reduction meter toward the processor's values and feeds the tuner read-out. paint draws the
 * rarely changing background through the GlowImageCache, and paintOverChildren draws the live
 * read-outs, meter and lamp on top. Everything is laid out in a 1600 x 112 design space and scaled
 * by the height over 112.
 */
#include "ui/Footer.h"

#include "ui/ShownAddress.h"
#include "ui/Theme.h"
#include "ui/widgets/ControlSupport.h"

namespace qtx::ui
{
namespace
{
    // Gain reduction at which the meter bar is full: 9 dB fills half of it.
    constexpr float fullScaleReductionDb = 18.0f; // the meter's full width

    // Turns a design-unit rectangle into a component rectangle at scale s.
    juce::Rectangle<float> scaled (float s, float x, float y, float w, float h) { return { x * s, y * s, w * s, h * s }; }

    /** The DONATE look: a dark plate with a lit bar and the word. */
    void paintDonate (juce::Graphics& g, juce::Rectangle<float> r, bool hovered)
    {
        const auto pad = 0.1f * r.getHeight();
        // The padding is a tenth of the height, capped at half of each side so the plate never
        // turns inside out.
        const auto b = r.reduced (std::min (pad, r.getWidth() / 2.0f), std::min (pad, r.getHeight() / 2.0f));
        const float h = b.getHeight();

        g.setColour (juce::Colour (0xff0b0b0a).withAlpha ((juce::uint8) 0xd9));
        g.fillRect (b);
        g.setColour (juce::Colour (0xff050505));
        g.drawRect (b, 1.5f);
        g.setColour (juce::Colour (0xff6a6a62).withAlpha ((juce::uint8) (hovered ? 230 : 128)));
        g.drawRect (b.reduced (2.0f), 1.0f);

        // The bar and the text are placed in units of the plate's height: the bar is centred at
        // 0.42 h from the left, and the text starts at 0.7 h.
        const juce::Point<float> barCentre (b.getX() + 0.42f * h, b.getCentreY());
        const auto bar = juce::Rectangle<float> (0.18f * h, 0.42f * h).withCentre (barCentre);
        if (hovered)
        {
            drawRadialGlow (g, barCentre, 0.9f * h, Theme::accent, 0.6f);
            g.setColour (Theme::accent);
        }
        else
        {
            g.setColour (Theme::accent.withAlpha ((juce::uint8) 0xbf));
        }
        g.fillRect (bar);

        const float textX = b.getX() + 0.7f * h;
        g.setColour (hovered ? Theme::accentLight : Theme::steel);
        g.setFont (Theme::monoFont (0.4f * h, 0.22f));
        g.drawText ("DONATE", juce::Rectangle<float> (textX, b.getY(), b.getRight() - textX, h),
                    juce::Justification::centred, false);
    }
} // namespace

Footer::Footer (QuentarixProcessor& p, const juce::String& donationAddress) : processor (p)
{
    // Each dial is bound to its parameter through setupDial, which keeps the attachment in the
    // member named with it.
    detail::setupDial (gateDial, processor.apvts, "gateThresh", "GATE", gateAttachment, *this);
    detail::setupDial (compDial, processor.apvts, "comp", "COMPRESSOR", compAttachment, *this);
    detail::setupDial (doublerDial, processor.apvts, "doubler", "DOUBLER", doublerAttachment, *this);

    // Every switch ID passed here must name a parameter of apvts, because its getParameter result
    // is dereferenced.
    bindSection (compToggle, compDial, "compOn", "Compressor on/off");
    bindSection (gateToggle, gateDial, "gateOn", "Gate on/off");
    bindSection (doublerToggle, doublerDial, "doublerOn", "Doubler on/off");

    tunerToggle.setTitle ("Tuner on/off");
    // The tuner switch has no parameter: it starts from the atomic flag, and tick keeps it in step
    // afterwards.
    tunerToggle.on = processor.tunerActive.load();
    tunerToggle.repaint();
    tunerToggle.onChange = [this] (bool on) { setTunerActive (on); };
    // Clicking the read-out flips the tuner switch as if the switch itself had been clicked.
    tunerDisplay.onClick = [this] { tunerToggle.setState (! tunerToggle.on, true); };

    // The title gives screen readers the address in its shortened form; the click itself only
    // calls onDonate.
    donateButton.setTitle ("Donate (" + shownAddress (donationAddress) + ")");
    donateButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    donateButton.onClick = [this]
    {
        // With no handler set, a click does nothing.
        if (onDonate)
            onDonate();
    };
    donateButton.onPaint = paintDonate;

    for (auto* child : std::initializer_list<juce::Component*> { &gateToggle, &compToggle, &doublerToggle, &tunerToggle,
                                                                  &tunerDisplay, &donateButton })
        addAndMakeVisible (child);

    // The cached background covers the whole bounds, so nothing behind the footer needs painting.
    setOpaque (true);
    repaint();
}

// Attaches a section switch to its on/off parameter. A change sets the dial's glow to full or to
// 0.35 and drops the cached background, because that background holds the caption drawn for the
// switch's state.
void Footer::bindSection (ModuleToggle& toggle, DialKnob& dial, const char* switchID, const juce::String& title)
{
    toggle.setTitle (title);
    toggle.attach (*processor.apvts.getParameter (switchID));
    toggle.onChange = [this, &dial] (bool on)
    {
        dial.setGlowLevel (on ? 1.0f : 0.35f);
        background.forget(); // its caption dims or lights
        repaint();
    };
    // Runs once with the current state, so the dial glow and caption match the parameter before
    // any change arrives.
    toggle.onChange (toggle.on);
}

void Footer::setTunerActive (bool on)
{
    // The analyzer keeps taking signal while the tuner is off; a fresh start must not show it.
    if (on && ! processor.tunerActive.load())
        processor.tuner.clear();

    processor.tunerActive.store (on);
    repaint();
}

void Footer::tick()
{
    // The old values are kept so that a repaint is asked for only when the change would show.
    const float oldLamp = gateLamp;
    const float oldReduction = gainReductionShown;

    // The lamp moves half the remaining way each tick: from closed it reads 0.5, 0.75, 0.875 after
    // one, two and three ticks.
    gateLamp += ((processor.gateOpen.load() ? 1.0f : 0.0f) - gateLamp) * 0.5f;
    const float target = processor.compressor.gainReductionDb.load();
    // The meter rises faster than it falls. Toward 10 dB from 0 it reads 6, then 8.4; back toward
    // 0 from 10 it reads 7.5, then 5.625.
    gainReductionShown += (target - gainReductionShown) * (target > gainReductionShown ? 0.6f : 0.25f);

    if (std::abs (gateLamp - oldLamp) > 0.01f || std::abs (gainReductionShown - oldReduction) > 0.05f)
        repaint (0, 0, juce::roundToInt ((float) getWidth() * 540.0f / 1600.0f), getHeight());

    // A reading left inactive shows no pitch; the tuner analyser is only updated while the tuner
    // is on.
    TunerDisplay::Reading reading;
    reading.active = processor.tunerActive.load();

    if (reading.active)
    {
        const auto measured = processor.tuner.update();
        reading.hasPitch = measured.valid;
        reading.note = measured.name;
        reading.cents = measured.cents;
        reading.hz = measured.frequency;
    }

    // This follows tunerActive when it was changed somewhere other than this switch. It passes
    // false here, unlike the read-out's click, which passes true.
    if (tunerToggle.on != reading.active)
        tunerToggle.setState (reading.active, false);

    tunerDisplay.setReading (reading);
}

void Footer::resized()
{
    // Layout coordinates are design units; place rounds each scaled value on its own.
    const float s = scale();
    const auto place = [s] (juce::Component& c, float x, float y, float w, float h)
    {
        c.setBounds (juce::roundToInt (x * s), juce::roundToInt (y * s), juce::roundToInt (w * s), juce::roundToInt (h * s));
    };

    place (donateButton, 12, 68, 100, 34);
    place (gateToggle, 236, 14, 30, 30);
    place (gateDial, 150, 40, 62, 62);
    place (compToggle, 476, 14, 30, 30);
    place (compDial, 380, 40, 62, 62);
    place (tunerToggle, 566, 14, 30, 30);
    place (tunerDisplay, 560, 10, 480, 96);
    place (doublerToggle, 1462, 14, 30, 30);
    place (doublerDial, 1390, 40, 62, 62);

    // The switch lies inside the read-out's area.
    tunerToggle.toFront (false);
}

void Footer::paint (juce::Graphics& g)
{
    // The accent is copied into Theme before drawing, because both the cache's key and the drawing
    // read Theme::accent; a changed accent therefore rebuilds the picture.
    Theme::accent = processor.accentColour;
    Theme::accentLight = processor.accentLightColour;
    // The lambda runs only when the cache has to be rebuilt.
    background.draw (g, getLocalBounds().toFloat(), Theme::accent, 1.0f, [this] (juce::Graphics& ig) { paintBackground (ig); });
}

void Footer::paintBackground (juce::Graphics& g)
{
    Theme::paintPanel (g, *this);

    const float s = scale();
    // A caption is lit and glows only while its switch is on, which is why bindSection drops the
    // cache on every switch change.
    const auto caption = [&] (const char* text, float x, float w, const ModuleToggle& toggle)
    {
        Theme::glowText (g, text, scaled (s, x, 13, w, 32), Theme::monoFont (16 * s, 0.3f),
                         juce::Justification::centredRight, toggle.on ? Theme::steel : Theme::textDim, Theme::accent,
                         toggle.on ? 0.25f : 0.0f, 4 * s);
    };
    caption ("GATE", 120, 108, gateToggle);
    caption ("COMP", 350, 118, compToggle);
    caption ("DOUBLER", 1260, 194, doublerToggle);

    // The divider stays two and one device pixels wide at every size.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
    g.fillRect (340 * s, 30 * s, 2.0f, 56 * s);
    g.setColour (Theme::steel.withAlpha ((juce::uint8) 0x1f));
    g.fillRect (342 * s, 30 * s, 1.0f, 56 * s);

    // The fixed texts are part of the cached picture, so they cost nothing on the lamp and meter
    // repaints.
    g.setFont (Theme::monoFont (11 * s, 0.12f));
    g.setColour (Theme::steel.withAlpha ((juce::uint8) 128));
    g.drawText ("ORDAX-9  //  SIGNAL CHAIN ONLINE", scaled (s, 1080, 22, 260, 16), juce::Justification::centredLeft, false);
    g.drawText ("LAT 34.0522 N  LON 118.2437 W", scaled (s, 1080, 40, 260, 16), juce::Justification::centredLeft, false);
}

void Footer::paintOverChildren (juce::Graphics& g)
{
    // These parts change on every tick and are drawn after the children, outside the cache.
    const float s = scale();

    paintReadout (g, gateDial, gateToggle, scaled (s, 222, 52, 120, 20), juce::Justification::centredLeft);
    paintReadout (g, compDial, compToggle, scaled (s, 452, 52, 80, 20), juce::Justification::centredLeft);
    paintGainReduction (g);
    paintReadout (g, doublerDial, doublerToggle, scaled (s, 1262, 52, 116, 20), juce::Justification::centredRight);
    paintGateLamp (g);
}

void Footer::paintReadout (juce::Graphics& g, DialKnob& dial, const ModuleToggle& toggle,
                           juce::Rectangle<float> area, juce::Justification justification)
{
    g.setFont (Theme::monoFont (14 * scale(), 0.04f));
    // Hovering or pressing the dial highlights its value; otherwise the value is bright while its
    // section is on and dim while it is off.
    g.setColour (dial.hovered || dial.pressed ? Theme::accentLight : toggle.on ? Theme::text : Theme::textDim);
    g.drawText (dial.getTextFromValue (dial.getValue()), area, justification, false);
}

void Footer::paintGainReduction (juce::Graphics& g) const
{
    const float s = scale();
    const auto track = scaled (s, 452, 79, 64, 6);
    g.setColour (Theme::line.withAlpha ((juce::uint8) 230));
    g.fillRect (track);

    // For example, 4.5 dB gives 0.25, a bar 16 of the track's 64 design units wide; a negative or
    // overlarge reading is clamped.
    const float fraction = juce::jlimit (0.0f, 1.0f, gainReductionShown / fullScaleReductionDb);
    // The track and the GR label are always drawn; the bar is drawn only while the compressor is
    // on and reducing.
    if (compToggle.on && fraction > 0.0f)
    {
        const float w = track.getWidth() * fraction;
        g.setColour (Theme::accent.withAlpha ((juce::uint8) 0x59));
        // A wider, translucent rectangle drawn under the solid bar makes a halo 1.5 s wide around
        // it.
        g.fillRect (track.withWidth (w).expanded (1.5f * s));
        g.setColour (Theme::accentLight);
        g.fillRect (track.withWidth (w));
    }

    g.setColour (Theme::textDim);
    g.setFont (Theme::monoFont (10 * s, 0.1f));
    g.drawText ("GR", scaled (s, 452, 86, 64, 12), juce::Justification::centredLeft, false);
}

void Footer::paintGateLamp (juce::Graphics& g) const
{
    const float s = scale();
    const juce::Point<float> centre (226 * s, 82 * s);
    const auto square = juce::Rectangle<float> (8 * s, 8 * s).withCentre (centre);

    if (gateToggle.on)
    {
        drawRadialGlow (g, centre, 10 * s, Theme::accentLight, gateLamp * 0.5f);
        // The lamp's alpha runs from 0.25 when closed to 1.0 when fully open.
        g.setColour (detail::withAlphaFraction (Theme::accentLight, 0.25f + 0.75f * gateLamp));
    }
    else
    {
        g.setColour (Theme::textDim.withAlpha ((juce::uint8) 0x4c));
    }
    g.fillRect (square);

    g.setColour (Theme::textDim);
    g.setFont (Theme::monoFont (11 * s, 0.1f));
    // OPEN appears only once the lamp passes 0.5, which is the second tick after the gate opens
    // (0.5, then 0.75), and never while the gate section is off.
    g.drawText (gateLamp > 0.5f && gateToggle.on ? "OPEN" : "CLOSED", scaled (s, 236, 75, 80, 14),
                juce::Justification::centredLeft, false);
}
} // namespace qtx::ui
