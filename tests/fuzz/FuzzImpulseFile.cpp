// Arbitrary bytes as an impulse file, under each extension the loader accepts.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const char* const extensions[] { ".wav", ".aif", ".aiff", ".flac" };
    auto& p = qtx::fuzz::processor();
    const auto file = qtx::fuzz::scratchFile (extensions[size % std::size (extensions)]);
    file.replaceWithData (data, size);

    if (p.loadImpulseFile ((int) (size & 1), file))
        p.clearImpulse ((int) (size & 1));

    qtx::fuzz::processOneBlock (p);
    return 0;
}
