/*
 * Shared test fixtures fix the rate at 48 kHz and the block at 256 samples. Rig wraps a prepared
 * KUnitSection and its settings and feeds buffers in block-sized slices. Deterministic generators
 * provide noise and sine input, and helpers measure RMS, the largest sample step, a single-bin
 * tone level and a difference. A call to set only edits settings; it reaches the section at the
 * next run or runMono, which push the settings before every block.
 */
#pragma once

#include "dsp/KUnitSection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kunit
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// Truncates toward zero, for example samples(0.1) = 4800.
inline int samples (double seconds) { return (int) (seconds * sampleRate); }

/** A prepared unit with its settings, fed in blocks of blockSize. */
struct Rig
{
    qtx::KUnitSection section;
    qtx::KUnitSettings settings;
    float largestLimiterInput = 0.0f; // over every block run so far

    explicit Rig (int maxBlock = blockSize) { section.prepare (sampleRate, maxBlock); }

    void set (int module, bool on, float mix, float amount)
    {
        // The module index selects the slot in settings.modules; the section sees nothing until
        // the next setParameters.
        settings.modules[(size_t) module] = { on, mix, amount };
    }

    /** Processes two channels in place; false when any block reported a non-finite sample. */
    bool run (std::vector<float>& left, std::vector<float>& right)
    {
        bool finite = true;
        // The last slice may be short: 1000 samples run as 256, 256, 256 and 232. right must be at
        // least as long as left.
        for (size_t pos = 0; pos < left.size(); pos += blockSize)
        {
            const int n = (int) std::min<size_t> (blockSize, left.size() - pos);
            section.setParameters (settings);
            // process is evaluated before finite, so every block still runs after one has failed.
            finite = section.process (left.data() + pos, right.data() + pos, n) && finite;
            // limiterInputPeak is sampled after each block, so the field keeps the largest value
            // over all blocks.
            largestLimiterInput = std::max (largestLimiterInput, section.limiterInputPeak);
        }
        return finite;
    }

    bool runMono (std::vector<float>& signal)
    {
        bool finite = true;
        for (size_t pos = 0; pos < signal.size(); pos += blockSize)
        {
            const int n = (int) std::min<size_t> (blockSize, signal.size() - pos);
            section.setParameters (settings);
            finite = section.process (signal.data() + pos, nullptr, n) && finite;
            largestLimiterInput = std::max (largestLimiterInput, section.limiterInputPeak);
        }
        return finite;
    }
};

inline std::vector<float> noise (int n, float amplitude, uint32_t seed = 12345)
{
    std::vector<float> x ((size_t) n);
    for (auto& v : x)
    {
        // A linear congruential step taken modulo 2^32 through unsigned wraparound; the same seed
        // always reproduces the same sequence.
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^23 lie in [0, 2), so after subtracting 1 each sample lies
        // in [-amplitude, amplitude).
        v = amplitude * ((float) (seed >> 8) / 8388608.0f - 1.0f);
    }
    return x;
}

inline std::vector<float> sine (int n, double frequency, float amplitude)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = amplitude * (float) std::sin (2.0 * 3.14159265358979323846 * frequency * i / sampleRate);
    return x;
}

inline double rms (const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min (to, x.size());
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    // An empty or inverted range returns 0 instead of dividing by zero.
    return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
}

/** The largest sample-to-sample change in [from, to). */
inline float maxStep (const std::vector<float>& x, size_t from, size_t to)
{
    float step = 0.0f;
    // Starting at index 1 or later keeps x[i - 1] in range.
    for (size_t i = std::max<size_t> (from, 1); i < std::min (to, x.size()); ++i)
        step = std::max (step, std::abs (x[i] - x[i - 1]));
    return step;
}

/** Magnitude of one frequency over [from, to) (a single DFT bin). */
inline double toneLevel (const std::vector<float>& x, double frequency, size_t from, size_t to)
{
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < to; ++i)
    {
        const double phase = 2.0 * 3.14159265358979323846 * frequency * (double) i / sampleRate;
        re += x[i] * std::cos (phase);
        im += x[i] * std::sin (phase);
    }
    // Scaling by 2/N makes a sine of amplitude A covering whole cycles read about A, because its
    // projection onto the matching cosine or sine sums to A·N/2.
    return 2.0 * std::sqrt (re * re + im * im) / (double) (to - from);
}

inline std::vector<float> difference (const std::vector<float>& a, const std::vector<float>& b)
{
    // b must have at least as many samples as a.
    std::vector<float> d (a.size());
    for (size_t i = 0; i < a.size(); ++i)
        d[i] = a[i] - b[i];
    return d;
}

} // namespace kunit
