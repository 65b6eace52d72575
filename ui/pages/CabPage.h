#pragma once

#include "ui/Page.h"
#include "ui/pages/CabSlot.h"

namespace qtx::ui
{
/** The CAB tab: the panels of the two cabinet slots side by side over a faint grid. */
class CabPage : public Page
{
public:
    explicit CabPage (QuentarixProcessor& processor);
    ~CabPage() override;

    void refresh() override;
    void layoutPage() override;
    /** The grid, in the accent colour: the editor drops the cached background when the accent moves. */
    void paintBackgroundArt (juce::Graphics&) override;

    CabSlot slotA, slotB;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CabPage)
};
} // namespace qtx::ui
