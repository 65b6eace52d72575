/*
 * Tests QuentarixProcessor's per-slot cabinet state without the editor. It covers
 * syncCabinetSettings copying parameters into cabinets[0] and cabinets[1], and impulse files
 * loaded, restored from a state tree, refused or cleared, together with the status text and saved
 * paths that result. setReal and getReal work in each parameter's real range rather than in the
 * normalised 0 to 1 range. Slot 0 uses irPath and unsuffixed IDs; slot 1 uses irPathB and IDs
 * ending in 2.
 */
#include "TestFiles.h"

#include "core/QuentarixProcessor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using qtx::test::TemporaryFolder;

void setReal (QuentarixProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    // The value is converted through convertTo0to1 so tests can write real units such as 46.2 or
    // 4.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float getReal (QuentarixProcessor& processor, const juce::String& id)
{
    // The raw parameter value is already in real units, so no conversion is needed.
    return processor.apvts.getRawParameterValue (id)->load();
}

// pathB defaults to empty, so a call with one path also clears slot B's saved path.
juce::ValueTree impulseState (const juce::String& pathA, const juce::String& pathB = {})
{
    juce::ValueTree state (QuentarixProcessor::stateType);
    state.setProperty ("irPath", pathA, nullptr);
    state.setProperty ("irPathB", pathB, nullptr);
    return state;
}

class CabinetSlotControl : public ::testing::Test
{
protected:
    QuentarixProcessor processor;
    TemporaryFolder temp;
};

TEST_F (CabinetSlotControl, SyncCopiesSimulationSettingsAndModeOfEachSlot)
{
    setReal (processor, "speaker", 4);
    setReal (processor, "mic", 3);
    setReal (processor, "micPos", 46.2f);
    setReal (processor, "cabinet2", 2);
    setReal (processor, "micDist2", 100);
    setReal (processor, "cabMode2", 1);
    processor.syncCabinetSettings();

    const auto& a = processor.cabinets[0].simSettings;
    EXPECT_EQ (a.speaker, 4);
    EXPECT_EQ (a.mic, 3);
    // micPos is stored as a fraction: 46.2 becomes 0.462, and micDist 100 becomes 1 below.
    EXPECT_NEAR (a.micPos, 0.462f, 1.0e-6f);
    EXPECT_FALSE (processor.cabinets[0].useLoadedIR);

    const auto& b = processor.cabinets[1].simSettings;
    EXPECT_EQ (b.cabinet, 2);
    EXPECT_NEAR (b.micDist, 1.0f, 1.0e-6f);
    EXPECT_TRUE (processor.cabinets[1].useLoadedIR);
}

// Paths that name nothing loadable: each is recorded as missing and reported, and the
// saved state keeps naming it.
TEST_F (CabinetSlotControl, UnloadablePathsAreReportedAsMissing)
{
    const auto fifo = temp["pipe.wav"];
    // Creates a POSIX named pipe; the test stops if that fails.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    temp["folder.wav"].createDirectory();

    struct Case { juce::String path, status; };
    // A path in a folder that does not exist, a directory, a relative path, a pipe and a device
    // are all unloadable. Each status drops only the last extension, so studio.room.wav shows as
    // studio.room, and the case is kept as it is.
    const Case cases[] {
        { temp["deleted"].getChildFile ("studio.room.wav").getFullPathName(), "NOT FOUND: studio.room" },
        { temp["folder.wav"].getFullPathName(), "NOT FOUND: folder" },
        { "relative/cab.wav", "NOT FOUND: cab" },
        { fifo.getFullPathName(), "NOT FOUND: pipe" },
        { "/dev/zero", "NOT FOUND: zero" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        processor.restoreImpulseFiles (impulseState ({}, c.path));

        EXPECT_EQ (processor.missingImpulsePath[1], c.path);
        EXPECT_EQ (processor.getImpulseStatusText (1), c.status);
        EXPECT_EQ (processor.getImpulseStatusText (0), "NO IR LOADED");
        // The saved state still names the missing file, so saving does not lose the reference.
        EXPECT_EQ (processor.createStateTree()["irPathB"].toString(), c.path);
        EXPECT_EQ (processor.cabinets[1].irBuffer.getNumSamples(), 0);
    }

    // Restoring empty paths clears the missing record and the saved path.
    processor.restoreImpulseFiles (impulseState ({}, {}));
    EXPECT_EQ (processor.getImpulseStatusText (1), "NO IR LOADED");
    EXPECT_EQ (processor.createStateTree()["irPathB"].toString(), "");
}

TEST_F (CabinetSlotControl, RefusedFileChangesNothing)
{
    const auto tooShort = temp["ten.wav"];
    ASSERT_TRUE (qtx::test::writeImpulseWav (tooShort, 10));
    processor.restoreImpulseFiles (impulseState ("/nowhere/old.wav"));

    // A refused file keeps the earlier missing path, its status and SIM mode.
    EXPECT_FALSE (processor.loadImpulseFile (0, tooShort));
    EXPECT_EQ (getReal (processor, "cabMode"), 0.0f);
    EXPECT_EQ (processor.missingImpulsePath[0], "/nowhere/old.wav");
    EXPECT_EQ (processor.getImpulseStatusText (0), "NOT FOUND: old");
}

TEST_F (CabinetSlotControl, ClearSwitchesToSimAndForgetsTheMissingPath)
{
    processor.restoreImpulseFiles (impulseState ("/nowhere/a.wav", "/nowhere/b.wav"));
    setReal (processor, "cabMode2", 1);

    // Out-of-range indices are clamped: 7 acts on slot B and -1 reads slot A.
    processor.clearImpulse (7); // out of range: slot B

    EXPECT_EQ (getReal (processor, "cabMode2"), 0.0f);
    EXPECT_EQ (processor.getImpulseStatusText (1), "NO IR LOADED");
    EXPECT_EQ (processor.getImpulseStatusText (-1), "NOT FOUND: a"); // out of range: slot A
    EXPECT_FALSE (processor.cabinets[1].useLoadedIR);
}

// The tests below load real impulse files, so they need the cabinet slot's file loading.
class CabinetSlotFileLoad : public CabinetSlotControl
{
protected:
    juce::File impulse (const juce::String& name, int numSamples)
    {
        const auto file = temp[name];
        EXPECT_TRUE (qtx::test::writeImpulseWav (file, numSamples));
        return file;
    }

    // The length of the impulse actually in use, simulated or loaded.
    int effectiveImpulseLength (int slot) { return processor.cabinets[slot].copyImpulseResponse().getNumSamples(); }
};

TEST_F (CabinetSlotFileLoad, LoadSwitchesToIrAndClearReturnsToSim)
{
    const auto file = impulse ("Vintage 412.wav", 1000);

    ASSERT_TRUE (processor.loadImpulseFile (0, file));
    EXPECT_EQ (getReal (processor, "cabMode"), 1.0f);
    EXPECT_TRUE (processor.cabinets[0].useLoadedIR);
    EXPECT_EQ (processor.getImpulseStatusText (0), "Vintage 412");
    EXPECT_EQ (processor.createStateTree()["irPath"].toString(), file.getFullPathName());

    // Switching to SIM keeps the loaded file, so both the status and the saved state still name
    // it.
    setReal (processor, "cabMode", 0); // a file loaded in SIM mode is still named
    processor.syncCabinetSettings();
    EXPECT_EQ (processor.getImpulseStatusText (0), "Vintage 412");
    EXPECT_EQ (processor.createStateTree()["irPath"].toString(), file.getFullPathName());

    processor.clearImpulse (0);
    EXPECT_EQ (getReal (processor, "cabMode"), 0.0f);
    EXPECT_EQ (processor.getImpulseStatusText (0), "NO IR LOADED");
    EXPECT_EQ (processor.createStateTree()["irPath"].toString(), "");
}

TEST_F (CabinetSlotFileLoad, RestoringTheLoadedPathKeepsTheFileAndClearsNotFound)
{
    const auto file = impulse ("a.wav", 1000);
    processor.restoreImpulseFiles (impulseState (file.getFullPathName()));
    // Restoring with an empty path B and then a missing path B checks that the later restore below
    // clears B's missing status.
    processor.restoreImpulseFiles (impulseState (file.getFullPathName(), "/nowhere/b.wav"));
    ASSERT_EQ (processor.cabinets[0].irBuffer.getNumSamples(), 1000);

    // The file is rewritten with 500 samples, so if the restore reread the file the length would
    // change.
    ASSERT_TRUE (qtx::test::writeImpulseWav (file, 500)); // a reload would see the new length
    processor.restoreImpulseFiles (impulseState (file.getFullPathName()));

    // Restoring the path that is already loaded keeps the existing 1000-sample buffer.
    EXPECT_EQ (processor.cabinets[0].irBuffer.getNumSamples(), 1000);
    EXPECT_EQ (processor.getImpulseStatusText (0), "a");
    EXPECT_EQ (processor.getImpulseStatusText (1), "NO IR LOADED");
}

// Preset A names a.wav, preset B names b.wav, which is gone: B must not sound (or later
// save) A's file.
TEST_F (CabinetSlotFileLoad, FailedRestoreFallsBackAndKeepsTheReference)
{
    const auto a = impulse ("a.wav", 1000);
    const auto b = temp["b.wav"];
    processor.restoreImpulseFiles (impulseState (a.getFullPathName()));
    ASSERT_EQ (processor.cabinets[0].getIRPath(), a.getFullPathName());

    processor.restoreImpulseFiles (impulseState (b.getFullPathName()));

    // The buffer and path from a.wav are dropped, so preset B falls back to the simulation.
    EXPECT_EQ (processor.cabinets[0].irBuffer.getNumSamples(), 0);
    EXPECT_EQ (processor.cabinets[0].getIRPath(), "");
    EXPECT_EQ (processor.getImpulseStatusText (0), "NOT FOUND: b");
    EXPECT_EQ (processor.createStateTree()["irPath"].toString(), b.getFullPathName());
}

TEST_F (CabinetSlotFileLoad, SyncRebuildsOnlyWhenTheEffectiveImpulseChanges)
{
    // The processor must be prepared before the simulated impulse has a length.
    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    const int simLength = effectiveImpulseLength (0);
    ASSERT_GT (simLength, 0);
    const auto file = impulse ("room.wav", 777);
    ASSERT_NE (simLength, 777);

    setReal (processor, "cabMode", 1); // IR mode without a file keeps the simulation
    processor.syncCabinetSettings();
    EXPECT_EQ (effectiveImpulseLength (0), simLength);

    ASSERT_TRUE (processor.loadImpulseFile (0, file));
    EXPECT_EQ (effectiveImpulseLength (0), 777);

    setReal (processor, "speaker", 5); // stored only while the file plays
    processor.syncCabinetSettings();
    // While a file plays, speaker changes are stored in simSettings without rebuilding the
    // 777-sample impulse.
    EXPECT_EQ (effectiveImpulseLength (0), 777);
    EXPECT_EQ (processor.cabinets[0].simSettings.speaker, 5);

    setReal (processor, "cabMode", 0);
    processor.syncCabinetSettings();
    EXPECT_EQ (effectiveImpulseLength (0), simLength);
}
} // namespace
