// Arbitrary bytes as a saved plug-in state.
#include "FuzzSupport.h"

// Loads arbitrary bytes as plug-in state, checks that the resulting tree is not nested too deeply,
// then saves it, reloads the saved copy and processes one block.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = qtx::fuzz::processor();
    p.setStateInformation (data, (int) size);
    qtx::fuzz::checkNesting (p.apvts.state);

    // The round trip checks that whatever state was accepted can be saved and read back.
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    qtx::fuzz::processOneBlock (p);
    return 0;
}
