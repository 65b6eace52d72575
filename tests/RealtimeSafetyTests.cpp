#include "AllocationCounter.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace qtx::test;

namespace
{
/** Processes blocks while switching what the audio thread reacts to between them. */
int allocationsWhileSwitching (QuentarixProcessor& processor, int blockSize)
{
    const auto riff = pluckedRiff (48000.0, blockSize * 200);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int allocations = 0;

    const char* toggles[] { "bypass", "cabBOn", "ampOn", "ampOct", "compOn", "doublerOn", "eqOn", "synOn", "cityOn",
                            "preBypass", "postBypass", "cabBypass", "limitOn", "gateOn" };

    for (int block = 0; block < 200; ++block)
    {
        if (block % 10 == 0)
        {
            setParameter (processor, "channel", (float) ((block / 10) % 3));
            const char* id = toggles[(block / 10) % std::size (toggles)];
            setParameter (processor, id, getParameter (processor, id) >= 0.5f ? 0.0f : 1.0f);
            setParameter (processor, qtx::kUnitParameterStem ((block / 10) % qtx::numKUnitModules) + "On", 1.0f);
            processor.tunerActive = (block / 10) % 4 == 1;
        }

        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, riff.data() + block * blockSize, blockSize);

        ScopedAllocationCounter counter;
        processor.processBlock (buffer, midi);
        allocations += counter.count();
    }

    return allocations;
}
} // namespace

TEST (RealtimeSafety, ProcessBlockNeverAllocates)
{
    for (int blockSize : { 64, 480, 4096 })
    {
        QuentarixProcessor processor;
        processor.prepareToPlay (48000.0, blockSize);
        EXPECT_EQ (allocationsWhileSwitching (processor, blockSize), 0) << "block size " << blockSize;
    }
}

TEST (RealtimeSafety, TheCounterSeesAnAllocation)
{
    ScopedAllocationCounter counter;
    auto* p = new std::vector<float> (16);
    delete p;
    EXPECT_GE (counter.count(), 1);
}
