/*
 * Builds the K-7730 page: a rocker switch with mix and main dials for each module, placed from
 * postLayout's design pixels, over the section screens, the main screen, the lamp strips and a
 * page glow. refresh runs once per editor tick. It steps the rocker lamps, works out which modules
 * run (none while bypassed), steps the PostAnimation, and repaints the screens plus only those
 * lamps and rockers that changed. Painting reads the animation and the lamp values
 * repaintModuleLamps last recorded, so a partial repaint matches the rest of the page. A bypass
 * change repaints the whole page.
 */
#include "ui/pages/PostPage.h"

#include "core/KUnitRouting.h"
#include "ui/DevicePicture.h"
#include "ui/Theme.h"
#include "ui/pages/PostLayout.h"
#include "ui/widgets/ControlSupport.h"

#include <BinaryData.h>

namespace qtx::ui
{
namespace
{
namespace L = postLayout;
using detail::withAlphaFraction;

constexpr Page::DesignFrame postFrame { 200.0f, 1720.0f, 136.8f, 4145.6f };
constexpr float tagUnitWidth = 1504.0f;   // the tags are sized on the page's width at the 1600 window
constexpr float screenRepaintMargin = 6;  // design pixels around a section screen: its frame's antialiasing
constexpr float lampGlowReach = 1.6f;     // a full lamp's glow radius, in lamp widths
constexpr float rockerGlowReach = 1.1f;   // the rocker's glow radius, in rocker face heights
constexpr float lampChange = 0.001f;      // a lamp moving less than this is not repainted

// The last colour is a blend a quarter of the way from accent to accentLight.
PostScreens::Colours paintColours()
{
    return { Theme::accent, Theme::accentLight, Theme::accent.interpolatedWith (Theme::accentLight, 0.25f) };
}
} // namespace

PostPage::PostPage (QuentarixProcessor& owner)
    : Page (owner, postFrame, BinaryData::page_post_jpg, BinaryData::page_post_jpgSize), animation (owner)
{
    auto& state = processor.apvts;
    for (int i = 0; i < numKUnitModules; ++i)
    {
        auto& card = cards[(size_t) i];
        const auto stem = kUnitParameterStem (i);
        const juce::String label (kUnitModules[(size_t) i].label);

        // getParameter's result is dereferenced directly, so every stem + "On" must exist in the
        // parameter layout.
        card.onSwitch = std::make_unique<RockerSwitch> (*state.getParameter (stem + "On"));
        card.onSwitch->setTitle (label + " on/off");
        // Flipping a rocker re-dims its dials and, for pre-amp modules, redraws the tag.
        card.onSwitch->onChange = [this, i] (bool on) { setModuleGlow (i, on); };
        addAndMakeVisible (*card.onSwitch);

        detail::setupDial (card.mixDial, state, stem + "Mix", label + " MIX", card.mixAttachment, *this);
        detail::setupDial (card.mainDial, state, stem, label, card.mainAttachment, *this);
        // Starts each card's dials at the glow for the switch's current state.
        setModuleGlow (i, card.onSwitch->on);
    }

    glowMask = Theme::loadMask (BinaryData::post_glow_png, BinaryData::post_glow_pngSize);
    // Recorded so that refresh repaints only when the bypass actually flips.
    bypassShown = isBypassed();
}

PostPage::~PostPage() = default;

float PostPage::designUnit() const
{
    return (float) getWidth() / postFrame.width;
}

void PostPage::setModuleGlow (int module, bool on)
{
    auto& card = cards[(size_t) module];
    // A module that is off keeps its dials at 0.45 glow rather than dark.
    const float level = on ? 1.0f : 0.45f;
    card.mixDial.setGlowLevel (level);
    card.mainDial.setGlowLevel (level);
    // The dials' pictures and glows reach a little past their bounds, which is all they repaint.
    for (auto* dial : { &card.mixDial, &card.mainDial })
        repaintWithOverhangs (dial->paintedArea());

    // Only pre-amp modules have a tag; the extra pixel covers the tag's 1-px outline.
    if (kUnitPreAmpFlags[(size_t) module])
        repaintWithOverhangs (tagArea (module).getSmallestIntegerContainer().expanded (1));
}

juce::Rectangle<float> PostPage::tagArea (int module) const
{
    // Tag offsets are in units of a 1504-wide page. At that width U is 1 and the tag is 58 by 11
    // px, its corner 37 right of and 22 above the main dial's centre.
    const float U = (float) getWidth() / tagUnitWidth;
    const auto dial = toComponent (L::mainX[L::sectionOf (module)], L::rowY[module]);
    return { dial.x + 37.0f * U, dial.y - 22.0f * U, 58.0f * U, 11.0f * U };
}

bool PostPage::tagLit (int module) const
{
    // Reads bypassShown rather than the live bypass, so tags change only with the full repaint
    // that refresh issues.
    return cards[(size_t) module].onSwitch->on && ! bypassShown;
}

void PostPage::layoutPage()
{
    const float u = designUnit();
    for (int i = 0; i < numKUnitModules; ++i)
    {
        auto& card = cards[(size_t) i];
        const int k = L::sectionOf (i);
        placeSquare (card.mixDial, L::mixX[k], L::rowY[i], L::mixSize);
        placeSquare (card.mainDial, L::mainX[k], L::rowY[i], L::mainSize);

        const auto centre = toComponent (L::rockerX[k], L::rowY[i] - L::rockerRaise);
        // The rocker bounds are rounded to whole pixels, and the face area is then placed relative
        // to where the rounded bounds put the component.
        const auto box = juce::Rectangle<float> (L::rockerWidth * u, L::rockerHeight * u).withCentre (centre);
        card.onSwitch->setBounds (juce::roundToInt (box.getX()), juce::roundToInt (box.getY()),
                                  juce::roundToInt (box.getWidth()), juce::roundToInt (box.getHeight()));
        card.onSwitch->area = juce::Rectangle<float> (L::rockerFaceWidth * u, L::rockerFaceHeight * u)
                                  .withCentre (centre - card.onSwitch->getPosition().toFloat());
    }

    // Clearing the scaled glows makes the next paint rebuild them at the new size.
    glowScaled = {};
    glowSoft = {};
}

void PostPage::refresh()
{
    const bool bypassed = isBypassed();
    std::array<bool, numKUnitModules> running {};
    for (int i = 0; i < numKUnitModules; ++i)
    {
        auto& rocker = *cards[(size_t) i].onSwitch;
        // A rocker whose lamp moved repaints its whole glow reach.
        if (rocker.stepLamp())
            repaintWithOverhangs (rockerReach (i));
        running[(size_t) i] = rocker.on && ! bypassed;
    }

    // The animation is stepped before the lamp repaints below read it; a null analyzer leaves the
    // scope and spectrum unchanged.
    animation.step (processor, analyzer, running);

    if (bypassed != bypassShown)
    {
        bypassShown = bypassed; // the page glow and every tag change
        repaint();
    }

    // The screens repaint every tick; the lamps repaint only when their value moves by at least
    // lampChange.
    repaintAnimatedAreas();
}

juce::Rectangle<int> PostPage::rockerReach (int module) const
{
    const auto& rocker = *cards[(size_t) module].onSwitch;
    // A glow circle 1.1 face heights in radius around the face centre, grown a pixel and joined
    // with the component's bounds, so both the glow and the switch are covered.
    const auto centre = rocker.getPosition().toFloat() + rocker.area.getCentre();
    const float radius = rockerGlowReach * rocker.area.getHeight();
    return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre).getSmallestIntegerContainer()
        .expanded (1)
        .getUnion (rocker.getBounds());
}

juce::Rectangle<float> PostPage::moduleLamp (int section, int index) const
{
    const float y = L::lampY[section][index];
    // A lamp spans its strip's two x edges grown by lampMargin and is 8 design px tall around its
    // y; section 0's strip 1015..1045, for example, becomes 1011..1049.
    return designRect (L::lampStripX[section][0] - L::lampMargin, y - L::lampMargin,
                       L::lampStripX[section][1] + L::lampMargin, y + L::lampMargin);
}

juce::Rectangle<float> PostPage::sectionLamp (int section) const
{
    const float y = L::sectionLampY[section];
    return designRect (L::sectionLampX[0] - L::lampMargin, y - L::lampMargin, L::sectionLampX[1] + L::lampMargin,
                       y + L::lampMargin);
}

juce::Rectangle<float> PostPage::lampReach (juce::Rectangle<float> lamp) const
{
    // A radius of 1.6 lamp widths covers drawLamp's glow, whose radius is (v + 0.6) widths, so 1.6
    // when the lamp is full.
    const float radius = lampGlowReach * lamp.getWidth();
    return lamp.getUnion (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (lamp.getCentre())).expanded (1.0f);
}

juce::Rectangle<float> PostPage::screenArea (int section) const
{
    const auto& s = L::sectionScreens[section];
    return designRect (s.x1, s.y1, s.x2, s.y2);
}

juce::Rectangle<float> PostPage::mainScreenArea() const
{
    return designRect (L::mainScreen.x1, L::mainScreen.y1, L::mainScreen.x2, L::mainScreen.y2);
}

void PostPage::repaintAnimatedAreas()
{
    // The margin covers each section screen frame's antialiasing; the main screen is repainted
    // without one.
    const float margin = screenRepaintMargin * designUnit();
    for (int k = 0; k < L::numSections; ++k)
        repaint (screenArea (k).expanded (margin).getSmallestIntegerContainer());
    repaint (mainScreenArea().getSmallestIntegerContainer());
    repaintModuleLamps();
}

void PostPage::repaintModuleLamps()
{
    // Slots 0..19 hold the strip lamps (section * 5 + index) and slots 20..23 the four section
    // lamps.
    const auto update = [this] (size_t slot, float value, juce::Rectangle<float> lamp)
    {
        if (std::abs (value - shownLamps[slot]) < lampChange)
            return;
        shownLamps[slot] = value;
        repaintWithOverhangs (lampReach (lamp).getSmallestIntegerContainer());
    };

    for (int k = 0; k < L::numSections; ++k)
    {
        const auto values = animation.lampValues (k);
        for (int j = 0; j < L::lampsPerStrip; ++j)
            update ((size_t) (k * L::lampsPerStrip + j), values[(size_t) j], moduleLamp (k, j));
        update ((size_t) (L::numSections * L::lampsPerStrip + k), animation.sectionLampValue (k), sectionLamp (k));
    }
}

void PostPage::paintPage (juce::Graphics& g)
{
    const auto colours = paintColours();
    const float u = designUnit();
    // The glow goes first, so the screens, lamps and tags are drawn over it.
    paintPageGlow (g);

    const auto main = mainScreenArea();
    // Screens outside the clip are skipped, since drawing them is the costly part of a paint.
    if (g.clipRegionIntersects (main.getSmallestIntegerContainer()))
        screens.drawMainScreen (g, main, u, animation, colours);

    for (int k = 0; k < L::numSections; ++k)
    {
        const auto screen = screenArea (k);
        if (g.clipRegionIntersects (screen.getSmallestIntegerContainer()))
            screens.drawSectionScreen (g, k, screen, u, animation, colours);
    }

    drawModuleLamps (g, colours);

    for (int i = 0; i < numKUnitModules; ++i)
        if (kUnitPreAmpFlags[(size_t) i])
            drawPreAmpTag (g, i);
}

void PostPage::paintPageGlow (juce::Graphics& g)
{
    if (! glowMask.isValid())
        return;

    // The masks are rescaled to the device's pixels once per size, and lit once per colour:
    // a mask filled with a colour on every paint turns into an edge table per pixel row.
    const float scale = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    const auto size = detail::devicePixelSize (*this, scale);
    // Rebuilt on the first paint, after layoutPage clears it, or when the device size changes;
    // pageGlow forgets its lit image so that image is relit at the new size.
    if (! glowScaled.isValid() || glowScaled.getBounds().getBottomRight() != size)
    {
        glowScaled = Theme::rescaleImage (glowMask, size.x, size.y);
        glowSoft = Theme::makeGlow (glowScaled);
        pageGlow.forget();
    }

    const auto colour = Theme::accent.interpolatedWith (Theme::accentLight, 0.2f);
    // Bypass dims the page glow from 0.9 to 0.35.
    const float level = bypassShown ? 0.35f : 0.9f;
    pageGlow.draw (g, getLocalBounds().toFloat(), colour.withMultipliedAlpha (level), 1.0f, [&] (juce::Graphics& lit)
    {
        // The glow images are in device pixels; this maps them back onto the component's
        // coordinates.
        lit.addTransform (juce::AffineTransform::scale ((float) getWidth() / (float) size.x, (float) getHeight() / (float) size.y));
        Theme::drawGlowImage (lit, glowScaled, glowSoft, colour, level);
    });
}

void PostPage::drawLamp (juce::Graphics& g, juce::Rectangle<float> lamp, float v, float baseAlpha,
                         const PostScreens::Colours& colours) const
{
    // A lamp whose glow lies wholly outside the clip draws nothing.
    if (! g.clipRegionIntersects (lampReach (lamp).getSmallestIntegerContainer()))
        return;

    g.setColour (juce::Colour (0xff120a08));
    g.fillRect (lamp);
    // The inner bar shows baseAlpha at v 0 (0.18 on the strips) and full opacity at v 1.
    g.setColour (withAlphaFraction (colours.mix, (1.0f - baseAlpha) * v + baseAlpha));
    g.fillRect (lamp.reduced (0.05f * lamp.getWidth(), 0.3f * lamp.getHeight()));
    drawRadialGlow (g, lamp.getCentre(), (v + 0.6f) * lamp.getWidth(), colours.accent, 0.5f * v);
}

void PostPage::drawModuleLamps (juce::Graphics& g, const PostScreens::Colours& colours) const
{
    // The values last repainted, so a paint of any other area draws the lamps as the screen shows them.
    for (int k = 0; k < L::numSections; ++k)
    {
        for (int j = 0; j < L::lampsPerStrip; ++j)
            drawLamp (g, moduleLamp (k, j), shownLamps[(size_t) (k * L::lampsPerStrip + j)], 0.18f, colours);
        drawLamp (g, sectionLamp (k), shownLamps[(size_t) (L::numSections * L::lampsPerStrip + k)], 0.2f, colours);
    }
}

void PostPage::drawPreAmpTag (juce::Graphics& g, int module) const
{
    const auto tag = tagArea (module);
    if (! g.clipRegionIntersects (tag.getSmallestIntegerContainer().expanded (1)))
        return;

    const bool lit = tagLit (module);
    g.setColour (withAlphaFraction (Theme::accent, lit ? 0.22f : 0.08f));
    g.fillRect (tag);
    g.setColour (withAlphaFraction (Theme::accent, lit ? 0.9f : 0.45f));
    g.drawRect (tag, 1.0f);

    // Share Tech Mono has no U+25B8: the text keeps its middle cell empty and the triangle is drawn into it.
    const auto font = Theme::monoFont (8.5f * (float) getWidth() / tagUnitWidth, 0.12f);
    g.setColour (lit ? Theme::accentLight : Theme::textDim);
    g.setFont (font);
    g.drawText ("PRE   AMP", tag, juce::Justification::centred, false);

    // The triangle sits in the empty cell between PRE and AMP, centred across the tag, with its
    // middle 0.35 of the font height above the baseline; it points right and is 0.34 h wide and
    // 0.4 h tall.
    const float h = font.getHeight();
    const float baseline = tag.getCentreY() - h / 2.0f + font.getAscent();
    const juce::Point<float> centre (tag.getCentreX(), baseline - 0.35f * h);
    juce::Path triangle;
    triangle.addTriangle (centre.x - 0.17f * h, centre.y - 0.2f * h, centre.x - 0.17f * h, centre.y + 0.2f * h,
                          centre.x + 0.17f * h, centre.y);
    g.fillPath (triangle);
}

void PostPage::paintOverChildren (juce::Graphics& g)
{
    const float u = designUnit();
    for (int i = 0; i < numKUnitModules; ++i)
    {
        auto& card = cards[(size_t) i];
        const int k = L::sectionOf (i);
        // A readout appears only while its dial is hovered or pressed, drawn over the children:
        // 190 design px to the right of the main dial, or 46 below the mix dial.
        if (card.mainDial.hovered || card.mainDial.pressed)
            drawValueReadout (g, card.mainDial, toComponent (L::mainX[k] + 190.0f, L::rowY[i]), 50.0f * u);
        if (card.mixDial.hovered || card.mixDial.pressed)
            drawValueReadout (g, card.mixDial, toComponent (L::mixX[k], L::rowY[i] + 46.0f), 46.0f * u);
    }
}
} // namespace qtx::ui
