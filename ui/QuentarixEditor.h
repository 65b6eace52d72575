#pragma once

#include "core/QuentarixProcessor.h"
#include "ui/BelowGrainCache.h"
#include "ui/DesktopOpener.h"
#include "ui/Footer.h"
#include "ui/GrainOverlay.h"
#include "ui/Header.h"
#include "ui/HelpOverlay.h"
#include "ui/Page.h"
#include "ui/TabRail.h"
#include "ui/pages/AmpPage.h"
#include "ui/pages/CabPage.h"
#include "ui/pages/EqPage.h"
#include "ui/pages/PostPage.h"
#include "ui/pages/PrePage.h"
#include "ui/pages/SpectrumAnalyzer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

/** The plug-in's window: header, tab rail, the five section pages, footer, film grain and the
    manual, laid out on a 1600 x 800 design grid scaled by the window's width. Its 33 ms timer
    animates the whole interface. Message thread only; the processor outlives it. */
class QuentarixEditor : public juce::AudioProcessorEditor, private juce::Timer, private juce::FocusChangeListener
{
public:
    explicit QuentarixEditor (QuentarixProcessor&);
    ~QuentarixEditor() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    void showHelp (bool show);
    void selectTab (int index);
    void toggleHelp();
    void setGrainVisible (bool on);

    /** A design rectangle (x, y, w, h on the 1600 x 800 grid) in window pixels. */
    juce::Rectangle<int> scaleRect (float x, float y, float w, float h) const;

    /** Timer ticks since construction. */
    int getTickCount() const { return tickCount; }
    int getCurrentTab() const { return currentTab; }
    qtx::ui::Page& getPage (int tab) const { return *pages[(size_t) tab]; }
    qtx::ui::HelpOverlay* getHelpOverlay() const { return helpOverlay.get(); }

    // The panels, public for the tests that drive the window as a user would.
    QuentarixProcessor& processor;
    const std::shared_ptr<void> fonts;
    qtx::ui::SpectrumAnalyzer analyzer;
    qtx::ui::Header header;
    qtx::ui::TabRail tabRail;
    qtx::ui::Footer footer;

    /** One timer tick, as the timer runs it. */
    void timerCallback() override;

private:
    /** A window wants the keyboard focus itself and takes it when it becomes active, and Tab
        cannot leave a window, so no control could ever be reached: the focus goes on to the
        first control instead. */
    void globalFocusChanged (juce::Component* focused) override;

    float scale() const { return (float) getWidth() / 1600.0f; }
    void easeAccent();
    void refreshVeil();
    void refreshPages();
    void openDonationPage();

    std::unique_ptr<qtx::ui::AmpPage> ampPage;
    std::unique_ptr<qtx::ui::PrePage> prePage;
    std::unique_ptr<qtx::ui::CabPage> cabPage;
    std::unique_ptr<qtx::ui::PostPage> postPage;
    std::unique_ptr<qtx::ui::EqPage> eqPage;
    std::unique_ptr<qtx::ui::HelpOverlay> helpOverlay;
    // Where the keyboard focus goes back to when the manual closes.
    juce::Component::SafePointer<juce::Component> focusBeforeHelp;
    qtx::ui::GrainOverlay grain;
    std::array<qtx::ui::Page*, qtx::ui::TabRail::numTabs> pages {};
    int currentTab = 1;
    int tickCount = 0;
    bool bypassShown = false;
    bool veilShown = false;
    qtx::ui::DesktopOpener browserOpener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuentarixEditor)
};
