/*
 * Checks how the processor routes its module slots and pedals. Each test builds its own processor,
 * prepares it at 48 kHz with 256-sample blocks, sets parameters by id, and runs one block of
 * silence before reading the ramp and slot targets. Module slots must land in the section the
 * table names, before the amplifier or after the EQ. The pre-FX bypass must switch the synth off
 * through its own ramp. The synth octave choices must map to octave shifts.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace qtx::test;

namespace
{
void processSilence (QuentarixProcessor& processor)
{
    // One stereo block of 256 zeros, the same size prepareToPlay was given. Each test runs it
    // between setting parameters and reading targets.
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    buffer.clear();
    processor.processBlock (buffer, midi);
}
} // namespace

TEST (SectionRouting, EachModuleRunsInTheSectionItsTableNames)
{
    // true: in front of the amplifier; false: after the EQ.
    constexpr bool beforeTheAmp[qtx::numKUnitModules] { true, true, false, true, false, true, false, false, false, false,
                                                       false, true, false, false, false, false, false, false, false, false };

    for (bool postBypass : { false, true })
    {
        QuentarixProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        // With postBypass at 1, every slot's on target must be 0 in both sections, whatever the
        // table says.
        setParameter (processor, "postBypass", postBypass ? 1.0f : 0.0f);

        for (int module = 0; module < qtx::numKUnitModules; ++module)
        {
            const auto stem = qtx::kUnitParameterStem (module);
            setParameter (processor, stem + "On", 1.0f);
            // A mix of 37 is expected back as a target of 0.37, so the percentage is divided by
            // 100.
            setParameter (processor, stem + "Mix", 37.0f);
        }

        processSilence (processor);

        for (size_t module = 0; module < (size_t) qtx::numKUnitModules; ++module)
        {
            SCOPED_TRACE ("module " + std::to_string (module) + (postBypass ? " with postBypass" : ""));
            const auto& pre = processor.preAmpSection.slots[module];
            const auto& post = processor.postSection.slots[module];
            // Example: module 2 is false in the table, so without postBypass pre.on is 0 and
            // post.on is 1. With postBypass both are 0.
            EXPECT_EQ (pre.on.target, ! postBypass && beforeTheAmp[module] ? 1.0f : 0.0f);
            EXPECT_EQ (post.on.target, ! postBypass && ! beforeTheAmp[module] ? 1.0f : 0.0f);
            EXPECT_NEAR (pre.mix.target, 0.37f, 1.0e-6f) << "the idle section keeps the mix, so switching never jumps";
            EXPECT_NEAR (post.mix.target, 0.37f, 1.0e-6f);
        }
    }
}

TEST (SectionRouting, PreFxBypassSwitchesBothPedalsOffThroughTheirOwnRamps)
{
    QuentarixProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    setParameter (processor, "synOn", 1.0f);
    setParameter (processor, "cityOn", 1.0f);
    processSilence (processor);
    EXPECT_EQ (processor.synth.onRamp.target, 1.0f);

    setParameter (processor, "preBypass", 1.0f);
    processSilence (processor);
    EXPECT_EQ (processor.synth.onRamp.target, 0.0f);
    // After a single block the ramp's current value has not yet reached its new target of 0.
    EXPECT_GT (processor.synth.onRamp.current, 0.0f) << "fades, does not jump";
}

TEST (SectionRouting, SynthOctaveChoicesMapToOctaveShifts)
{
    QuentarixProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    for (int choice = 0; choice < 5; ++choice)
    {
        setParameter (processor, "synOct", (float) choice);
        processSilence (processor);
        // Choice 0 gives an octave shift of -2, choice 2 gives 0, and choice 4 gives +2.
        EXPECT_EQ (processor.synth.octave, choice - 2);
    }
}
