/*
 * Builds the plug-in window, places its panels on a 1600-wide design grid and drives the whole
 * interface from one 33 ms timer. The five pages sit in one Page* array indexed by tab, and only
 * the current page is visible. selectTab keeps that page, the processor's stored tab and the tab
 * rail in step. Each tick eases the accent towards the channel's colour, then refreshes the
 * analyzer, rail, veil, header, footer and pages, moves the film grain and reports browser
 * failures. The manual is created on first use and shown above the pages, with the grain kept on
 * top of it.
 */
#include "ui/QuentarixEditor.h"

#include "ui/DonationPage.h"
#include "ui/SectionVeil.h"
#include "ui/Theme.h"

namespace
{
constexpr int designWidth = 1600;
constexpr int numTabs = qtx::ui::TabRail::numTabs;
} // namespace

QuentarixEditor::QuentarixEditor (QuentarixProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      fonts (qtx::ui::Theme::acquireFonts()),
      header (p),
      tabRail (p),
      footer (p, qtx::ui::donationPageUrl)
{
    grain.setInterceptsMouseClicks (false, false);

    ampPage = std::make_unique<qtx::ui::AmpPage> (p);
    prePage = std::make_unique<qtx::ui::PrePage> (p);
    cabPage = std::make_unique<qtx::ui::CabPage> (p);
    postPage = std::make_unique<qtx::ui::PostPage> (p);
    eqPage = std::make_unique<qtx::ui::EqPage> (p);
    // Array order is tab order and matches the indices of TabRail::tabLabel; the creation order
    // above does not matter.
    pages = { prePage.get(), ampPage.get(), cabPage.get(), postPage.get(), eqPage.get() };

    addAndMakeVisible (header);
    addAndMakeVisible (tabRail);
    addAndMakeVisible (footer);
    for (auto* page : pages)
    {
        page->analyzer = &analyzer;
        // Added hidden; selectTab below makes only the current page visible.
        addChildComponent (page);
    }
    // Added after the pages so it stacks above them. Because it ignores clicks (set above), it
    // never takes mouse events from them.
    addAndMakeVisible (grain);
    setCachedComponentImage (new qtx::ui::BelowGrainCache (*this, grain));

    tabRail.onSelect = [this] (int index) { selectTab (index); };
    header.onManual = [this] { toggleHelp(); };
    header.onGrainChanged = [this] (bool on) { setGrainVisible (on); };
    footer.onDonate = [this] { openDonationPage(); };

    setResizable (true, true);
    setResizeLimits (1200, 600, 2560, 1280);
    // The fixed 2:1 aspect keeps the window on the 1600 x 800 grid, so scale(), taken from the
    // width alone, also fits the height.
    getConstrainer()->setFixedAspectRatio (2.0);
    setSize (1600, 800);

    // Restores the tab stored in the processor; selectTab clamps it into range.
    selectTab (processor.selectedTab);
    startTimer (33);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

QuentarixEditor::~QuentarixEditor()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    stopTimer();
}

void QuentarixEditor::globalFocusChanged (juce::Component* focused)
{
    // Reacts only when the focus lands on the top-level window itself, not on the editor or one of
    // its children.
    if (focused != nullptr && focused != this && focused == getTopLevelComponent())
        grabKeyboardFocus();
}

juce::Rectangle<int> QuentarixEditor::scaleRect (float x, float y, float w, float h) const
{
    const float s = scale();
    // Each field is rounded on its own. At width 1200, s = 0.75, so the header's (0, 0, 1600, 64)
    // becomes (0, 0, 1200, 48).
    return { juce::roundToInt (s * x), juce::roundToInt (s * y), juce::roundToInt (s * w), juce::roundToInt (s * h) };
}

void QuentarixEditor::paint (juce::Graphics& g)
{
    // Theme colours are global, so whichever component paints first must already see the
    // processor's current accent.
    qtx::ui::Theme::accent = processor.accentColour;
    qtx::ui::Theme::accentLight = processor.accentLightColour;
    g.fillAll (qtx::ui::Theme::background);
}

void QuentarixEditor::paintOverChildren (juce::Graphics& g)
{
    qtx::ui::Theme::accent = processor.accentColour;
    qtx::ui::Theme::accentLight = processor.accentLightColour;

    // paintOverChildren draws above every child, including the manual. The shades are therefore
    // skipped while the manual is visible.
    if (helpOverlay != nullptr && helpOverlay->isVisible())
        return;

    if (header.bypassed)
    {
        // Plug-in bypass takes priority over the section veil. The shade starts below the header,
        // and the min keeps `top` within the window.
        const int top = std::min (getHeight(), header.getBottom());
        g.setColour (juce::Colour (0x80030201));
        g.fillRect (0, top, getWidth(), getHeight() - top);
    }
    else if (tabRail.isSectionOff (currentTab))
    {
        qtx::ui::SectionVeil::paint (g, pages[(size_t) currentTab]->getBounds(), scale(),
                                     qtx::ui::TabRail::tabLabel (currentTab));
    }
}

void QuentarixEditor::resized()
{
    header.setBounds (scaleRect (0, 0, designWidth, 64));
    tabRail.setBounds (scaleRect (0, 64, 96, 624));
    for (auto* page : pages)
        page->setBounds (scaleRect (96, 64, 1504, 624));

    // The footer takes everything from design y 688 down to the window's real bottom, so rounding
    // cannot leave a gap. At 1600 x 800 it is 112 px tall.
    const int footerTop = juce::roundToInt (scale() * 688.0f);
    footer.setBounds (0, footerTop, getWidth(), getHeight() - footerTop);
    grain.setBounds (getLocalBounds());
    if (helpOverlay != nullptr)
        helpOverlay->setBounds (getLocalBounds());
}

void QuentarixEditor::timerCallback()
{
    easeAccent();
    analyzer.update (processor);
    tabRail.refreshSectionStates();
    refreshVeil();
    header.tick();
    footer.tick();
    refreshPages();

    const auto moveGrain = [this]
    {
        // The grain frame advances every third tick, about ten times a second, while flicker runs
        // on every tick.
        if (++tickCount % 3 == 0)
            grain.advanceFrame();
        grain.flicker();
    };
    // Asked for on every tick: the component owns its cached image, and replacing it deletes
    // the one installed here.
    if (auto* belowGrain = dynamic_cast<qtx::ui::BelowGrainCache*> (getCachedComponentImage()))
        belowGrain->keepPictureWhile (moveGrain);
    else
        moveGrain();

    // The whole editor is repainted only when the bypass state changes, because the shade is drawn
    // in paintOverChildren.
    if (header.bypassed != bypassShown)
    {
        bypassShown = header.bypassed;
        repaint();
    }

    // Failures that the opener detects after open() returned are collected here on each tick and
    // shown as warnings.
    for (const auto& address : browserOpener.takeFailures())
        header.showWarning ("Donation page", "Could not open a web browser for " + address + ".");
}

void QuentarixEditor::easeAccent()
{
    const auto* channel = processor.apvts.getRawParameterValue ("channel");
    // The channel value is rounded and clamped to 0..2, so it always indexes the three-entry
    // accent tables.
    const int ch = juce::jlimit (0, 2, (int) std::round (channel->load()));
    const auto target = qtx::ui::Theme::channelAccent[ch];
    const auto targetLight = qtx::ui::Theme::channelAccentLight[ch];

    // Each tick eases both colours towards their targets with a factor of 0.25.
    const auto eased = qtx::ui::Theme::easeColour (processor.accentColour, target, 0.25f);
    const auto easedLight = qtx::ui::Theme::easeColour (processor.accentLightColour, targetLight, 0.25f);
    const bool moved = eased != processor.accentColour || easedLight != processor.accentLightColour;

    const float distance = std::abs (eased.getFloatRed() - target.getFloatRed())
                           + std::abs (eased.getFloatGreen() - target.getFloatGreen())
                           + std::abs (eased.getFloatBlue() - target.getFloatBlue());
    // Distance is the summed absolute RGB difference. At 0.01 or less the colours snap to the
    // targets, so easing ends instead of creeping. For example, differences of 0.004, 0.003 and
    // 0.002 sum to 0.009 and snap.
    const bool arrived = distance <= 0.01f;
    processor.accentColour = arrived ? target : eased;
    processor.accentLightColour = arrived ? targetLight : easedLight;

    // Once the eased colours stop changing, ticks return here without any repaint.
    if (! moved)
        return;

    qtx::ui::Theme::accent = processor.accentColour;
    qtx::ui::Theme::accentLight = processor.accentLightColour;
    // The cab page bakes the accent into its cached background, so the cache is dropped to make it
    // re-render.
    cabPage->cachedBackground = {}; // its art is drawn in the accent
    cabPage->repaint();
    repaint();
}

void QuentarixEditor::refreshVeil()
{
    // Repaints only when the current tab's on/off state changes, since the veil is drawn in
    // paintOverChildren.
    const bool off = tabRail.isSectionOff (currentTab);
    if (off == veilShown)
        return;

    veilShown = off;
    repaint();
}

void QuentarixEditor::refreshPages()
{
    // The amp page is refreshed on every tick whether it is shown or not. Tab 1 is the amp page,
    // so it is skipped below to avoid refreshing it twice.
    ampPage->refresh();
    if (currentTab != 1)
        pages[(size_t) currentTab]->refresh();
}

void QuentarixEditor::selectTab (int index)
{
    // Clamped so that an out-of-range index from the processor or the rail still selects a real
    // page.
    currentTab = juce::jlimit (0, numTabs - 1, index);
    processor.selectedTab = currentTab;
    for (int i = 0; i < numTabs; ++i)
        pages[(size_t) i]->setVisible (i == currentTab);
    tabRail.selectedTab = currentTab;
    tabRail.repaint();
}

void QuentarixEditor::toggleHelp()
{
    // Shows the manual when it does not exist yet or is hidden, and hides it otherwise.
    showHelp (helpOverlay == nullptr || ! helpOverlay->isVisible());
}

void QuentarixEditor::showHelp (bool show)
{
    if (! show)
    {
        if (helpOverlay != nullptr && helpOverlay->isVisible())
        {
            helpOverlay->setVisible (false);
            // The SafePointer is null if that component was deleted. isShowing avoids handing
            // focus to a component that is off screen.
            if (focusBeforeHelp != nullptr && focusBeforeHelp->isShowing())
                focusBeforeHelp->grabKeyboardFocus();
        }
        return;
    }

    if (helpOverlay == nullptr)
    {
        helpOverlay = std::make_unique<qtx::ui::HelpOverlay> (qtx::ui::donationPageUrl);
        // Closing from inside the overlay goes through showHelp(false), so the earlier focus is
        // restored.
        helpOverlay->onClose = [this] { showHelp (false); };
        addChildComponent (*helpOverlay);
    }

    // Recorded only on the change from hidden to shown, so showing it again while visible cannot
    // overwrite this with the overlay's own focus.
    if (! helpOverlay->isVisible())
        focusBeforeHelp = juce::Component::getCurrentlyFocusedComponent();

    // Sized on every show; resized() keeps it matched after that.
    helpOverlay->setBounds (getLocalBounds());
    helpOverlay->setVisible (true);
    helpOverlay->toFront (true);
    // The grain is put back above the overlay without taking the focus.
    grain.toFront (false);
    if (helpOverlay->isShowing()) // only a window on screen can hold the keyboard focus
        helpOverlay->grabKeyboardFocus();
}

void QuentarixEditor::setGrainVisible (bool on)
{
    grain.setVisible (on);
}

void QuentarixEditor::openDonationPage()
{
    // A false return means the browser could not even be started. Failures found later arrive
    // through takeFailures in timerCallback.
    if (! browserOpener.open (qtx::ui::donationPageUrl))
        header.showWarning ("Donation page", "Could not start a web browser for " + juce::String (qtx::ui::donationPageUrl) + ".");
}
