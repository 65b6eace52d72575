/*
 * Checks that processBlock neither allocates nor takes a lock while parameters, amplifier
 * channels, K-unit modules, presets and the tuner change between blocks. processCounting wraps
 * only each processBlock call in a ScopedAllocationCounter and sums the counts, so setup and the
 * changes themselves may allocate freely. Where the counter is unavailable, as in sanitizer
 * builds, each test skips. The last test confirms that the counter does register a plain
 * allocation and a lock.
 */
#include "AllocationCounter.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>


using namespace qtx::test;

namespace
{
// Totals over all the blocks of one run.
struct AudioThreadCost
{
    int allocations = 0;
    int locks = 0;
};

/** Processes a riff block by block; between blocks `betweenBlocks` may change anything the
    message thread would (that part is not counted). */
template <typename Change>
AudioThreadCost processCounting (QuentarixProcessor& processor, int blockSize, int numBlocks, Change&& betweenBlocks)
{
    const auto riff = pluckedRiff (48000.0, blockSize * numBlocks);
    // One buffer is reused for every block; its previous output is overwritten by the next slice
    // of the riff.
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    AudioThreadCost cost;

    for (int block = 0; block < numBlocks; ++block)
    {
        betweenBlocks (block);

        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, riff.data() + block * blockSize, blockSize);

        // The count covers the processBlock call alone.
        ScopedAllocationCounter counter;
        processor.processBlock (buffer, midi);
        cost.allocations += counter.allocations();
        cost.locks += counter.locks();
    }

    return cost;
}
} // namespace

TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocksWhileEverythingSwitches)
{
    if (! ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted in sanitizer builds";

    const char* toggles[] { "bypass", "cabBOn", "ampOn", "ampOct", "compOn", "doublerOn", "eqOn", "synOn", "cityOn",
                            "preBypass", "postBypass", "cabBypass", "limitOn", "gateOn" };

    // 64, 480 and 4096 cover small, non-power-of-two and large host blocks.
    for (int blockSize : { 64, 480, 4096 })
    {
        QuentarixProcessor processor;
        processor.prepareToPlay (48000.0, blockSize);

        const auto cost = processCounting (processor, blockSize, 200, [&] (int block)
        {
            // The changes come every tenth block, so 200 blocks give 20 steps. Each step picks
            // channel 0 to 2, flips the next toggle in turn, switches on one K-unit module and
            // turns the tuner on when step % 4 is 1.
            if (block % 10 != 0)
                return;

            const int step = block / 10;
            setParameter (processor, "channel", (float) (step % 3));
            const char* id = toggles[(size_t) step % std::size (toggles)];
            setParameter (processor, id, getParameter (processor, id) >= 0.5f ? 0.0f : 1.0f);
            setParameter (processor, qtx::kUnitParameterStem (step % qtx::numKUnitModules) + "On", 1.0f);
            processor.tunerActive = step % 4 == 1;
        });

        EXPECT_EQ (cost.allocations, 0) << "block size " << blockSize;
        EXPECT_EQ (cost.locks, 0) << "block size " << blockSize;
    }
}

TEST (RealtimeSafety, EveryFactoryPresetPlaysWithoutAllocatingOrLocking)
{
    if (! ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted in sanitizer builds";

    QuentarixProcessor processor;
    processor.prepareToPlay (48000.0, 128);
    const int numPresets = (int) processor.presetManager->entries.size();
    // There must be at least 15 presets, because the last run below steps through indices 0 to 14.
    ASSERT_GE (numPresets, 15);

    for (int preset = 0; preset < numPresets; ++preset)
    {
        processor.presetManager->applyPreset (preset);
        // Cabinet settings are synced after each preset load and before any audio runs.
        processor.syncCabinetSettings();

        // 400 blocks of 128 samples give about 1.07 s of riff per preset.
        const auto cost = processCounting (processor, 128, 400, [] (int) {});
        EXPECT_EQ (cost.allocations, 0) << processor.presetManager->entries[(size_t) preset].name;
        EXPECT_EQ (cost.locks, 0) << processor.presetManager->entries[(size_t) preset].name;
    }

    // Preset changes land between blocks, as they do from the message thread.
    const auto cost = processCounting (processor, 128, 15 * 40, [&] (int block)
    {
        if (block % 40 == 0)
        {
            processor.presetManager->applyPreset (block / 40);
            processor.syncCabinetSettings();
        }
    });
    EXPECT_EQ (cost.allocations, 0);
    EXPECT_EQ (cost.locks, 0);
}

TEST (RealtimeSafety, TheCounterSeesAllocationsAndLocks)
{
    if (! ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted in sanitizer builds";

    ScopedAllocationCounter counter;
    auto* vector = new std::vector<float> (16);
    void* raw = std::malloc (64);
    std::mutex mutex;
    {
        std::lock_guard<std::mutex> lock (mutex);
    }
    std::free (raw);
    delete vector;

    // At least two: one from the new expression and one from malloc; the vector's own storage may
    // add more.
    EXPECT_GE (counter.allocations(), 2);
    EXPECT_EQ (counter.locks(), 1);
}
