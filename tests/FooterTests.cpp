/*
 * Tests the footer's gate, compressor and doubler sections, each with a switch and a dial, its
 * tuner switch and readout, and its donate button. One table of sections, reaching each widget by
 * member pointer, feeds both the generated gesture cases and the dimming test. Tuner tests play
 * sine notes through the processor in 33 ms ticks, calling the footer's tick after each, and check
 * what the readout shows. Drawing tests place the footer at the bottom of a window, give the
 * accent a green colour, snapshot at 1x and 2x, and measure how green chosen design points are.
 */
#include "WidgetGestureTable.h"
#include "ui/Footer.h"
#include "ui/Theme.h"

#include <cmath>

namespace qtx::test
{
namespace
{
    using ui::Footer;

    constexpr double rate = 48000.0;
    // Given to every footer built here; the donate button's title is checked against it.
    const juce::String donationAddress { "https://example.org/donate" };

    // Matches the component factory that WidgetGestureCase takes, so the gesture table can build
    // footers as well.
    std::unique_ptr<Footer> makeFooter (QuentarixProcessor& processor)
    {
        auto footer = std::make_unique<Footer> (processor, donationAddress);
        footer->setBounds (0, 0, 1600, 112);
        return footer;
    }

    juce::Point<float> centreOf (const juce::Component& c) { return c.getLocalBounds().toFloat().getCentre(); }

    /** One section of the footer: its switch, its dial, and where a quarter turn of the dial lands. */
    struct Section
    {
        std::string name;
        juce::String switchID, dialID;
        // Member pointers let one table reach a section's switch and dial on any Footer.
        ui::ModuleToggle Footer::*toggle;
        ui::DialKnob Footer::*dial;
        // The dial's value before a drag and after a quarter turn. Gate goes -80 to -62.5, a
        // quarter of a 70-wide range; compressor and doubler each move 25, a quarter of 100.
        float dialStart, dialAfterQuarterTurn;
    };

    const std::vector<Section> sections {
        { "Gate", "gateOn", "gateThresh", &Footer::gateToggle, &Footer::gateDial, -80.0f, -62.5f },
        { "Comp", "compOn", "comp", &Footer::compToggle, &Footer::compDial, 10.0f, 35.0f },
        { "Doubler", "doublerOn", "doubler", &Footer::doublerToggle, &Footer::doublerDial, 50.0f, 75.0f },
    };

    // Three cases per section: one dial drag and two switch clicks.
    std::vector<WidgetGestureCase> footerGestureCases()
    {
        std::vector<WidgetGestureCase> cases;
        for (const auto& section : sections)
        {
            // 240 pixels span a dial's range: 60 pixels up is a quarter of it.
            cases.push_back ({ "Footer" + section.name + "DialDragUp", section.dialID, section.dialStart, makeFooter,
                               [dial = section.dial] (juce::Component& c, Pointer&)
                               {
                                   // The footer comes in as a plain component, so it is cast back
                                   // to reach the dial through the member pointer. The six
                                   // 10-pixel drag events give at least six changes.
                                   auto& knob = dynamic_cast<Footer&> (c).*dial;
                                   Pointer pointer (knob);
                                   const auto centre = centreOf (knob);
                                   pointer.down (centre);
                                   for (int dy = 10; dy <= 60; dy += 10)
                                       pointer.drag (centre.translated (0.0f, (float) -dy));
                                   pointer.up (centre.translated (0.0f, -60.0f));
                               },
                               1, section.dialAfterQuarterTurn, 6 });
            // From 0 a click turns the switch on, from 1 it turns it off, so the expected value is
            // 1 - start.
            for (const float start : { 0.0f, 1.0f })
                cases.push_back ({ "Footer" + section.name + (start > 0.5f ? "SwitchClickOff" : "SwitchClickOn"),
                                   section.switchID, start, makeFooter,
                                   [toggle = section.toggle] (juce::Component& c, Pointer&)
                                   {
                                       auto& button = dynamic_cast<Footer&> (c).*toggle;
                                       Pointer (button).click (centreOf (button));
                                   },
                                   1, 1.0f - start });
        }
        return cases;
    }

    INSTANTIATE_TEST_SUITE_P (Footer, WidgetGestures, ::testing::ValuesIn (footerGestureCases()), widgetGestureCaseName);

    //==========================================================================

    TEST (Footer, EachSwitchDimsOnlyItsOwnDial)
    {
        // Every section is switched on first, so each check starts with all dials fully lit.
        QuentarixProcessor processor;
        for (const auto& section : sections)
            setParameter (processor, section.switchID, 1.0f);
        auto footer = makeFooter (processor);

        for (const auto& off : sections)
        {
            SCOPED_TRACE (off.name);
            setParameter (processor, off.switchID, 0.0f);
            for (const auto& section : sections)
                EXPECT_FLOAT_EQ (((*footer).*section.dial).glowLevel, section.name == off.name ? 0.35f : 1.0f);

            // Switched back on before the next section, so only one section is off at a time.
            setParameter (processor, off.switchID, 1.0f);
            EXPECT_FLOAT_EQ (((*footer).*off.dial).glowLevel, 1.0f);
        }
    }

    TEST (Footer, DialsAndDonateCarryTheirTitles)
    {
        QuentarixProcessor processor;
        auto footer = makeFooter (processor);
        EXPECT_EQ (footer->gateDial.getTitle(), "GATE");
        EXPECT_EQ (footer->compDial.getTitle(), "COMPRESSOR");
        EXPECT_EQ (footer->doublerDial.getTitle(), "DOUBLER");
        EXPECT_EQ (footer->tunerToggle.getTitle(), "Tuner on/off");
        EXPECT_EQ (footer->donateButton.getTitle(), "Donate (example.org/donate)");

        int donations = 0;
        // The click must call onDonate exactly once.
        footer->onDonate = [&] { ++donations; };
        Pointer (footer->donateButton).click (centreOf (footer->donateButton));
        EXPECT_EQ (donations, 1);
    }

    //==========================================================================
    // The tuner

    std::vector<float> note (double hz, double seconds)
    {
        // seconds x rate samples of a sine at amplitude 0.3.
        std::vector<float> x ((size_t) (seconds * rate));
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / rate));
        return x;
    }

    /** Plays a note (or silence) through the processor while the editor ticks every 33 ms. */
    void play (QuentarixProcessor& processor, Footer& footer, const std::vector<float>& signal)
    {
        // 0.033 x 48000 = 1584 samples per tick; the last slice may be shorter.
        const size_t perTick = (size_t) (0.033 * rate);
        for (size_t pos = 0; pos < signal.size(); pos += perTick)
        {
            const auto end = std::min (signal.size(), pos + perTick);
            processInBlocks (processor, { signal.begin() + (long) pos, signal.begin() + (long) end }, { 480 });
            footer.tick();
        }
    }

    struct TunerSwitch
    {
        std::string name;
        std::function<void (Footer&)> flip;
    };

    // Lets gtest print a case by its name.
    void PrintTo (const TunerSwitch& s, std::ostream* os) { *os << s.name; }

    class FooterTuner : public ::testing::TestWithParam<TunerSwitch>
    {
    };

    // The same test runs with the tuner flipped by a click on its switch and by a click on its
    // readout.
    INSTANTIATE_TEST_SUITE_P (
        Footer, FooterTuner,
        ::testing::Values (TunerSwitch { "ByItsSwitch", [] (Footer& f) { Pointer (f.tunerToggle).click (centreOf (f.tunerToggle)); } },
                           TunerSwitch { "ByTheReadout", [] (Footer& f) { Pointer (f.tunerDisplay).click (centreOf (f.tunerDisplay)); } }),
        [] (const auto& row) { return row.param.name; });

    TEST_P (FooterTuner, SwitchedOnItShowsNoNotePlayedWhileItWasOff)
    {
        QuentarixProcessor processor;
        processor.prepareToPlay (rate, 480);
        auto footer = makeFooter (processor);
        const auto& display = footer->tunerDisplay;

        GetParam().flip (*footer);
        ASSERT_TRUE (processor.tunerActive.load());
        play (processor, *footer, note (440.0, 0.5));
        ASSERT_TRUE (display.hasPitch);
        EXPECT_EQ (display.note, "A4");

        // Switched off, then a 110 Hz note is played. The readout must be inactive and hold no
        // pitch.
        GetParam().flip (*footer);
        ASSERT_FALSE (processor.tunerActive.load());
        play (processor, *footer, note (110.0, 0.5));
        EXPECT_FALSE (display.active);
        EXPECT_FALSE (display.hasPitch);

        GetParam().flip (*footer);
        ASSERT_TRUE (processor.tunerActive.load());
        // Switched back on with no new audio. For ten ticks the readout must stay empty, not show
        // the 110 Hz note played while the tuner was off.
        for (int tick = 0; tick < 10; ++tick)
        {
            footer->tick();
            ASSERT_TRUE (display.active);
            ASSERT_FALSE (display.hasPitch) << "tick " << tick << " showed " << display.note;
        }

        // Only the note played after switching on may appear: 220 Hz reads A3, within 0.5 Hz.
        play (processor, *footer, note (220.0, 0.5));
        EXPECT_TRUE (display.hasPitch);
        EXPECT_EQ (display.note, "A3");
        EXPECT_NEAR (display.hz, 220.0f, 0.5f);
    }

    TEST (Footer, SwitchAndReadoutFollowTheTunerFlagWithinOneTick)
    {
        QuentarixProcessor processor;
        processor.prepareToPlay (rate, 480);
        auto footer = makeFooter (processor);

        // The flag is set directly, not by a click. One tick must bring both the switch and the
        // readout in line, each way.
        for (const bool active : { true, false, true })
        {
            processor.tunerActive = active;
            footer->tick();
            EXPECT_EQ (footer->tunerToggle.on, active);
            EXPECT_EQ (footer->tunerDisplay.active, active);
        }
    }

    TEST (Footer, ASteadyTickRepaintsNothing)
    {
        QuentarixProcessor processor;
        processor.prepareToPlay (rate, 480);
        auto footer = makeFooter (processor);
        // Forty ticks let the footer settle before counting, so the next ten steady ticks must
        // repaint nothing.
        for (int tick = 0; tick < 40; ++tick)
            footer->tick();

        auto& counter = RepaintCounter::installOn (*footer);
        for (int tick = 0; tick < 10; ++tick)
            footer->tick();
        EXPECT_EQ (counter.repaints, 0);

        // Opening the gate is a change the next tick must repaint.
        processor.gateOpen = true;
        footer->tick();
        EXPECT_GT (counter.repaints, 0) << "the gate lamp moved";
    }

    //==========================================================================
    // What is drawn

    class FooterDrawing : public ::testing::TestWithParam<float>
    {
    protected:
        // The footer fills the window's bottom 112 rows, 688 + 112 = 800, at its full design
        // width.
        FooterDrawing()
        {
            // Green stands out from the grey panel.
            processor.accentColour = juce::Colour (0xff00ff00);
            processor.accentLightColour = juce::Colour (0xff00ff00);
            window.setBounds (0, 0, 1600, 800);
            window.addAndMakeVisible (*footer);
            footer->setBounds (0, 688, 1600, 112);
        }

        // Restores the theme's accent colours saved at construction, so the green does not carry
        // into later tests.
        ~FooterDrawing() override
        {
            ui::Theme::accent = savedAccent;
            ui::Theme::accentLight = savedAccentLight;
        }

        /** How much greener than red and blue the footer is at a design point. */
        float greenAt (juce::Point<float> p)
        {
            // Greenness is green minus the larger of red and blue: 1 for pure green, 0 for any
            // grey.
            const auto c = pixelAt (snapshot (*footer, GetParam()), p, GetParam());
            return c.getFloatGreen() - std::max (c.getFloatRed(), c.getFloatBlue());
        }

        // Forty ticks, so animated lamps and meters have reached their targets before a snapshot.
        void settle()
        {
            for (int tick = 0; tick < 40; ++tick)
                footer->tick();
        }

        juce::Colour savedAccent = ui::Theme::accent, savedAccentLight = ui::Theme::accentLight;
        const std::shared_ptr<void> fonts = ui::Theme::acquireFonts(); // as the editor holds them
        QuentarixProcessor processor;
        juce::Component window;
        std::unique_ptr<Footer> footer = std::make_unique<Footer> (processor, donationAddress);
    };

    INSTANTIATE_TEST_SUITE_P (Scales, FooterDrawing, ::testing::Values (1.0f, 2.0f));

    TEST_P (FooterDrawing, GainReductionFillsTheMeterOnlyWhileTheCompressorIsOn)
    {
        // The left and right ends of the gain-reduction meter. With 9 of its 18 dB, the start is
        // lit and the end is not.
        const juce::Point<float> meterStart { 455.0f, 82.0f }, meterEnd { 512.0f, 82.0f };
        setParameter (processor, "compOn", 1.0f);

        processor.compressor.gainReductionDb = 9.0f; // half of the meter's 18 dB
        settle();
        EXPECT_GT (greenAt (meterStart), 0.8f);
        EXPECT_LT (greenAt (meterEnd), 0.1f);

        // 30 dB is past the meter's range, so the meter fills to its end.
        processor.compressor.gainReductionDb = 30.0f;
        settle();
        EXPECT_GT (greenAt (meterEnd), 0.8f);

        // Checked without settling: switching the compressor off must empty the meter at once.
        setParameter (processor, "compOn", 0.0f);
        EXPECT_LT (greenAt (meterStart), 0.1f) << "only the grey track stays";
    }

    TEST_P (FooterDrawing, CaptionGlowsOnlyWhileItsSectionIsOn)
    {
        // The glow of "COMP", right-aligned in its caption box, in the accent green.
        const auto captionGlow = [this]
        {
            // The highest greenness over a 50 x 28 box of design points around the caption.
            const auto image = snapshot (*footer, GetParam());
            float most = 0.0f;
            for (float x = 420.0f; x < 470.0f; x += 1.0f)
                for (float y = 16.0f; y < 44.0f; y += 1.0f)
                {
                    const auto c = pixelAt (image, { x, y }, GetParam());
                    most = std::max (most, c.getFloatGreen() - std::max (c.getFloatRed(), c.getFloatBlue()));
                }
            return most;
        };

        setParameter (processor, "compOn", 1.0f);
        EXPECT_GT (captionGlow(), 0.03f);
        setParameter (processor, "compOn", 0.0f);
        EXPECT_LT (captionGlow(), 0.01f);
        setParameter (processor, "compOn", 1.0f);
        EXPECT_GT (captionGlow(), 0.03f);
    }

    TEST_P (FooterDrawing, GateLampLightsWhileTheGateIsOpenAndOn)
    {
        // The lamp must be bright while the gate is open, dim but above 0.1 while it is closed,
        // and under 0.05 when the gate is switched off even though it is open.
        const juce::Point<float> lamp { 226.0f, 82.0f };
        setParameter (processor, "gateOn", 1.0f);

        processor.gateOpen = true;
        settle();
        EXPECT_GT (greenAt (lamp), 0.8f);

        processor.gateOpen = false;
        settle();
        EXPECT_LT (greenAt (lamp), 0.4f);
        EXPECT_GT (greenAt (lamp), 0.1f) << "a closed gate's lamp still glimmers";

        processor.gateOpen = true;
        setParameter (processor, "gateOn", 0.0f);
        settle();
        EXPECT_LT (greenAt (lamp), 0.05f) << "a switched-off gate shows a dim square";
    }
} // namespace
} // namespace qtx::test
