#pragma once

#include "WidgetPaintRig.h"
#include "tests/ProcessorTestSupport.h"

#include <vector>

namespace qtx::bench
{

/** A paint rig whose processor plays a plucked riff, 33 ms of it per editor tick: what the audio
    thread runs between two ticks of the editor's timer, so meters, lamps, the analyzer feed and
    the tuner have their usual work. */
struct PlayingProcessorRig : PaintRig
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 528;
    static constexpr int samplesPerTick = 3 * blockSize; // the editor's 33 ms

    PlayingProcessorRig() { processor.prepareToPlay (sampleRate, blockSize); }

    /** The next 33 ms of the riff through the processor, wrapping round at its end. */
    void playTick()
    {
        const auto start = riff.begin() + (long) position;
        test::processInBlocks (processor, { start, start + samplesPerTick }, { blockSize });
        position = (position + samplesPerTick) % (riff.size() - samplesPerTick);
    }

    const std::vector<float> riff = test::pluckedRiff (sampleRate, (int) (2.0 * sampleRate));
    size_t position = 0;
};

} // namespace qtx::bench
