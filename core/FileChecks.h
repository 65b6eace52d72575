#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace qtx
{

/** True when file names a regular file (links followed) of at most maxBytes. Paths from
    states and preset folders are outside input: a FIFO, a device or a huge file must never
    be opened for reading. */
bool isRegularFileWithin (const juce::File& file, std::uintmax_t maxBytes);

/** True when nothing is at file's path or it is a plain regular file (not a link), so
    replacing it cannot touch anything but that one file. */
bool isFreeOrPlainFile (const juce::File& file);

} // namespace qtx
