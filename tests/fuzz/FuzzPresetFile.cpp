// Arbitrary text as a user preset file, read and applied.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = qtx::fuzz::processor();
    const auto file = qtx::fuzz::scratchFile (qtx::PresetManager::fileExtension);
    file.replaceWithData (data, size);

    const auto state = qtx::PresetManager::readPresetFile (file);
    qtx::fuzz::checkNesting (state);
    if (state.isValid())
        p.presetManager->applyState (state);

    qtx::fuzz::processOneBlock (p);
    return 0;
}
