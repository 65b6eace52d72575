/*
 * Shows the plug-in's manual as an overlay: a dimmed backdrop with a centred, framed panel that
 * holds a scrolling column of titled sections. The sections are a fixed list plus a Support
 * section built from the donation address. resized places the close button and viewport relative
 * to the panel, then layOutText turns each section into a TextLayout and stores it with its top
 * offset in the Content component, which paints only the layouts the clip touches. All sizes scale
 * from design widths, so the frame and the type grow with the panel. A plain Escape, the close
 * button or a click outside the panel calls onClose.
 */
#include "ui/HelpOverlay.h"

#include "ui/ShownAddress.h"
#include "ui/Theme.h"

namespace qtx::ui
{
namespace
{
    // The text scale is u = column width / 900, so a 900-pixel column gets the nominal sizes
    // (title 19, body 17); a 450-pixel column gives u = 0.5 and a 9.5 title.
    constexpr float designTextWidth = 900.0f;  // the column width the manual's type sizes are set for
    // Every offset in resized and paintFrame is in design units of k = panel width / 1024.
    constexpr float designPanelWidth = 1024.0f; // the panel width its frame is set for
    // Subtracted from the viewport width so the text column keeps clear of the 8-pixel vertical
    // scroll bar.
    constexpr int scrollBarRoom = 14;

    // Joins the parts with the separator; sections use "\n\n" for separate paragraphs and "\n" for
    // tighter ones.
    juce::String paragraphs (std::initializer_list<const char*> parts, const char* separator)
    {
        juce::StringArray lines;
        for (auto* part : parts)
            lines.add (part);
        return lines.joinIntoString (separator);
    }

    // The list is built on the first call as a function-local static and returned by reference;
    // buildContent copies it before adding to it.
    const std::vector<HelpOverlay::Section>& fixedSections()
    {
        static const std::vector<HelpOverlay::Section> sections {
            { "QUENTARIX-7730H by VARLOK",
              paragraphs ({ "A modern high-gain rig from a rain-soaked 7730: two pre-FX pedals, a three-channel high-gain "
                            "head, two cabinets, a graphic EQ and the K-7730 quentarix sound unit, with gate, compressor, "
                            "tuner and doubler always at hand at the bottom.",
                            "Signal flow: input - GATE - COMP - SYNTH - CITY - (OCT -1) - AMP - CAB A + CAB B - DOUBLER - "
                            "EQ - K-7730 - output." },
                          "\n\n") },
            { "Getting around",
              "Use the icons on the left: PRE-FX, AMP, CAB, PRE/POST (the K-7730) and EQ. Turn a dial by dragging up/down; "
              "hold Shift for fine moves; double-click to return it to its default; the mouse wheel works too. Touch a "
              "dial to see its value. Every pedal, module and the amp itself is true bypass while it is switched off." },
            { "Presets",
              "The bar at the top steps through presets with < and >. Click the name for the full list, Save as..., "
              "Delete (your own presets only) and Open presets folder. A * after the name means you changed something "
              "since it was loaded. SAVE stores the current sound as a user preset (.qtxpreset files in "
              "Documents/VARLOK/QUENTARIX-7730H/Presets)." },
            // The tabs are named here exactly as the rail names them.
            { "Header and sections",
              "The power icon at the top right bypasses the whole plug-in (the dry signal passes untouched). The ? opens "
              "this manual. Right-click an icon on the left (PRE-FX, AMP, CAB, PRE/POST, EQ) to bypass that whole "
              "section; right-click again to engage it. A bypassed section shows BYPASS on its icon." },
            { "PRE-FX 1: SYNTH  (guitar synth / arpeggiator)",
              paragraphs ({ "Turns your guitar into a monophonic synth: it tracks the note you play and plays it with its "
                            "own oscillator. Play single notes for the cleanest tracking.",
                            "WAVE picks the oscillator (SAW, SQUARE, PULSE, TRIANGLE, SINE, SUPERSAW). OCTAVE shifts it -2 "
                            "to +2 octaves. ARP starts an arpeggiator on the played note(s) and sets its speed (OFF at "
                            "zero, up to 18 steps per second). The small BPM / SYNC button above it locks the arp to your "
                            "DAW: ARP then picks the note value (1/2, 1/4, 1/8, 1/8T, 1/16, 1/16T, 1/32, 1/32T) and the "
                            "steps sit on the grid. PATTERN picks what it plays: UP OCT, DOWN OCT, 1-5-8, RUN, UP-DOWN, "
                            "MINOR 7, MAJOR 7, SUS 4, POWER, OCTAVES, GALLOP, TRILL, BLADE or RANDOM. BRAAM adds a huge, "
                            "low cinematic brass hit under the synth: detuned saws one and two octaves below your note "
                            "plus a sub, swelling open on every attack and growling, with a long tail. It stays on the "
                            "root, even when the arp runs. DRY/WET sets the balance between guitar and synth.",
                            "HUMAN glides between notes and drifts like an analogue oscillator; QUENTARIX snaps every note "
                            "to the semitone grid with a sharper, resonant filter. Its lights take on the channel colour "
                            "of the amp." },
                          "\n") },
            { "PRE-FX 2: CITY  (resonant filter / machine ambience)",
              paragraphs ({ "CUTOFF and RESONANCE set the filter, SWEEP is the spinner light: the filter sweeps up and "
                            "down on its own, like a police spinner's beam through the rain - slow and deep low on the "
                            "dial, faster up high (OFF at zero). HUM adds electrical / industrial ambience that swells with "
                            "your playing. MEMORY makes the filter react to what was just played: a slow memory raises "
                            "cutoff and resonance and a faint echo of the filter is fed back into it. The white light bar "
                            "next to CITY31 is the MIX (drag it). OUTPUT sets the level.",
                            "Click NIGHT or RAIN: NIGHT is a deep 4-pole ladder with synth-like resonance and mains hum; "
                            "RAIN is a brighter band/high-pass with crackle, hiss and high-frequency electric texture." },
                          "\n") },
            { "AMP: QUENTARIX-7730H head",
              paragraphs ({ "A modern, filthy high-gain head in the 'thall' tradition: a tight, boosted front end (the low "
                            "end never reaches the clipping stages), a wall of compressed gain and the weight put back "
                            "after the distortion. Click CLEAN, CRUNCH or LEAD. GAIN drives the preamp; LOW, LOW MID, HIGH "
                            "MID and HIGH are an active EQ (+-15 dB at the extremes, flat at 12 o'clock); PRESENCE and "
                            "MASTER drive the power amp. The front end is a steep 4th-order low cut in front of the first "
                            "gain stage, so drop tunings down to G stay tight.",
                            "OCT -1 (above the power rocker) adds an octave down, 30 % in the mix, in front of the preamp. "
                            "The rocker switches the amp itself on and off. Each channel has its colour - CLEAN white, "
                            "CRUNCH orange, LEAD neon red - and the whole plug-in follows it; the tubes and the backlight "
                            "react to your playing." },
                          "\n") },
            { "CAB",
              "Two cabinet slots, A and B (B has its own switch). In SIM, choose a speaker, an enclosure and a microphone "
              "from the future, then drag the mic over the speaker in the front view (centre = bright, edge = dark) and "
              "in the side view for distance (close = more bass). In IR, load your own impulse response (WAV/AIFF/FLAC). "
              "Each slot has LEVEL and PAN." },
            { "EQ-7730",
              "A 10-band graphic EQ (31 Hz to 16 kHz, +-12 dB per band) with LOW SHELF and HIGH SHELF dials (+-24 dB), "
              "right after the cabinets. Drag a fader (Shift = fine), double-click it for 0 dB, or use the mouse wheel. "
              "The glowing line is the real response; behind it a live analyser. The round button switches the EQ on and "
              "off." },
            { "PRE/POST: K-7730 quentarix sound unit",
              paragraphs ({ "Twenty modules in four sections. Every module has an ON switch, a MIX dial (small) and its "
                            "own dial (big).",
                            "Modules tagged PRE > AMP (SYNTH, OCTAVE, FM, FORMANT, FILTER) sound best in front of the "
                            "distortion, like pedals, so they run there: after the CITY pedal, into the amp. All others "
                            "run after the cab and EQ. CHAOS and SINGULARITY act on the post modules.",
                            "1. SYNTH / HARMONICS - SYNTH (a synth voice that follows your playing), OCTAVE (-1 / 0 / +1), "
                            "DETUNE (unison micro-pitch), FM (FM harmonics), GHOST (pitch-ghost voices that hang in the "
                            "air), FORMANT (vocal / robotic character).",
                            "2. TIME / MEMORY - GRAIN (granular cloud: more = denser, smaller grains), MEMORY (old material "
                            "- up to 12 s back - comes back), TIME (stereo delay time), FEEDBACK (repeats; past 100 % it "
                            "self-oscillates, its MIX sets the ping-pong), MUTATE (pitch / filter mutation of the repeats).",
                            "3. SPACE / SPECTRAL - FILTER (global low-pass; RESONANCE also sets its peak), RESONANCE (tuned "
                            "resonators), SMEAR (spectral smearing up to a near freeze), SIZE (the Spacetime reverb), "
                            "SHIMMER (octave-up reverb).",
                            "4. CHAOS - DRIFT (slow pitch / timing instability), CHAOS (correlated random modulation of "
                            "every other module; its MIX sets the speed), CITY (rain, metal and drone ambience that follows "
                            "your playing), SINGULARITY (the master insanity macro: pushes every section at once and "
                            "collapses everything near the top; its MIX is the dry/wet of the whole unit).",
                            "The screens show the signal live: waveform, grain cloud, spectrum and the chaos globe; the "
                            "small dashes are activity meters." },
                          "\n") },
            { "Footer: Gate, Comp, Tuner, Doubler",
              "GATE silences noise between notes (the LED shows open / closed). COMP is a one-knob compressor in front of "
              "the amp; the bar shows how much it is working. TUNER: click it to tune - the output is muted while it is "
              "on. DOUBLER turns the mono amp into a wide double-tracked pair." },
        };
        return sections;
    }
} // namespace

// Appending to a copy leaves the static list untouched, so each overlay gets exactly one Support
// section, whose text holds the address as shownAddress renders it.
std::vector<HelpOverlay::Section> HelpOverlay::buildContent (const juce::String& donationAddress)
{
    auto sections = fixedSections();
    sections.push_back ({ "Support", "QUENTARIX-7730H is made by VARLOK. If you enjoy it, the DONATE button at the bottom "
                                     "left opens "
                                         + shownAddress (donationAddress) + ". Thank you!" });
    return sections;
}

// layouts and tops are filled together by layOutText, so index i in one always matches index i in
// the other.
void HelpOverlay::Content::paint (juce::Graphics& g)
{
    // The viewport shows a few sections at a time; the others would only be clipped away glyph by glyph.
    const auto visible = g.getClipBounds().toFloat();
    for (size_t i = 0; i < layouts.size(); ++i)
    {
        // Each section spans the full content width and its layout's own height, starting at the
        // offset recorded during layout.
        const juce::Rectangle<float> area { 0.0f, tops[i], (float) getWidth(), layouts[i].getHeight() };
        if (area.intersects (visible))
            layouts[i].draw (g, area);
    }
}

HelpOverlay::HelpOverlay (const juce::String& donationAddress)
    : content (std::make_unique<Content>()), sections (buildContent (donationAddress))
{
    // Focus lets the Escape key reach keyPressed.
    setWantsKeyboardFocus (true);

    // false keeps ownership with the content unique_ptr, so the viewport never deletes it.
    viewport.setViewedComponent (content.get(), false);
    // Only a vertical bar: the content is laid out to the viewport's width, so it never scrolls
    // sideways.
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (8);
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId,
                                               Theme::accent.withAlpha ((juce::uint8) 128));
    addAndMakeVisible (viewport);

    closeButton.setTitle ("Close manual");
    closeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    closeButton.onClick = [this] { close(); };
    // The cross spans 2 × 0.22 of the button width; for a 40-pixel button d is 8.8, so each stroke
    // covers 17.6 pixels.
    closeButton.onPaint = [] (juce::Graphics& g, juce::Rectangle<float> r, bool hovered)
    {
        const float d = 0.22f * r.getWidth();
        const auto m = r.getCentre();
        g.setColour (hovered ? Theme::accentLight : Theme::textDim);
        g.drawLine (m.x - d, m.y - d, m.x + d, m.y + d, 1.8f);
        g.drawLine (m.x - d, m.y + d, m.x + d, m.y - d, 1.8f);
    };
    addAndMakeVisible (closeButton);
}

// 64 % of the width and 86 % of the height, centred; a 1600 × 1000 overlay gives a 1024 × 860
// panel at (288, 70), so k is 1.
juce::Rectangle<float> HelpOverlay::panel() const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    return juce::Rectangle<float> (0.64f * w, 0.86f * h).withCentre ({ w / 2.0f, h / 2.0f });
}

void HelpOverlay::close()
{
    // With no onClose set, closing does nothing.
    if (onClose)
        onClose();
}

bool HelpOverlay::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Only Escape without Shift, Ctrl or Alt, and only while onClose is set, is consumed; any
    // other key returns false and passes on to other components.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown()
        || ! onClose)
        return false;

    onClose();
    return true;
}

void HelpOverlay::mouseUp (const juce::MouseEvent& e)
{
    // Clicks on the dimmed area outside the panel close the manual; clicks inside it do not.
    if (! panel().contains (e.position))
        close();
}

void HelpOverlay::resized()
{
    const auto p = panel();
    const float k = p.getWidth() / designPanelWidth;
    // Widths and heights are clamped at zero, so a short, wide overlay, where the margins outgrow
    // the panel height, gets an empty viewport rather than a negative size.
    const auto round = [] (float x, float y, float w, float h)
    {
        return juce::Rectangle<int> (juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (std::max (w, 0.0f)),
                                     juce::roundToInt (std::max (h, 0.0f)));
    };

    // A 40-unit square, 14 units in from the panel's top and right edges.
    closeButton.setBounds (round (p.getRight() - 54 * k, p.getY() + 14 * k, 40 * k, 40 * k));
    // The viewport starts 86 units down, below the title (22 to 66) and the rule at 74. It keeps
    // 46-unit side margins and a 30-unit bottom margin.
    viewport.setBounds (round (p.getX() + 46 * k, p.getY() + 86 * k, p.getWidth() - 92 * k, p.getHeight() - 116 * k));
    // Text has to be laid out again after the viewport's width is set, since the column width,
    // type sizes and wrapping all depend on it.
    layOutText();
}

void HelpOverlay::layOutText()
{
    content->layouts.clear();
    content->tops.clear();

    // Can be negative for a viewport narrower than 14 pixels; the layout width and the content
    // bounds clamp it at zero.
    const float cw = (float) (viewport.getWidth() - scrollBarRoom);
    const float u = cw / designTextWidth;
    float y = 0.0f;

    for (const auto& section : sections)
    {
        juce::AttributedString text;
        text.setJustification (juce::Justification::topLeft);
        text.setWordWrap (juce::AttributedString::byWord);
        text.setLineSpacing (5 * u);
        // The title and body share one layout, so the newline after the upper-cased title is what
        // puts the body on its own line.
        text.append (section.title.toUpperCase() + "\n", Theme::font (19 * u, 3, 0.18f), Theme::accent);
        text.append (section.body, Theme::font (17 * u, 2, 0.02f), Theme::text.withAlpha ((juce::uint8) 235));

        juce::TextLayout layout;
        // A height limit of 1.0e7 is far beyond any section, so a layout is never cut short.
        layout.createLayout (text, std::max (cw, 0.0f), 1.0e7f);
        content->tops.push_back (y);
        // Sections are 24 u apart, so after the loop y is the full column height, trailing gap
        // included.
        y += layout.getHeight() + 24 * u;
        content->layouts.push_back (std::move (layout));
    }

    // The position is left as the viewport set it, which keeps the scroll offset; rounding the
    // height up keeps the last line from being clipped.
    content->setBounds (content->getX(), content->getY(), std::max ((int) cw, 0), (int) std::ceil (y));
}

void HelpOverlay::paint (juce::Graphics& g)
{
    // The light accent colours the title but is not among the values handed to frame.draw, so a
    // change in it is caught here and the kept frame is forgotten before drawing.
    if (Theme::accentLight != frameAccentLight)
    {
        frameAccentLight = Theme::accentLight; // the title's colour
        frame.forget();
    }
    // paintFrame draws the whole overlay, backdrop included, into the frame across the full local
    // bounds.
    frame.draw (g, getLocalBounds().toFloat(), Theme::accent, 1.0f, [this] (juce::Graphics& ig) { paintFrame (ig); });
}

void HelpOverlay::paintFrame (juce::Graphics& g)
{
    const auto p = panel();
    const float k = p.getWidth() / designPanelWidth;

    // A mostly opaque dark fill over the whole component dims the plug-in behind the panel before
    // the glow and panel are drawn on it.
    g.fillAll (juce::Colour (0xff030201).withAlpha ((juce::uint8) 0xcc));
    // The glow reaches 0.6 of the panel width from its centre, so it shows around the panel's
    // edges.
    drawRadialGlow (g, p.getCentre(), 0.6f * p.getWidth(), Theme::accent, 0.05f);
    g.setColour (juce::Colour (0xf40d0907));
    g.fillRect (p);
    g.setColour (Theme::accent.withAlpha ((juce::uint8) 0x80));
    g.drawRect (p, 1.2f);

    // An L-shaped bracket inside each corner.
    const float L = 26 * k, t = 3.0f;
    g.setColour (Theme::accent);
    // For each of the four corners, a horizontal L × t bar and a vertical t × L bar are drawn. On
    // the right and bottom edges they are shifted in by L or t so they stay inside the panel.
    for (const bool right : { false, true })
        for (const bool bottom : { false, true })
        {
            const float cx = right ? p.getRight() : p.getX();
            const float cy = bottom ? p.getBottom() : p.getY();
            g.fillRect (juce::Rectangle<float> (right ? cx - L : cx, bottom ? cy - t : cy, L, t));
            g.fillRect (juce::Rectangle<float> (right ? cx - t : cx, bottom ? cy - L : cy, t, L));
        }

    // The title sits 46 units in, matching the viewport's left margin, in a 44-unit band starting
    // 22 units below the panel top.
    Theme::glowText (g, "QUENTARIX-7730H  //  MANUAL", { p.getX() + 46 * k, p.getY() + 22 * k, 700 * k, 44 * k },
                     Theme::font (28 * k, 0, 0.35f), juce::Justification::centredLeft, Theme::accentLight, Theme::accent,
                     0.8f, 6 * k);

    g.setColour (Theme::line);
    // A one-pixel rule at 74 units with the viewport's 46-unit side margins separates the title
    // from the scrolling text.
    g.fillRect (juce::Rectangle<float> (p.getX() + 46 * k, p.getY() + 74 * k, p.getWidth() - 92 * k, 1.0f));
}
} // namespace qtx::ui
