#pragma once

#include "dsp/BiquadBank.h"
#include "dsp/FilterDesign.h"
#include "dsp/LinearSmoother.h"
#include "dsp/KUnitFilters.h"
#include "dsp/RandomGlide.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace qtx
{

/** What the processor hands the SYNTH pedal each block. */
struct SynthSettings
{
    bool on = false;
    int wave = 0;    // 0 SAW, 1 SQUARE, 2 PULSE, 3 TRIANGLE, 4 SINE, 5 SUPERSAW
    int octave = -1; // -2..+2
    float arp = 0.0f; // 0..1; 0.02 or less plays the voices instead of the arpeggiator
    float braam = 0.0f;
    float mix = 0.7f;
    int pattern = 0; // 0..13
    bool sync = false;
    int mode = 0; // 0 HUMAN, 1 QUENTARIX
};

/** Guitar synthesizer: a polyphonic pitch tracker drives up to six oscillator voices or an
    arpeggiator, plus a low BRAAM layer, mixed with the dry guitar. Mono, in place. */
class SynthPedal
{
public:
    static constexpr int numBands = 63;       // D1 .. E6, one per semitone
    static constexpr int numPeriodBands = 39; // D1 .. E4, wider, confirm low notes
    static constexpr int numVoices = 6;
    static constexpr int decisionInterval = 16; // decimated samples per note decision

    /** One semitone band of the analysis bank. */
    struct TrackerBand
    {
        double centre = 100.0;
        float power = 0.0f;
        float decay = 0.0f;
        float level = 0.0f;
        float previous = 0.0f;
        double lastCrossing = -1.0; // clock time of the last upward zero crossing
        float period = 0.0f;        // smoothed crossing interval, decimated samples
        int crossings = 0;
        int persistence = 0;
        std::array<float, 4> history {};
    };

    /** One wide low band whose last two crossing intervals confirm a low note. */
    struct PeriodBand
    {
        float previous = 0.0f;
        double lastCrossing = -1.0;
        float interval = 0.0f, previousInterval = 0.0f;
        int crossings = 0;
    };

    /** One played note: tracking state and oscillator state. */
    struct Voice
    {
        bool active = false;
        bool releasing = false;
        int band = 0;
        double glidedFrequency = 110.0;
        double frequency = 110.0;
        std::array<double, 5> phases {};
        float envelope = 0.0f;
        float level = 0.0f;
        float triangle = 0.0f;
        RandomGlide drift; // slow pitch wander
        int misses = 0;
        int disagreements = 0;
        bool tracked = false;
    };

    SynthPedal() = default;

    void prepare (double newSampleRate);
    void reset();
    void setParameters (const SynthSettings& settings);
    void process (float* samples, int numSamples);

    // Pitch tracker
    void trackPitch();
    void updateTrackedNote (Voice& voice, int n);
    double snapToSemitone (double f) const;
    int bandForFrequency (double f) const;
    double bandCentreFrequency (int n) const;
    int periodsNeeded (int n) const;
    double bandFrequency (int n) const;
    double checkedBandFrequency (int n) const;
    double pairFrequency (int n) const;
    double estimateNote (int n) const;
    int activeVoiceFrequencies (float* out) const;

    // Voices and arpeggiator
    float renderOscillator (Voice& voice, double increment);
    static float polyBlep (double t, double dt);
    /** Picks the note and pattern offset of a new arpeggio step from the held voices. */
    void startArpStep();
    /** The BRAAM layer's pitch for a root note: an octave or two down, kept within 41..110 Hz. */
    static double braamPitch (double root);

    // Tracker state
    double sampleRate = 48000.0;
    double analysisRate = 12000.0;
    int decimation = 4;
    int decimationCounter = 0;
    int decisionCounter = 0;
    int historyIndex = 0;
    std::array<Biquad, 2> antiAlias;
    double dcCoefficient = 0.0, dcPreviousInput = 0.0, dcOutput = 0.0;
    std::array<TrackerBand, numBands> bands;
    std::array<PeriodBand, numPeriodBands> periodBands;
    // Every band's two band-pass stages: lanes 0..numBands-1 the semitone bands, then the wide ones.
    BiquadBank bandFilters;
    static_assert (numBands + numPeriodBands <= BiquadBank::maxLanes, "a band past the bank's lanes would stay silent");
    std::array<float, BiquadBank::maxLanes> bandOutputs {};
    double frameClock = 0.0; // double: a float clock near 100000 costs cents of pitch

    // Voice state
    std::array<Voice, numVoices> voices;
    Voice arpVoice;
    float arpAmplitude = 0.0f;
    float voiceAttack = 0.0f, releaseHuman = 0.0f, releaseQuentarix = 0.0f;
    float glideHuman = 0.0f, glideQuentarix = 0.0f;
    float inputAttack = 0.0f, inputRelease = 0.0f;
    float inputEnvelope = 0.0f;
    double stepPhase = 0.0;
    int stepCounter = 0;
    int stepOffset = 0;
    float stepFlash = 0.0f;
    float gate = 1.0f;
    uint32_t random = 8265; // pattern dice; deliberately kept across resets
    double arpNote = 110.0;
    StateVariableFilter synthFilter;
    int filterCountdown = 0;
    double lowCut = 0.0, lowCutPreviousInput = 0.0, lowCutOutput = 0.0;
    std::array<double, 5> braamPhases {};
    double braamFrequency = 55.0;
    double braamGlide = 0.0;
    double braamRoot = 0.0;
    float braamEnvelope = 0.0f;
    float braamAttack = 0.0f, braamRelease = 0.0f;
    StateVariableFilter braamFilter;
    Biquad braamPeak;
    LinearSmoother onRamp, arpRamp, braamRamp, mixRamp;
    int wave = 0, octave = -1, mode = 0, pattern = 0;
    bool sync = false;

    /** Transport, set by the processor before each slice. */
    double bpm = 120.0;
    double beatPhase = 0.0; // in beats
    int64_t lastStep = -1;

    /** Published after each block for the pre-FX page. */
    std::atomic<float> synthLevel { 0.0f };
    std::atomic<float> stepFlashCopy { 0.0f };

private:
    void prepareTracker();
    void resetTracker();
    /** Full-rate high-pass and anti-alias, then one decimated analysis step when due. */
    void analyse (float x);
    void analysisStep (float s);
    void markCandidates (std::array<bool, numBands>& candidate, const std::array<bool, numBands>& near,
                         float maxLevel) const;
    void suppressHarmonics (std::array<bool, numBands>& candidate, const std::array<bool, numBands>& loosePeak) const;
    void suppressNeighbours (std::array<bool, numBands>& candidate) const;
    void updatePersistence (const std::array<bool, numBands>& candidate);
    void followVoices (const std::array<bool, numBands>& candidate, std::array<bool, numBands>& claimed);
    void startNewNotes (const std::array<bool, numBands>& candidate, std::array<bool, numBands>& claimed);
    bool isMasked (int n) const;
    Voice* freeVoice();
    bool isPeak (int n) const;
    void window (int n, int& lo, int& hi) const;

    void resetVoice (Voice& voice);
    float playVoices (double octaveFactor, float release, float glide, bool play, double& lowestFrequency,
                      float& envelopeSum);
    float playArpeggio (double octaveFactor, float glide);
    void advanceArpClock (float arp);
    void redesignFilters (float envelopeSum, float braam);
    float synthChain (float v);
    float braamLayer (float braam, double lowestFrequency);
    float driftFactor (Voice& voice);
};

} // namespace qtx
