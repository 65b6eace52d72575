/*
 * Draws and handles the vertical rail of five section tabs: a left click selects a tab, and a
 * right click toggles that section's on/off parameter. The tabs form one block centred vertically,
 * with every size taken from a 96-unit-wide design and scaled by the rail's width. Painting copies
 * a device-resolution picture that is cached together with a Look snapshot of everything it
 * depends on, and rebuilt only when the snapshot changes. The panel behind the tabs has its own
 * cache keyed on size alone. refreshSectionStates, called from the editor's timer, repaints when
 * any section's state has changed.
 */
#include "ui/TabRail.h"

#include "ui/DevicePicture.h"
#include "ui/Theme.h"
#include "ui/widgets/ChoiceAccessibilityHandler.h"

#include <BinaryData.h>

namespace qtx::ui
{
namespace
{
constexpr float designWidth = 96.0f;
constexpr float tabHeight = 112.0f;
constexpr float iconSize = 48.0f;
constexpr int glowMargin = 12; // room around the icon for its blurred glow
const juce::Colour bypassRed { 0xffd23a2a };

juce::Image loadIcon (int index)
{
    static const std::pair<const char*, int> icons[TabRail::numTabs] {
        { BinaryData::icon_pre_png, BinaryData::icon_pre_pngSize },
        { BinaryData::icon_amp_png, BinaryData::icon_amp_pngSize },
        { BinaryData::icon_cab_png, BinaryData::icon_cab_pngSize },
        { BinaryData::icon_post_png, BinaryData::icon_post_pngSize },
        { BinaryData::icon_eq_png, BinaryData::icon_eq_pngSize },
    };
    // `index` must be within 0..numTabs-1, because the table is indexed without a check.
    return juce::ImageCache::getFromMemory (icons[index].first, icons[index].second);
}
} // namespace

TabRail::TabRail (QuentarixProcessor& owner) : processor (&owner)
{
    for (int i = 0; i < numTabs; ++i)
        icons[(size_t) i] = loadIcon (i);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle ("Sections: click to show, right-click to switch on or off");
}

TabRail::~TabRail() = default;

juce::String TabRail::sectionParameterID (int index)
{
    static const char* const ids[] { "preBypass", "ampOn", "cabBypass", "postBypass" };
    // Indices 0 to 3 map to the first four ids; every other index, including negative ones, gives
    // "eqOn".
    return index >= 0 && index < 4 ? ids[index] : "eqOn";
}

juce::String TabRail::tabLabel (int index)
{
    static const char* const labels[numTabs] { "PRE-FX", "AMP", "CAB", "PRE/POST", "EQ" };
    // Clamped, so -1 gives "PRE-FX" and 9 gives "EQ".
    return labels[juce::jlimit (0, numTabs - 1, index)];
}

bool TabRail::isSectionOff (int index) const
{
    const auto* value = processor->apvts.getRawParameterValue (sectionParameterID (index));
    // A missing parameter counts as on, so the section gets neither a veil nor a BYPASS tag.
    if (value == nullptr)
        return false;

    // AMP and EQ are power switches; the others are bypass switches.
    const bool isPowerSwitch = index == 1 || index == 4 || index < 0 || index >= numTabs;
    // A power switch is off below 0.5, and a bypass switch is off at 0.5 or above. Out-of-range
    // indices read "eqOn", so they are treated as power switches to match.
    return isPowerSwitch ? value->load() < 0.5f : value->load() >= 0.5f;
}

float TabRail::unit() const
{
    return (float) getWidth() / designWidth;
}

juce::Rectangle<float> TabRail::tabBounds (int index) const
{
    const float h = tabHeight * unit();
    // At width 96 (unit 1) and height 624, the five 112-unit tabs take 560, leaving 32 above and
    // below, so tab 2 starts at 32 + 224 = 256.
    const float top = ((float) getHeight() - (float) numTabs * h) / 2.0f + (float) index * h;
    return { 0.0f, top, (float) getWidth(), h };
}

int TabRail::tabAt (juce::Point<float> position) const
{
    // Returns -1 outside the rail's width and, through the loop, in the margins above and below
    // the tab block.
    if (position.x < 0.0f || position.x >= (float) getWidth())
        return -1;

    for (int i = 0; i < numTabs; ++i)
    {
        const auto band = tabBounds (i);
        if (position.y >= band.getY() && position.y < band.getBottom())
            return i;
    }
    return -1;
}

TabRail::TabGeometry TabRail::geometry (int index) const
{
    const float k = unit();
    const auto band = tabBounds (index);
    const float cx = (float) getWidth() / 2.0f;
    const float t = band.getY();

    TabGeometry tab;
    // The icon is centred horizontally, with its centre 10 units above the band's centre. The
    // label starts 55 units below the icon's top. The plate is inset 8 units sideways and 4
    // vertically, clamped at zero on tiny rails. The bar is 3 units wide on the left edge, and the
    // tag is 60 x 14 units centred on the icon.
    tab.icon = { cx - iconSize / 2.0f * k, t + band.getHeight() / 2.0f - 10.0f * k - iconSize / 2.0f * k,
                 iconSize * k, iconSize * k };
    tab.label = { 0.0f, tab.icon.getY() + 55.0f * k, (float) getWidth(), 16.0f * k };
    tab.plate = { 8.0f * k, t + 4.0f * k, std::max (0.0f, (float) getWidth() - 16.0f * k),
                  std::max (0.0f, band.getHeight() - 8.0f * k) };
    tab.bar = { 0.0f, tab.icon.getY() - 2.0f * k, 3.0f * k, 52.0f * k };
    tab.tag = juce::Rectangle<float> (60.0f * k, 14.0f * k).withCentre (tab.icon.getCentre());
    return tab;
}

void TabRail::toggleSection (int index)
{
    if (auto* parameter = processor->apvts.getParameter (sectionParameterID (index)))
    {
        parameter->beginChangeGesture();
        // Flips on the normalised value, wrapped in a gesture so hosts record it as one edit.
        parameter->setValueNotifyingHost (parameter->getValue() >= 0.5f ? 0.0f : 1.0f);
        parameter->endChangeGesture();
    }
    // Repaints at once instead of waiting for the next refreshSectionStates.
    repaint();
}

void TabRail::refreshSectionStates()
{
    bool changed = false;
    for (int i = 0; i < numTabs; ++i)
    {
        const bool off = isSectionOff (i);
        // The || short-circuits only the comparison; every entry is still stored on the next line.
        changed = changed || off != sectionOff[(size_t) i];
        sectionOff[(size_t) i] = off;
    }

    if (changed)
        repaint();
}

void TabRail::mouseMove (const juce::MouseEvent& e)
{
    const int i = tabAt (e.position);
    // Repaints only when the hovered tab changes, not on every move.
    if (i != hoveredTab)
    {
        hoveredTab = i;
        repaint();
    }
}

void TabRail::mouseExit (const juce::MouseEvent&)
{
    hoveredTab = -1;
    repaint();
}

void TabRail::mouseDown (const juce::MouseEvent& e)
{
    // JUCE reports the released button in mouseUp, but remember the press as well: a right
    // click must never select, whatever the release event says.
    rightButtonPressed = e.mods.isRightButtonDown();
    // A left press does nothing here; selection happens on release in mouseUp.
    if (! rightButtonPressed)
        return;

    const int i = tabAt (e.position);
    if (i >= 0)
        toggleSection (i);
}

void TabRail::mouseUp (const juce::MouseEvent& e)
{
    // A right button in either the recorded press or the release blocks selection.
    if (rightButtonPressed || e.mods.isRightButtonDown())
        return;

    // tabAt returns -1 outside the tabs, and select ignores it.
    select (tabAt (e.position));
}

void TabRail::select (int index)
{
    // Choosing the current tab does nothing, so onSelect fires only on a change.
    if (index < 0 || index >= numTabs || index == selectedTab)
        return;

    selectedTab = index;
    repaint();
    if (onSelect)
        onSelect (index);
}

std::unique_ptr<juce::AccessibilityHandler> TabRail::createAccessibilityHandler()
{
    // Exposes the tabs to accessibility as a choice list of their labels; picking one goes through
    // select, as a click would.
    return std::make_unique<detail::ChoiceAccessibilityHandler> (
        *this, detail::ChoiceAccessibilityHandler::Choices {
                   []
                   {
                       juce::StringArray labels;
                       for (int i = 0; i < numTabs; ++i)
                           labels.add (tabLabel (i));
                       return labels;
                   },
                   [this] { return selectedTab; }, [this] (int index) { select (index); } });
}

bool TabRail::Look::operator== (const Look& other) const
{
    // Compares every input the cached picture depends on, including the on/off state of each
    // section.
    return bounds == other.bounds && parentWidth == other.parentWidth && scale == other.scale
           && selected == other.selected && hovered == other.hovered && off == other.off && accent == other.accent
           && accentLight == other.accentLight;
}

TabRail::Look TabRail::currentLook (float scale) const
{
    // parentWidth is 0 without a parent; `off` is filled in below.
    Look look { getBounds(), getParentComponent() != nullptr ? getParentComponent()->getWidth() : 0, scale,
                selectedTab, hoveredTab, {}, Theme::accent, Theme::accentLight };
    for (int i = 0; i < numTabs; ++i)
        look.off[(size_t) i] = isSectionOff (i); // read live, not from the lamps' last refresh
    return look;
}

void TabRail::paint (juce::Graphics& g)
{
    Theme::accent = processor->accentColour;
    Theme::accentLight = processor->accentLightColour;

    // The picture is rendered at least one pixel per logical pixel.
    const float scale = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    const auto look = currentLook (scale);
    // Rebuilt only when the snapshot differs, for example on a hover, selection, section, accent,
    // size or scale change. Otherwise the previous picture is copied.
    if (! pictureLook.has_value() || ! (*pictureLook == look))
    {
        picture = detail::renderAtDeviceSize (*this, scale, [&] (juce::Graphics& pg) { render (pg, look); });
        pictureLook = look;
    }
    detail::drawOneToOne (g, picture, *this);
}

void TabRail::paintPanel (juce::Graphics& g, const Look& look)
{
    const auto sameSize = [&look] (const Look& other)
    { return other.bounds == look.bounds && other.parentWidth == look.parentWidth && other.scale == look.scale; };

    if (! panelLook.has_value() || ! sameSize (*panelLook))
    {
        // Rendered at the same device scale into its own image, then copied 1:1 into the picture
        // being built.
        panel = detail::renderAtDeviceSize (*this, look.scale, [this] (juce::Graphics& pg) { Theme::paintPanel (pg, *this); });
        panelLook = look;
    }
    detail::drawOneToOne (g, panel, *this);
}

void TabRail::render (juce::Graphics& g, const Look& look)
{
    paintPanel (g, look);
    // The tabs are drawn after the panel, in index order.
    for (int i = 0; i < numTabs; ++i)
        paintTab (g, i, look);
}

void TabRail::paintTab (juce::Graphics& g, int index, const Look& look)
{
    const float k = unit();
    const bool off = look.off[(size_t) index];
    const bool selected = index == look.selected;
    const bool hovered = index == look.hovered;
    const auto tab = geometry (index);

    // The selection plate and glows go down first, under the icon and the label.
    if (selected)
        paintSelection (g, index, tab, off);

    // Off takes priority over selected, which takes priority over hovered, so a selected tab that
    // is off is drawn dim.
    const auto iconColour = off        ? Theme::textDim.withAlpha ((juce::uint8) 0x73)
                            : selected ? Theme::accentLight
                            : hovered  ? Theme::text
                                       : Theme::steel.withAlpha ((juce::uint8) 0xb2);
    drawIcon (g, index, tab.icon, iconColour, look.scale);

    const auto labelColour = off        ? Theme::textDim.withAlpha ((juce::uint8) 0x99)
                             : selected ? Theme::accent
                             : hovered  ? Theme::text
                                        : Theme::steel.withAlpha ((juce::uint8) 0x99);
    g.setColour (labelColour);
    g.setFont (Theme::monoFont (11.0f * k, 0.2f));
    g.drawText (tabLabel (index), tab.label, juce::Justification::centred, false);

    // The BYPASS tag is drawn last, over the centre of the icon.
    if (off)
    {
        g.setColour (juce::Colour (0xe0080808));
        g.fillRect (tab.tag);
        g.setColour (bypassRed);
        g.drawRect (tab.tag, 1.0f);
        g.setFont (Theme::monoFont (10.0f * k, 0.2f));
        g.drawText ("BYPASS", tab.tag, juce::Justification::centred, false);
    }
}

void TabRail::paintSelection (juce::Graphics& g, int index, const TabGeometry& tab, bool off)
{
    const float k = unit();
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
    g.fillRect (tab.plate);
    g.setColour (Theme::steel.withAlpha ((juce::uint8) 0x1f));
    g.drawRect (tab.plate, 1.0f);

    // The accent glows are skipped for an off section, and its bar uses the dim text colour
    // instead of the accent.
    if (! off)
        drawRadialGlow (g, tab.icon.getCentre(), 40.0f * k, Theme::accent, 0.22f);

    g.setColour (off ? Theme::textDim : Theme::accent);
    g.fillRect (tab.bar);

    if (! off)
        paintIconGlow (g, index, tab);
}

void TabRail::paintIconGlow (juce::Graphics& g, int index, const TabGeometry& tab)
{
    const float k = unit();
    // The mask is the icon size plus glowMargin on each side: at unit 1 that is 48 + 24 = 72.
    const int side = juce::roundToInt (iconSize * k) + 2 * glowMargin;
    const auto& icon = icons[(size_t) index];
    const auto glow = Theme::renderMask (side, side,
                                         [&] (juce::Graphics& mg)
                                         {
                                             mg.setColour (juce::Colours::white);
                                             mg.drawImageAt (Theme::rescaleImage (icon, side - 2 * glowMargin,
                                                                                  side - 2 * glowMargin),
                                                             glowMargin, glowMargin, true);
                                         },
                                         std::max (2, juce::roundToInt (3.0f * k)));

    g.setColour (Theme::accent.withAlpha ((juce::uint8) 0xcc));
    // Offset by glowMargin so that the icon inside the mask lines up with the icon drawn over it.
    g.drawImageAt (glow, juce::roundToInt (tab.icon.getX()) - glowMargin, juce::roundToInt (tab.icon.getY()) - glowMargin,
                   true);
}

void TabRail::drawIcon (juce::Graphics& g, int index, juce::Rectangle<float> area, juce::Colour colour, float scale)
{
    const auto device = area * scale;
    // The device-pixel side is at least 1. The rescaled copy is rebuilt only when this side
    // changes, so repeated paints reuse it.
    const int side = std::max (1, juce::roundToInt (device.getWidth()));
    auto& icon = iconsAtSize[(size_t) index];
    if (icons[(size_t) index].isValid() && (! icon.isValid() || icon.getWidth() != side))
        icon = Theme::rescaleImage (icons[(size_t) index], side, side);
    // An invalid source icon leaves nothing to draw.
    if (! icon.isValid())
        return;

    juce::Graphics::ScopedSaveState state (g);
    // Drawn in device pixels under the inverse scale, so the icon lands 1:1 without resampling.
    // The saved state restores the transform afterwards.
    g.addTransform (juce::AffineTransform::scale (1.0f / scale));
    g.setColour (colour);
    g.drawImageAt (icon, juce::roundToInt (device.getX()), juce::roundToInt (device.getY()), true);
}
} // namespace qtx::ui
