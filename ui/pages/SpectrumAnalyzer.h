#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

class QuentarixProcessor;

namespace qtx::ui
{

/** Turns the processor's analysed output into 64 smoothed log-spaced band levels, an RMS and
    a history of raw samples for the pages' spectrum and scope screens. Message thread only. */
class SpectrumAnalyzer
{
public:
    static constexpr int ringSize = 8192;
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBands = 64;

    SpectrumAnalyzer();

    /** One analysis step: drains the processor's analysis samples and refreshes bands and rms. */
    void update (QuentarixProcessor& processor);

    /** The newest min(count, ringSize) samples, oldest first; nothing for count <= 0. */
    void copyLatest (float* dest, int count) const;

    std::vector<float> ring;
    int writeIndex = 0;
    juce::dsp::FFT fft { fftOrder };
    std::vector<float> fftBuffer;
    std::vector<float> window;
    float bands[numBands] {};
    float rms = 0.0f;
    double analysisRate = 24000.0;

private:
    void updateBands (double binWidth);

    JUCE_DECLARE_NON_COPYABLE (SpectrumAnalyzer)
};

} // namespace qtx::ui
