#include "dsp/TunerAnalyzer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qtx
{
namespace
{

    /** The first dip of the normalised difference below 0.12, followed to its bottom; failing that
        its lowest point when that is clear enough. 0 when there is no pitch. */
    int chooseLag (const std::vector<double>& normalised, int minLag, int maxLag)
    {
        int tau = minLag;
        while (tau <= maxLag && normalised[(size_t) tau] >= 0.12)
            ++tau;

        if (tau <= maxLag)
        {
            while (tau + 1 <= maxLag && normalised[(size_t) tau + 1] < normalised[(size_t) tau])
                ++tau;

            return tau;
        }

        const auto best = std::min_element (normalised.begin() + minLag, normalised.begin() + maxLag + 1);
        return *best > 0.3 ? 0 : (int) (best - normalised.begin());
    }

    /** Refined on the raw difference, whose minimum lies exactly at the period (the normalised
        curve is skewed by its running mean). Near that minimum the difference follows
        P - Q cos (2 pi (lag - period) / period); fitting that curve through the three lags around
        tau instead of a parabola removes the parabola's bias on short periods. Where noise leaves
        the difference nearly straight around tau, the fit's vertex runs off by several samples,
        so the answer is kept within one sample of tau. */
    double refineLag (const std::vector<double>& difference, int tau)
    {
        const double a = difference[(size_t) tau - 1], b = difference[(size_t) tau], e = difference[(size_t) tau + 1];
        const double den = a - 2.0 * b + e;

        if (std::abs (den) <= 1.0e-12)
            return tau;

        const double ratio = (a - e) / den;
        double lag = tau + 0.5 * ratio; // the parabola's answer, as the first guess of the period

        for (int pass = 0; pass < 2; ++pass)
        {
            const double omega = 2.0 * juce::MathConstants<double>::pi / lag;
            lag = tau + std::atan (ratio * std::tan (0.5 * omega)) / omega;
        }

        return std::clamp (lag, tau - 1.0, tau + 1.0);
    }
} // namespace

TunerAnalyzer::TunerAnalyzer()
    : fifoBuffer ((size_t) fifoSize, 0.0f),
      window ((size_t) windowSize, 0.0f)
{
}

void TunerAnalyzer::prepare (double sampleRate)
{
    decimation = std::max (1, (int) std::round (sampleRate / 12000.0));
    const double newDecimatedRate = sampleRate / decimation;

    if (newDecimatedRate != decimatedRate)
        clear();

    decimatedRate = newDecimatedRate;

    // Two sections of a fourth-order Butterworth low-pass, against aliasing when decimating.
    FilterDesign::lowPass (lowPass1.c, sampleRate, 1800.0, 0.5412);
    FilterDesign::lowPass (lowPass2.c, sampleRate, 1800.0, 1.3066);
    lowPass1.clear();
    lowPass2.clear();
    decimationCounter = 0;
}

void TunerAnalyzer::pushSamples (const float* samples, int count)
{
    std::array<float, chunkSize> chunk;
    int chunkCount = 0;

    for (int i = 0; i < count; ++i)
    {
        const float x = std::isfinite (samples[i]) ? samples[i] : 0.0f;
        const float filtered = lowPass2.process (lowPass1.process (x));

        if (++decimationCounter < decimation)
            continue;

        decimationCounter = 0;
        chunk[(size_t) chunkCount++] = filtered;

        if (chunkCount == chunkSize)
        {
            pushChunk (chunk.data(), chunkCount);
            chunkCount = 0;
        }
    }

    pushChunk (chunk.data(), chunkCount);
}

void TunerAnalyzer::pushChunk (const float* chunk, int count)
{
    // A full queue drops the newest samples: the audio thread never waits for the reader.
    fifo.write (std::min (count, fifo.getFreeSpace())).forEach ([&] (int index)
                                                              { fifoBuffer[(size_t) index] = *chunk++; });
}

void TunerAnalyzer::clear()
{
    fifo.finishedRead (fifo.getNumReady());
    std::fill (window.begin(), window.end(), 0.0f);
    reading = {};
    missCount = 0;
}

void TunerAnalyzer::drainFifo()
{
    const int ready = fifo.getNumReady();

    if (ready <= 0)
        return;

    const int n = std::min (ready, windowSize);
    fifo.finishedRead (ready - n);

    std::move (window.begin() + n, window.end(), window.begin());
    auto destination = window.begin() + (windowSize - n);
    fifo.read (n).forEach ([&] (int index) { *destination++ = fifoBuffer[(size_t) index]; });
}

TunerReading TunerAnalyzer::update()
{
    drainFifo();

    const float frequency = detectPitch (window.data(), windowSize, decimatedRate);

    if (frequency > 0.0f)
    {
        reading = makeReading (frequency);
        missCount = 0;
    }
    else if (++missCount > missesBeforeInvalid)
    {
        reading = {};
    }

    return reading;
}

float TunerAnalyzer::detectPitch (const float* samples, int n, double rate)
{
    const int length = std::min (n, (int) (rate * 0.16));
    const int minLag = std::max (2, (int) (rate / 1400.0));
    const int maxLag = std::min ((int) (rate / 27.0), length / 2);
    const int overlap = length - maxLag;
    const float* x = samples + (n - length);

    if (overlap < 64 || maxLag <= minLag + 2)
        return 0.0f;

    double energy = 0.0;
    for (int j = 0; j < length; ++j)
        energy += (double) x[j] * x[j];

    if (energy / length < 1.0e-8)
        return 0.0f;

    // Difference function and its cumulative-mean normalisation, up to the largest lag searched.
    std::vector<double> difference ((size_t) maxLag + 1, 0.0);
    std::vector<double> normalised ((size_t) maxLag + 1, 1.0);
    double runningSum = 0.0;

    for (int tau = 1; tau <= maxLag; ++tau)
    {
        double sum = 0.0;
        for (int j = 0; j < overlap; ++j)
        {
            const double delta = (double) x[j] - x[j + tau];
            sum += delta * delta;
        }

        difference[(size_t) tau] = sum;
        runningSum += sum;
        normalised[(size_t) tau] = runningSum > 0.0 ? sum * tau / runningSum : 1.0;
    }

    const int tau = chooseLag (normalised, minLag, maxLag);
    if (tau == 0)
        return 0.0f;

    const double lag = tau < maxLag ? refineLag (difference, tau) : tau;
    return (float) (rate / lag);
}

TunerReading TunerAnalyzer::makeReading (float frequency)
{
    if (frequency <= 0.0f)
        return {};

    const double midi = 12.0 * std::log2 (frequency / 440.0) + 69.0;
    const int note = (int) std::round (midi);

    TunerReading result;
    result.valid = true;
    result.frequency = frequency;
    result.note = note;
    result.cents = (float) ((midi - note) * 100.0);
    result.name = juce::String (noteNames[((note % 12) + 12) % 12]) + juce::String (note / 12 - 1);
    return result;
}

} // namespace qtx
