#include "ui/pages/SpectrumAnalyzer.h"

#include "core/QuentarixProcessor.h"

#include <algorithm>
#include <cmath>

namespace qtx::ui
{
namespace
{
    constexpr int rmsLength = 1024;
    constexpr int topBin = SpectrumAnalyzer::fftSize / 2;

    // Band b spans 40 Hz x 2^(8.6 b / 64) up to the next band's edge: 8.6 octaves, 40 Hz to ~15.5 kHz.
    double bandEdgeHz (int band) { return 40.0 * std::pow (2.0, 8.6 * band / SpectrumAnalyzer::numBands); }
} // namespace

SpectrumAnalyzer::SpectrumAnalyzer()
    : ring ((size_t) ringSize, 0.0f),
      fftBuffer ((size_t) (2 * fftSize), 0.0f),
      window ((size_t) fftSize)
{
    for (int i = 0; i < fftSize; ++i)
        window[(size_t) i] = 0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / (float) fftSize);
}

void SpectrumAnalyzer::update (QuentarixProcessor& processor)
{
    analysisRate = processor.currentSampleRate * 0.5;

    float incoming[QuentarixProcessor::analysisReadMax];
    const int n = processor.readAnalysisSamples (incoming);
    for (int i = 0; i < n; ++i)
    {
        ring[(size_t) writeIndex] = incoming[i];
        writeIndex = (writeIndex + 1) % ringSize;
    }

    copyLatest (fftBuffer.data(), fftSize);

    double sumOfSquares = 0.0;
    for (int i = fftSize - rmsLength; i < fftSize; ++i)
        sumOfSquares += (double) fftBuffer[(size_t) i] * fftBuffer[(size_t) i];
    rms = (float) std::sqrt (sumOfSquares / rmsLength);

    juce::FloatVectorOperations::multiply (fftBuffer.data(), window.data(), fftSize);
    std::fill (fftBuffer.begin() + fftSize, fftBuffer.end(), 0.0f);
    fft.performFrequencyOnlyForwardTransform (fftBuffer.data(), true);

    // A processor prepared at rate 0 (or never given a sane one) has no frequency scale:
    // the bands keep what they showed rather than divide by a zero bin width.
    const double binWidth = analysisRate / fftSize;
    if (std::isfinite (binWidth) && binWidth > 0.0)
        updateBands (binWidth);
}

void SpectrumAnalyzer::updateBands (double binWidth)
{
    for (int b = 0; b < numBands; ++b)
    {
        // Clamped before the conversion: a tiny bin width would put the edges beyond int.
        const int lo = (int) juce::jlimit (1.0, (double) topBin - 1, bandEdgeHz (b) / binWidth);
        const int t = (int) std::min (bandEdgeHz (b + 1) / binWidth, (double) topBin) + 1;
        const int hi = t >= lo + 1 ? std::min (t, topBin) : lo + 1;

        const float peak = std::max (0.0f, *std::max_element (fftBuffer.begin() + lo, fftBuffer.begin() + hi));
        const float amplitude = peak * 4.0f / (float) fftSize; // a full-scale sine reads 1 through the Hann window
        const float dB = amplitude > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (amplitude)) : -100.0f;

        // 0.375 dB per band (24 dB over the range) so a spectrum falling with frequency draws flatter.
        const float target = juce::jlimit (0.0f, 1.0f, (dB + 72.0f + 0.375f * (float) b) / 66.0f);
        bands[b] = target > bands[b] ? target : bands[b] + (target - bands[b]) * 0.22f;
    }
}

void SpectrumAnalyzer::copyLatest (float* dest, int count) const
{
    const int n = std::min (count, ringSize);
    if (n <= 0)
        return;

    const int start = (writeIndex - n + ringSize) % ringSize;
    const int firstPart = std::min (n, ringSize - start);
    std::copy_n (ring.begin() + start, firstPart, dest);
    std::copy_n (ring.begin(), n - firstPart, dest + firstPart);
}

} // namespace qtx::ui
