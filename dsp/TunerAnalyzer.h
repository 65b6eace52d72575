#pragma once

#include "dsp/FilterDesign.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace qtx
{

/** A tuner result for the read-out. */
struct TunerReading
{
    bool valid = false;
    float frequency = 0.0f;
    int note = 0;       // MIDI note, 69 = A4
    float cents = 0.0f; // -50 .. +50 from that note
    juce::String name;  // e.g. "A4"
};

/** The tuner's pitch detection. The audio thread low-passes and decimates the input to about 12 kHz
    and queues it; the message thread keeps a sliding window of it and finds its period. */
class TunerAnalyzer
{
public:
    TunerAnalyzer();

    /** Audio settings; a new decimated rate discards everything measured at the old one. */
    void prepare (double sampleRate);
    /** Audio thread: one slice of mono input. */
    void pushSamples (const float* samples, int count);
    /** Message thread: discards the queue and the window and forgets the reading, so a freshly
        switched-on tuner never shows a note played while it was off. */
    void clear();
    /** Message thread: takes the queued signal, measures and returns the current reading. */
    TunerReading update();

    /** The period search over the last 0.16 s of x; the frequency in Hz, or 0 when there is none. */
    static float detectPitch (const float* x, int n, double rate);
    static TunerReading makeReading (float frequency);

    static constexpr int windowSize = 4096;
    static constexpr int fifoSize = 32768;
    static constexpr const char* noteNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

private:
    static constexpr int chunkSize = 512;
    static constexpr int missesBeforeInvalid = 6;

    void pushChunk (const float* chunk, int count);
    void drainFifo();

    juce::AbstractFifo fifo { fifoSize };
    std::vector<float> fifoBuffer;
    int decimation = 4;
    int decimationCounter = 0;
    Biquad lowPass1, lowPass2;
    double decimatedRate = 12000.0;
    std::vector<float> window;
    TunerReading reading;
    int missCount = 0;
};

} // namespace qtx
