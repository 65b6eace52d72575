#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace qtx
{

/** A power-of-two float ring with linearly interpolated reads. */
struct DelayLine
{
    std::vector<float> buffer;
    int mask = 0;
    int writePos = 0;

    /** Sizes the ring to the next power of two of at least minLength (and 16); allocates. */
    void prepare (int minLength)
    {
        int size = 16;
        while (size < minLength)
            size <<= 1;

        buffer.assign ((size_t) size, 0.0f);
        mask = size - 1;
        writePos = 0;
    }

    void write (float x) noexcept
    {
        buffer[(size_t) writePos] = x;
        writePos = (writePos + 1) & mask;
    }

    /** Reads a whole number of samples behind the newest sample; 0 returns the newest. */
    float read (int delay) const noexcept
    {
        return buffer[(size_t) ((writePos - 1 - delay) & mask)];
    }

    /** Reads `delay` samples behind the newest sample; 0 returns the newest. */
    float readLinear (double delay) const noexcept
    {
        const double pos = (double) (writePos - 1) - delay;
        const double floorPos = std::floor (pos);
        const int i = (int) floorPos;
        const float frac = (float) (pos - floorPos);
        const float a = buffer[(size_t) (i & mask)];
        const float b = buffer[(size_t) ((i + 1) & mask)];
        return a + (b - a) * frac;
    }

    void clear() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        writePos = 0;
    }
};

} // namespace qtx
