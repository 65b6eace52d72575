/*
 * Lays out the CAB tab as two CabSlot panels for slots 0 and 1, each placed at a seat from the art
 * layout, over a faint grid drawn in the accent colour; refresh passes straight on to both panels.
 */
#include "ui/pages/CabPage.h"

#include "assets/ArtLayout.h"
#include "ui/Theme.h"

#include <BinaryData.h>

namespace qtx::ui
{
namespace
{
// The grid's pitch is the page width divided by this, so a 960-pixel-wide page draws a line every
// 20 pixels in both directions.
constexpr int gridCells = 48; // across the page's width
constexpr juce::uint8 gridAlpha = 6;
} // namespace

CabPage::CabPage (QuentarixProcessor& owner)
    : Page (owner, { 0.0f, (float) art::pageHeight, 0.0f, (float) art::pageWidth }, BinaryData::page_dark_jpg,
            BinaryData::page_dark_jpgSize),
      slotA (owner, 0),
      slotB (owner, 1)
{
    addAndMakeVisible (slotA);
    addAndMakeVisible (slotB);
}

CabPage::~CabPage() = default;

void CabPage::refresh()
{
    slotA.refresh();
    slotB.refresh();
}

void CabPage::layoutPage()
{
    CabSlot* slots[] { &slotA, &slotB };
    for (int i = 0; i < 2; ++i)
    {
        // Each seat is given in design units; designRect maps it to the page's current size, and
        // the bounds are rounded to whole pixels.
        const auto& seat = art::cab::slots[i];
        const auto area = designRect (seat.x1, seat.y1, seat.x2, seat.y2);
        slots[i]->setBounds (juce::roundToInt (area.getX()), juce::roundToInt (area.getY()),
                             juce::roundToInt (area.getWidth()), juce::roundToInt (area.getHeight()));
    }
}

void CabPage::paintBackgroundArt (juce::Graphics& g)
{
    const float width = (float) getWidth(), height = (float) getHeight();
    const float step = width / (float) gridCells;
    // A zero-width page gives a zero step, with which neither loop below would ever end.
    if (step <= 0.0f)
        return;

    g.setColour (Theme::accent.withAlpha (gridAlpha));
    for (int k = 0; (float) k * step < width; ++k)
        g.fillRect ((int) ((float) k * step), 0, 1, getHeight());
    for (int k = 0; (float) k * step < height; ++k)
        g.fillRect (0, (int) ((float) k * step), getWidth(), 1);
}
} // namespace qtx::ui
