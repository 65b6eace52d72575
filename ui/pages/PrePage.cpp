/*
 * Builds and paints the PRE page's two pedals, synth and city: six dials each bound to parameters
 * by ID, an on/off foot switch and a two-word mode switch per pedal, a tempo sync button for the
 * synth and a mix bar for the city. The constructor binds controls to the processor's parameters
 * and layoutPage places them from Layout's design coordinates. refresh eases the switch lamps and
 * the levels the pedals publish, then repaints only the pedal sides that need it; paintPage draws
 * glows, lights, the city's off strip and the pedal lamps from that smoothed state. Device-pixel
 * pictures are made in updateDevicePictures and reused until the pixel size changes.
 */
#include "ui/pages/PrePage.h"

#include "ui/DevicePicture.h"
#include "ui/Theme.h"

#include <BinaryData.h>

namespace qtx::ui
{
namespace
{
using L = PrePage::Layout;

// Pairs a parameter ID with the word that goes into the dial's title.
struct DialRow
{
    const char* parameterID;
    const char* word;
};

// Row order is dial order; index 2 is ARP, the dial the sync button repaints.
constexpr DialRow synthDialRows[6] { { "synWave", "WAVE" },       { "synOct", "OCTAVE" },  { "synArp", "ARP" },
                                     { "synPattern", "PATTERN" }, { "synBraam", "BRAAM" }, { "synMix", "DRY/WET" } };
constexpr DialRow cityDialRows[6] { { "ctCutoff", "CUTOFF" }, { "ctHum", "HUM" },     { "ctReso", "RESONANCE" },
                                    { "ctMemory", "MEMORY" }, { "ctSweep", "SWEEP" }, { "ctOutput", "OUTPUT" } };

constexpr int synthDialStyle = 1, cityDialStyle = 2;
const juce::Colour warmColour { 0xffffe2c8 };

juce::RangedAudioParameter& parameter (QuentarixProcessor& processor, const char* id)
{
    // The result of getParameter is dereferenced as is, so every ID passed here has to name a
    // parameter.
    return *processor.apvts.getParameter (id);
}

/** The smallest rectangle holding every non-zero pixel of a single-channel image (empty when none). */
juce::Rectangle<int> litBounds (const juce::Image& mask)
{
    const juce::Image::BitmapData data (mask, juce::Image::BitmapData::readOnly);
    // Bounds start past the image so the first lit pixel sets them; right still at -1 means
    // nothing was lit. Rows are scanned in order, so the last lit row is simply the bottom.
    int left = data.width, right = -1, top = data.height, bottom = -1;
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            if (*data.getPixelPointer (x, y) != 0)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = y;
            }
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1);
}

/** Makes `g` draw in device pixels from `origin` on, so a picture kept at device pixels is copied 1:1. */
void drawInDevicePixels (juce::Graphics& g, juce::Point<int> origin, float scale)
{
    // Translates to the origin, then scales by 1 / scale: at scale 2 one image pixel covers half a
    // component unit, matching the device pixel.
    g.addTransform (juce::AffineTransform::translation (origin.toFloat()).scaled (1.0f / scale));
}
} // namespace

PrePage::PrePage (QuentarixProcessor& owner)
    : Page (owner, { 230.0f, 1440.0f, -230.0f, 3470.0f }, BinaryData::page_pre_jpg, BinaryData::page_pre_jpgSize),
      syncButton (parameter (owner, "synSync"), "SYNC"),
      synthSwitch (parameter (owner, "synOn")),
      citySwitch (parameter (owner, "cityOn")),
      synthModeSwitch (parameter (owner, "synMode"), Theme::paper),
      cityModeSwitch (parameter (owner, "ctMode"), Theme::paper),
      cityMixBar (parameter (owner, "ctMix"), Theme::paper)
{
    // Attachments 0–5 belong to the synth dials and 6–11 to the city dials.
    for (size_t i = 0; i < 6; ++i)
    {
        synthDials[i].setStyle (synthDialStyle);
        detail::setupDial (synthDials[i], processor.apvts, synthDialRows[i].parameterID,
                           juce::String ("SYNTH ") + synthDialRows[i].word, dialAttachments[i], *this);
        cityDials[i].setStyle (cityDialStyle);
        detail::setupDial (cityDials[i], processor.apvts, cityDialRows[i].parameterID,
                           juce::String ("CITY ") + cityDialRows[i].word, dialAttachments[6 + i], *this);
    }

    synthSwitch.setTitle ("Synth on/off");
    citySwitch.setTitle ("City on/off");
    synthModeSwitch.setTitle ("Synth: human / quentarix");
    cityModeSwitch.setTitle ("City: night / rain");
    cityMixBar.setTitle ("City mix");
    syncButton.setTitle ("Arp tempo sync");
    syncButton.subLabel = "BPM";
    cityMixBar.label = "MIX";

    // The ARP dial's value text switches between steps per second and note values.
    syncButton.onChange = [this] { synthDials[2].repaint(); };
    synthModeSwitch.onChange = [this] (int) { repaint(); };
    cityModeSwitch.onChange = [this] (int) { repaint(); };

    for (auto* c : std::initializer_list<juce::Component*> { &syncButton, &synthSwitch, &citySwitch, &synthModeSwitch,
                                                             &cityModeSwitch, &cityMixBar })
        addAndMakeVisible (c);

    synthModeSwitch.words = { "HUMAN", "QUENTARIX" };
    synthModeSwitch.wordColours = { juce::Colour (0xff3dff7e), juce::Colour (0xffff2a36) };
    cityModeSwitch.words = { "NIGHT", "RAIN" };
    cityModeSwitch.wordColours = { juce::Colour (0xffb04dff), juce::Colour (0xff22e4ff) };

    // Loaded once here; updateDevicePictures scales it to the device's pixel size on paint.
    glowMask = Theme::loadMask (BinaryData::pre_glow_png, BinaryData::pre_glow_pngSize);
}

PrePage::~PrePage() = default;

bool PrePage::smoothToward (float& value, float target, float rise, float fall)
{
    const float before = value;
    // Eases part of the way each call, by rise when climbing and fall when dropping: value 0,
    // target 1, rise 0.5 gives 0.5, then 0.75. Returning whether it moved over 0.003 lets refresh
    // stop repainting once values settle.
    value += (target - value) * (target > value ? rise : fall);
    return std::abs (value - before) > 0.003f;
}

void PrePage::refresh()
{
    bool synthMoved = synthSwitch.stepLamp();
    // stepLamp is called before the ||, so every lamp steps each tick even when synthMoved is
    // already true.
    synthMoved = syncButton.stepLamp() || synthMoved;
    bool cityMoved = citySwitch.stepLamp();

    const float synthLamp = synthSwitch.lamp;
    const float cityLamp = citySwitch.lamp;
    // Controls dim to 35 % when their pedal is off and reach full brightness when on; the dials
    // below go from 45 % to 100 %.
    syncButton.brightness = 0.35f + 0.65f * synthLamp;

    for (auto& dial : synthDials)
        dial.setGlowLevel (0.45f + 0.55f * synthLamp);
    for (auto& dial : cityDials)
        dial.setGlowLevel (0.45f + 0.55f * cityLamp);

    cityModeSwitch.brightness = cityLamp;
    cityMixBar.brightness = cityLamp;
    synthModeSwitch.brightness = synthLamp;

    // The pedals publish these after each block, each on its own.
    const bool synthOn = synthSwitch.on;
    const bool cityOn = citySwitch.on;
    // An off pedal's targets are 0, so its lights fade out instead of freezing at the last value.
    const auto published = [] (const std::atomic<float>& value, bool on)
    { return on ? value.load (std::memory_order_relaxed) : 0.0f; };
    // smoothToward sits before the || so every value eases on every tick.
    synthMoved = smoothToward (synthLevel, published (processor.synth.synthLevel, synthOn), 0.5f, 0.15f) || synthMoved;
    synthMoved = smoothToward (stepFlash, published (processor.synth.stepFlashCopy, synthOn), 0.8f, 0.3f) || synthMoved;
    cityMoved = smoothToward (citySweep, published (processor.city.sweepLamp, cityOn), 0.6f, 0.15f) || cityMoved;
    cityMoved = smoothToward (cityHum, published (processor.city.humLevel, cityOn), 0.5f, 0.15f) || cityMoved;
    cityMoved = smoothToward (cityCutoff, published (processor.city.cutoffDisplay, cityOn), 0.4f, 0.2f) || cityMoved;

    // A pedal that is on animates its lights on every tick; a pressed foot switch shows on the page.
    const bool repaintSynth = synthOn || synthMoved || synthSwitch.pressed;
    const bool repaintCity = cityOn || cityMoved || citySwitch.pressed;
    if (! repaintSynth && ! repaintCity)
        return;

    if (synthOn || cityOn)
        spinner += 0.13f + 0.1f * random.nextFloat();

    // Each pedal's lights, glows and controls stay on its own side of the seam, so only the side
    // that changed is repainted; the word switches and the mix bar lie inside it.
    const int seam = juce::roundToInt (toComponent (L::offStripX, 0.0f).x);
    if (repaintSynth && repaintCity)
        repaint();
    else if (repaintSynth)
        repaint (getLocalBounds().withRight (seam + 1));
    else
        repaint (getLocalBounds().withLeft (seam - 1));
}

void PrePage::layoutPage()
{
    for (size_t i = 0; i < 6; ++i)
    {
        placeSquare (synthDials[i], L::synthDialX[i], L::synthDialY, L::dialSize);
        placeSquare (cityDials[i], L::cityDials[i].x, L::cityDials[i].y, L::dialSize);
    }

    placeSquare (syncButton, L::syncCentre.x, L::syncCentre.y, L::syncSize);
    // The key's area is stored relative to the button's own origin.
    syncButton.area = designRectCentred (L::syncKeyCentre.x, L::syncKeyCentre.y, L::syncKeySize, L::syncKeySize)
                          - syncButton.getPosition().toFloat();

    placeSquare (synthSwitch, L::synthSwitchX, L::switchY, L::switchSize);
    placeSquare (citySwitch, L::citySwitchX, L::switchY, L::switchSize);

    // Returns the child's origin so the boxes and bar below can be given in its local coordinates.
    const auto place = [this] (juce::Component& child, const L::Span& span)
    {
        child.setBounds (designRect (span.x1, span.y1, span.x2, span.y2).toNearestInt());
        return child.getPosition().toFloat();
    };
    const auto localRect = [this] (const L::Span& span, juce::Point<float> origin)
    { return designRect (span.x1, span.y1, span.x2, span.y2) - origin; };

    const auto synthOrigin = place (synthModeSwitch, L::synthMode);
    const auto cityOrigin = place (cityModeSwitch, L::cityMode);
    for (size_t i = 0; i < 2; ++i)
    {
        synthModeSwitch.boxes[i] = localRect (L::synthWords[i], synthOrigin);
        cityModeSwitch.boxes[i] = localRect (L::cityWords[i], cityOrigin);
    }

    const auto mixOrigin = place (cityMixBar, L::mixBar);
    // The mix line's two ends, in the bar's local coordinates.
    cityMixBar.bar = { toComponent (L::mixBarLine.x1, L::mixBarLine.y1) - mixOrigin,
                       toComponent (L::mixBarLine.x2, L::mixBarLine.y2) - mixOrigin };
}

// Once per device pixel size, like the cached background: resampling these on every paint
// would cost more than the rest of the page.
void PrePage::updateDevicePictures (float scale)
{
    const auto size = detail::devicePixelSize (*this, scale);
    if (pictures.pixelSize == size)
        return;

    // Resetting drops the tinted glows too, so paintSynthGlow retints them at the new size.
    pictures = {};
    pictures.pixelSize = size;

    if (glowMask.isValid())
    {
        const auto scaled = Theme::rescaleImage (glowMask, size.x, size.y);
        // Cropping to the lit pixels keeps only the lit part stored and drawn; glowOrigin keeps
        // its place. An all-dark mask leaves glow invalid, and paintPage then skips it.
        const auto lit = litBounds (scaled);
        if (! lit.isEmpty())
        {
            pictures.glow = scaled.getClippedImage (lit);
            pictures.halo = Theme::makeGlow (pictures.glow);
            pictures.glowOrigin = lit.getPosition();
        }
    }

    // Decoded only here, as the page picture is (see Page).
    if (const auto offImage = juce::ImageCache::getFromMemory (BinaryData::pre_off_jpg, BinaryData::pre_off_jpgSize);
        offImage.isValid())
    {
        const auto scaled = Theme::rescaleImage (offImage, size.x, size.y);
        // The strip's start is clamped into the image so the clipped area is never negative.
        pictures.offStripX = juce::jlimit (0, size.x, juce::roundToInt (toComponent (L::offStripX, 0.0f).x * scale));
        pictures.offStrip = scaled.getClippedImage ({ pictures.offStripX, 0, size.x - pictures.offStripX, size.y });
    }
}

void PrePage::paintPage (juce::Graphics& g)
{
    // The scale is never below 1, so pictures are at least component size.
    const float scale = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    updateDevicePictures (scale);

    // A bypassed plug-in dims every light to 35 %.
    const float dim = isBypassed() ? 0.35f : 1.0f;
    const float synthA = dim * synthSwitch.lamp;
    const float cityA = dim * citySwitch.lamp;

    if (pictures.glow.isValid() && synthA > 0.003f)
        paintSynthGlow (g, scale, synthA);

    if (synthA > 0.01f)
        paintSynthLights (g, synthA);

    // The off picture fades in as the city lamp falls: lamp 0.25 draws it at 0.75 opacity; from
    // 0.999 up it is not drawn.
    if (citySwitch.lamp < 0.999f && pictures.offStrip.isValid())
    {
        juce::Graphics::ScopedSaveState state (g);
        drawInDevicePixels (g, { pictures.offStripX, 0 }, scale);
        g.setOpacity (1.0f - citySwitch.lamp);
        g.drawImageAt (pictures.offStrip, 0, 0);
    }

    if (cityA > 0.01f)
        paintCityLights (g, cityA);

    drawPedalLamp (g, synthSwitch, L::synthSwitchX, Theme::accent, dim);
    drawPedalLamp (g, citySwitch, L::citySwitchX, Theme::paper, dim);
}

// The glow's two layers both scale with its level, so each is tinted once per colour (filling a
// soft mask with a colour costs milliseconds) and drawn at the level as a plain 1:1 copy.
void PrePage::paintSynthGlow (juce::Graphics& g, float scale, float synthA)
{
    // The tint sits 20 % of the way to accentLight; a change of colour retints both layers.
    const auto colour = Theme::accent.interpolatedWith (Theme::accentLight, 0.2f);
    if (! pictures.glowLit.isValid() || colour != pictures.litColour)
    {
        const auto tinted = [&] (const juce::Image& glow, const juce::Image& core)
        {
            juce::Image image (juce::Image::ARGB, pictures.glow.getWidth(), pictures.glow.getHeight(), true);
            juce::Graphics tg (image);
            Theme::drawGlowImage (tg, glow, core, colour, 1.0f);
            return image;
        };
        // Glow and halo are tinted separately, each with an empty image for the other layer.
        pictures.glowLit = tinted (pictures.glow, {});
        pictures.haloLit = tinted ({}, pictures.halo);
        pictures.litColour = colour;
    }

    // Runs from 0.75 to 1 with synthLevel, times synthA, capped at 1.
    const float level = std::min ((0.75f + 0.25f * synthLevel) * synthA, 1.0f);
    juce::Graphics::ScopedSaveState state (g);
    drawInDevicePixels (g, pictures.glowOrigin, scale);
    g.setOpacity (level);
    g.drawImageAt (pictures.glowLit, 0, 0);
    g.drawImageAt (pictures.haloLit, 0, 0);
}

void PrePage::drawLight (juce::Graphics& g, detail::GlowImageCache& glow, float x, float y, float radiusX,
                         float radiusY, juce::Colour colour, float alpha)
{
    // Design units to component pixels.
    const float s = (float) getWidth() / frame.width;
    glow.drawElliptical (g, toComponent (x, y), s * radiusX, s * radiusY, colour, alpha);
}

void PrePage::paintSynthLights (juce::Graphics& g, float synthA)
{
    for (size_t i = 0; i < std::size (L::synthLights); ++i)
    {
        const auto& light = L::synthLights[i];
        // Each light flickers between 0.8 and 1, its phase offset by its index.
        const float flicker = 0.8f + 0.2f * std::sin (1.7f * (float) i + 3.0f * spinner);
        // E.g. synthLevel 0, stepFlash 0, synthA 1 and flicker 1 give 0.08 * 0.45 = 0.036.
        const float alpha = (0.6f * synthLevel + 0.08f + 0.35f * stepFlash) * synthA * flicker * 0.45f;
        drawLight (g, synthLightGlows[i], light.x, light.y, (light.a + 40.0f) * 1.6f, (light.b + 40.0f) * 1.6f,
                   Theme::accent, alpha);
    }
    drawLight (g, synthLedGlow, L::synthSwitchX, L::ledY, 34.0f, 34.0f, Theme::accent, 0.5f * synthA);
}

void PrePage::paintCityLights (juce::Graphics& g, float cityA)
{
    for (size_t i = 0; i < std::size (L::cityLights); ++i)
    {
        const auto& light = L::cityLights[i];
        drawLight (g, cityLightGlows[i], light.x, light.y, (light.a + 50.0f) * 1.5f, (light.b + 50.0f) * 1.5f,
                   Theme::paper, (0.45f * citySweep + 0.08f) * cityA);
    }

    for (size_t i = 0; i < std::size (L::warmPoints); ++i)
    {
        // Each warm point breathes between 0.85 and 1, offset by its index.
        const float breath = 0.85f + 0.15f * std::sin (5.0f * spinner + (float) i);
        const float alpha = breath * (0.5f * cityHum + 0.12f + 0.3f * cityCutoff) * cityA * 0.35f;
        drawLight (g, warmGlows[i], L::warmPoints[i].x, L::warmPoints[i].y, 60.0f, 110.0f, warmColour, alpha);
    }

    const auto& strip = L::cityStrip;
    // The strip light is centred on the strip and reaches 60 % of its width either way.
    drawLight (g, stripGlow, 0.5f * (strip.x1 + strip.x2), strip.y1, 0.6f * (strip.x2 - strip.x1), 22.0f, Theme::paper,
               (0.5f * citySweep + 0.1f) * cityA);
    drawLight (g, cityLedGlow, L::citySwitchX, L::ledY, 34.0f, 34.0f, Theme::paper, 0.45f * cityA);
}

void PrePage::drawPedalLamp (juce::Graphics& g, const FootSwitch& footSwitch, float x, juce::Colour colour, float dim)
{
    // The glow cache is chosen by which switch was passed in.
    auto& glow = &footSwitch == &synthSwitch ? synthLampGlow : cityLampGlow;
    drawLight (g, glow, x, L::switchY, 148.2f, 148.2f, colour, footSwitch.lamp * 0.22f * dim);

    const float s = (float) getWidth() / frame.width;
    const auto centre = toComponent (x, L::switchY);
    // A pressed switch is darkened; the hover ring only shows when it is not pressed.
    if (footSwitch.pressed)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 76));
        g.fillEllipse (juce::Rectangle<float> (117.0f * s, 117.0f * s).withCentre (centre));
    }
    else if (footSwitch.hovered)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 89));
        g.drawEllipse (juce::Rectangle<float> (163.8f * s, 163.8f * s).withCentre (centre), 1.5f);
    }
}

void PrePage::paintOverChildren (juce::Graphics& g)
{
    // Badges are 44 design units tall at any page width.
    const float badgeHeight = 44.0f * (float) getWidth() / frame.width;
    for (size_t i = 0; i < 6; ++i)
    {
        if (synthDials[i].hovered || synthDials[i].pressed)
            drawValueReadout (g, synthDials[i], toComponent (L::synthDialX[i], 829.0f), badgeHeight);
        if (cityDials[i].hovered || cityDials[i].pressed)
            drawValueReadout (g, cityDials[i], toComponent (L::cityDials[i].x, L::cityDials[i].y + 102.0f), badgeHeight);
    }
}
} // namespace qtx::ui
