// The SYNTH pedal's polyphonic pitch tracker: a decimated bank of semitone band-passes with
// level followers and zero-crossing period meters, and a note decision every 16 analysis samples.

#include "dsp/SynthPedal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <juce_core/juce_core.h>

namespace qtx
{
namespace
{
// Decimation is this rate's rounded ratio to the sample rate: 48000 Hz gives 4 and an analysis
// rate of 12000 Hz, and 44100 Hz also gives 4 (3.675 rounded) and 11025 Hz.
constexpr double targetAnalysisRate = 12000.0;
// Once the clock passes 100000 analysis samples, it and every stored crossing time drop by 90000
// together, so intervals stay unchanged while the clock stays small enough to keep fine fractions.
constexpr double clockWrapAbove = 100000.0;
constexpr double clockWrapBy = 90000.0;

/** Constant-peak band-pass (0 dB at the centre). */
BiquadCoefficients bandPass (double w, double alpha)
{
    // With alpha = sin(w)/(2q), zeros at DC and Nyquist and the alpha/(1+alpha) scaling give unit
    // gain at w for every q, so band levels compare directly.
    BiquadCoefficients c;
    c.b0 = alpha / (1.0 + alpha);
    c.b1 = 0.0;
    c.b2 = -c.b0;
    c.a1 = -2.0 * std::cos (w) / (1.0 + alpha);
    c.a2 = (1.0 - alpha) / (1.0 + alpha);
    return c;
}

// Symmetric and based on a ratio, so it also compares two periods: 220 Hz against 233.08 Hz gives
// 1.0.
double semitonesBetween (double a, double b)
{
    return std::abs (12.0 * std::log2 (a / b));
}

// MIDI numbering, where 440 Hz gives 69; subtracting 26 gives the band index, since band 43 is
// centred on 440 Hz.
int nearestNote (double f)
{
    return (int) std::lround (12.0 * std::log2 (f / 440.0) + 69.0);
}

/** A lower band m that is a loose peak this strong (level x ratio) hides band n as its harmonic. */
struct HarmonicRow
{
    int semitonesBelow;
    float ratio;
    int width;
};

// Rows sit at the semitone distances of harmonics 2, 3, 4, 5, 6, 7, 8, 9, 10 and 12 above a
// fundamental; the octave row hides band n when the band 12 below holds more than 0.4 of its level
// (1 / 2.5).
constexpr HarmonicRow harmonicRows[] = {
    { 12, 2.5f, 0 }, { 19, 1.4f, 0 }, { 24, 1.0f, 0 }, { 28, 0.7f, 1 }, { 31, 0.6f, 1 },
    { 34, 0.5f, 1 }, { 36, 0.4f, 1 }, { 38, 0.35f, 1 }, { 40, 0.35f, 1 }, { 43, 0.3f, 1 },
};

/** Counts a crossing; the count only needs to reach a handful, so it saturates instead of overflowing. */
void countCrossing (int& crossings)
{
    if (crossings < INT_MAX)
        ++crossings;
}
} // namespace

void SynthPedal::prepareTracker()
{
    decimation = std::max (1, (int) std::lround (sampleRate / targetAnalysisRate));
    analysisRate = sampleRate / decimation;

    // Cutoff is 40% of the analysis rate, capped at 2600 Hz (the cap applies at 12000 Hz); the two
    // Q values make a fourth-order Butterworth pair running at the full rate ahead of decimation.
    const double antiAliasFrequency = std::min (0.4 * analysisRate, 2600.0);
    FilterDesign::lowPass (antiAlias[0].c, sampleRate, antiAliasFrequency, 0.5412);
    FilterDesign::lowPass (antiAlias[1].c, sampleRate, antiAliasFrequency, 1.3066);
    // Coefficient of the one-pole high-pass near 28 Hz in analyse, which removes DC before the
    // band bank.
    FilterDesign::onePoleCoefficientSubHertz (dcCoefficient, sampleRate, 28.0);

    for (int n = 0; n < numBands; ++n)
    {
        auto& band = bands[(size_t) n];
        const double f = bandCentreFrequency (n);
        const double w = 2.0 * juce::MathConstants<double>::pi * f / analysisRate;
        // Q is 3.2 at band 0 (about 36.7 Hz), grows as f/18 and stays at 7 from about 126 Hz up.
        const double q = std::clamp (f / 18.0, 3.2, 7.0);
        bandFilters.setLane (n, bandPass (w, std::sin (w) / (2.0 * q)));
        band.centre = f;
        // The level follower's time constant is 0.8/f seconds but at least 3 ms: 110 Hz gives 7.3
        // ms, decay about 0.9886 at 12000 Hz; from about 267 Hz the 3 ms floor holds, decay about
        // 0.973.
        band.decay = (float) std::exp (-1.0 / (std::max (0.8 / f, 0.003) * analysisRate));

        // The 39 lowest bands also get a wide Q 2 band-pass (alpha = sin(w)/4) in lane numBands+n,
        // read by pairFrequency.
        if (n < numPeriodBands)
            bandFilters.setLane (numBands + n, bandPass (w, std::sin (w) / 4.0));
    }
}

// Clears filter states, levels, crossing meters and counters; the coefficients from prepareTracker
// stay.
void SynthPedal::resetTracker()
{
    for (auto& filter : antiAlias)
        filter.clear();

    dcPreviousInput = dcOutput = 0.0;
    bandFilters.clear();

    for (auto& band : bands)
    {
        band.power = band.level = band.previous = 0.0f;
        band.lastCrossing = -1.0;
        band.period = 0.0f;
        band.crossings = 0;
        band.persistence = 0;
    }

    for (auto& wide : periodBands)
    {
        wide.previous = 0.0f;
        wide.lastCrossing = -1.0;
        wide.interval = wide.previousInterval = 0.0f;
        wide.crossings = 0;
    }

    frameClock = 0.0;
    decimationCounter = 0;
    decisionCounter = 0;
}

void SynthPedal::analyse (float x)
{
    const double in = x;
    // One-pole high-pass, y = c(y + x - xprev), kept in double.
    dcOutput = dcCoefficient * (dcOutput + in - dcPreviousInput);
    dcPreviousInput = in;
    const float s = antiAlias[1].process (antiAlias[0].process ((float) dcOutput));

    // The anti-alias output is sampled only every decimation-th input, each pick running one
    // analysisStep.
    if (++decimationCounter >= decimation)
    {
        decimationCounter = 0;
        analysisStep (s);
    }
}

void SynthPedal::analysisStep (float s)
{
    frameClock += 1.0;
    bandFilters.process (s, bandOutputs.data());

    for (size_t n = 0; n < bands.size(); ++n)
    {
        auto& band = bands[n];
        const float y = bandOutputs[n];
        // Exponential mean of y squared, the same as decay*power + (1 - decay)*y*y.
        band.power = (band.power - y * y) * band.decay + y * y;

        if (band.previous < 0.0f && y >= 0.0f)
        {
            // Interpolated crossing between the previous sample at frameClock-1 and this one:
            // previous -0.1 and y 0.3 put it a quarter sample on, at frameClock-0.75.
            const double t = (frameClock - 1.0) + band.previous / (band.previous - y);

            if (band.lastCrossing >= 0.0)
            {
                const auto p = (float) (t - band.lastCrossing);
                // The first interval is taken as is, later ones are averaged half and half with
                // the smoothed period; crossings counts intervals, since nothing is counted before
                // a first crossing is stamped.
                band.period = (band.period > 0.0f && band.crossings >= 1) ? (band.period + p) * 0.5f : p;
                countCrossing (band.crossings);
            }

            band.lastCrossing = t;
        }

        band.previous = y;
    }

    for (size_t n = 0; n < periodBands.size(); ++n)
    {
        auto& wide = periodBands[n];
        const float y = bandOutputs[bands.size() + n];

        if (wide.previous < 0.0f && y >= 0.0f)
        {
            const double t = (frameClock - 1.0) + wide.previous / (wide.previous - y);

            if (wide.lastCrossing >= 0.0)
            {
                // The wide bands keep their last two raw intervals unsmoothed, for pairFrequency
                // to compare.
                wide.previousInterval = wide.interval;
                wide.interval = (float) (t - wide.lastCrossing);
                countCrossing (wide.crossings);
            }

            wide.lastCrossing = t;
        }

        wide.previous = y;
    }

    if (frameClock > clockWrapAbove)
    {
        frameClock -= clockWrapBy;

        for (auto& band : bands)
            if (band.lastCrossing >= 0.0)
                band.lastCrossing -= clockWrapBy;

        for (auto& wide : periodBands)
            if (wide.lastCrossing >= 0.0)
                wide.lastCrossing -= clockWrapBy;
    }

    // One note decision every 16 analysis samples, 750 per second at 12000 Hz.
    if (++decisionCounter >= decisionInterval)
    {
        decisionCounter = 0;
        trackPitch();
    }
}

void SynthPedal::trackPitch()
{
    float maxLevel = 0.0f;

    for (auto& band : bands)
    {
        // sqrt(2 × mean square) turns a sine's power into its peak amplitude, so a sine of
        // amplitude 0.1 reads 0.1.
        band.level = std::sqrt (2.0f * band.power);
        maxLevel = std::max (maxLevel, band.level);
    }

    std::array<bool, numBands> near {};

    // Bands within two of a held voice's band get the lower thresholds in markCandidates, so a
    // decaying held note keeps qualifying.
    for (const auto& voice : voices)
        if (voice.active && ! voice.releasing)
            for (int b = std::max (voice.band - 2, 0); b <= std::min (voice.band + 2, numBands - 1); ++b)
                near[(size_t) b] = true;

    std::array<bool, numBands> candidate {};
    markCandidates (candidate, near, maxLevel);

    // A looser test than a candidate's, used only to find a possible fundamental that hides its
    // harmonics.
    std::array<bool, numBands> loosePeak {};
    for (int n = 0; n < numBands; ++n)
        loosePeak[(size_t) n] = bands[(size_t) n].level > 0.0015f && isPeak (n);

    // Harmonics and weaker neighbours are struck before persistence counts, and held voices claim
    // their bands before any new note may start.
    suppressHarmonics (candidate, loosePeak);
    suppressNeighbours (candidate);
    updatePersistence (candidate);

    std::array<bool, numBands> claimed {};
    followVoices (candidate, claimed);
    startNewNotes (candidate, claimed);

    // History is written after the decision, so during the next decision isMasked reads slot
    // (historyIndex+1)&3 as the level from four decisions back.
    historyIndex = (historyIndex + 1) & 3;
    for (auto& band : bands)
        band.history[(size_t) historyIndex] = band.level;
}

// At least 88% of each neighbour's level; near-equal neighbours can both count, and edge bands
// check only their one neighbour.
bool SynthPedal::isPeak (int n) const
{
    const float level = bands[(size_t) n].level;
    return (n == 0 || level >= 0.88f * bands[(size_t) n - 1].level)
        && (n == numBands - 1 || level >= 0.88f * bands[(size_t) n + 1].level);
}

// Half-width is 3 bands for bands 0 to 17 (up to about 98 Hz) and 1 band above.
void SynthPedal::window (int n, int& lo, int& hi) const
{
    const int halfWidth = periodsNeeded (n);
    lo = std::max (n - halfWidth, 0);
    hi = std::min (n + halfWidth, numBands - 1);
}

// Held bands need a level above 0.0018 and above 1.2% of the loudest band, others above 0.004 and
// 5%: with the loudest at 0.5 a new note needs more than 0.025.
void SynthPedal::markCandidates (std::array<bool, numBands>& candidate, const std::array<bool, numBands>& near,
                                 float maxLevel) const
{
    for (int n = 0; n < numBands; ++n)
    {
        const auto& band = bands[(size_t) n];
        const bool held = near[(size_t) n];
        bool isCandidate = isPeak (n)
                        && band.level > (held ? 0.0018f : 0.004f)
                        && band.level > (held ? 0.012f : 0.05f) * maxLevel;

        // A new high note must also show a matching period, which a harmonic's skirt rarely does.
        if (isCandidate && ! held && band.centre > 200.0)
        {
            const double f = bandFrequency (n);
            // bandFrequency is 0 until two intervals are counted, so such a band is refused until
            // it has measured a period.
            isCandidate = f > 0.0 && semitonesBetween (f, band.centre) <= 0.8;
        }

        candidate[(size_t) n] = isCandidate;
    }
}

// Example: a candidate at band 31 (220 Hz) with level 0.2 is dropped by the octave row when band
// 19 (110 Hz) is a loose peak above 0.08, since 0.08 × 2.5 = 0.2.
void SynthPedal::suppressHarmonics (std::array<bool, numBands>& candidate,
                                    const std::array<bool, numBands>& loosePeak) const
{
    for (int n = 0; n < numBands; ++n)
    {
        if (! candidate[(size_t) n])
            continue;

        const float level = bands[(size_t) n].level;

        for (const auto& row : harmonicRows)
        {
            const int m0 = n - row.semitonesBelow;
            int w = row.width;
            // When the expected fundamental lies below 100 Hz the search covers one band either
            // side of it.
            if (m0 >= 0 && bands[(size_t) m0].centre < 100.0)
                w = std::max (w, 1);

            bool hidden = false;
            // A row reaching below band 0 checks only bands from 0 up; a row wholly below leaves
            // the loop empty.
            for (int m = std::max (m0 - w, 0); m <= m0 + w; ++m)
                hidden = hidden || (loosePeak[(size_t) m] && bands[(size_t) m].level * row.ratio > level);

            if (hidden)
            {
                candidate[(size_t) n] = false;
                break;
            }
        }
    }
}

// Works in place in index order, so a band already cleared no longer strikes others; levels 0.3,
// 0.5, 0.4 on three adjacent bands above 100 Hz leave only the middle one.
void SynthPedal::suppressNeighbours (std::array<bool, numBands>& candidate) const
{
    for (int n = 0; n < numBands; ++n)
    {
        if (! candidate[(size_t) n])
            continue;

        int lo, hi;
        window (n, lo, hi);

        for (int m = lo; m <= hi; ++m)
            if (m != n && candidate[(size_t) m] && bands[(size_t) m].level > bands[(size_t) n].level)
                candidate[(size_t) n] = false;
    }
}

// Every band reads the counts from before this decision, and a candidate inherits the largest
// within its window: a note drifting from band 30 with count 3 to band 31 reaches 4 instead of
// restarting.
void SynthPedal::updatePersistence (const std::array<bool, numBands>& candidate)
{
    std::array<int, numBands> before {};
    for (int n = 0; n < numBands; ++n)
        before[(size_t) n] = bands[(size_t) n].persistence;

    for (int n = 0; n < numBands; ++n)
    {
        int lo, hi;
        window (n, lo, hi);
        bands[(size_t) n].persistence = candidate[(size_t) n]
            ? 1 + *std::max_element (before.begin() + lo, before.begin() + hi + 1)
            : 0;
    }
}

// Each held voice takes the strongest unclaimed candidate in its window, claiming that band and
// its own so startNewNotes cannot begin a second note there.
void SynthPedal::followVoices (const std::array<bool, numBands>& candidate, std::array<bool, numBands>& claimed)
{
    for (auto& voice : voices)
    {
        if (! voice.active || voice.releasing)
            continue;

        int lo, hi;
        window (voice.band, lo, hi);
        int found = -1;

        for (int m = lo; m <= hi; ++m)
            if (candidate[(size_t) m] && ! claimed[(size_t) m]
                && (found < 0 || bands[(size_t) m].level > bands[(size_t) found].level))
                found = m;

        if (found >= 0)
        {
            voice.misses = 0;
            claimed[(size_t) found] = true;
            claimed[(size_t) voice.band] = true;
            updateTrackedNote (voice, found);
        }
        else if (++voice.misses > 4)
        {
            // The note has ended: release without re-levelling, or drop a voice that never sounded.
            voice.releasing = true;
            voice.level = 0.0f;

            if (! voice.tracked)
            {
                voice.active = false;
                voice.envelope = 0.0f;
            }
        }
        else
        {
            // Misses one to four hold the voice on its own band, whose level still sets its
            // loudness; the fifth in a row, about 6.7 ms at 12000 Hz, releases it.
            claimed[(size_t) voice.band] = true;
            updateTrackedNote (voice, voice.band);
        }
    }
}

// Refuses a new note while a band 3 to 43 below is loud and rising against four decisions back:
// above 20% of this level and up over 8%, or at 11 to 13, 19 or 24 semitones above 12% and up over
// 2%.
bool SynthPedal::isMasked (int n) const
{
    const int fourDecisionsAgo = (historyIndex + 1) & 3;
    const float level = bands[(size_t) n].level;

    for (int m = std::max (n - 43, 0); m <= n - 3; ++m)
    {
        const auto& lower = bands[(size_t) m];
        if (lower.level <= 0.0015f)
            continue;

        const float rise = lower.level / std::max (lower.history[(size_t) fourDecisionsAgo], 1.0e-6f);
        const int distance = n - m;
        const bool harmonicDistance = distance == 11 || distance == 12 || distance == 13 || distance == 19
                                   || distance == 24;

        if ((lower.level > 0.2f * level && rise > 1.08f)
            || (harmonicDistance && lower.level > 0.12f * level && rise > 1.02f))
            return true;
    }

    return false;
}

// Prefers an unused voice, then the releasing voice with the lowest envelope; null when all six
// are held, which ends startNewNotes.
SynthPedal::Voice* SynthPedal::freeVoice()
{
    for (auto& voice : voices)
        if (! voice.active)
            return &voice;

    Voice* quietest = nullptr;
    for (auto& voice : voices)
        if (voice.releasing && (quietest == nullptr || voice.envelope < quietest->envelope))
            quietest = &voice;

    return quietest;
}

// Each pass starts the strongest unclaimed candidate persisting 4 decisions above 150 Hz or 6
// below, clear of claimed bands in its window and not masked; claiming it lets the next pass find
// another, so at most 63 notes start.
void SynthPedal::startNewNotes (const std::array<bool, numBands>& candidate, std::array<bool, numBands>& claimed)
{
    for (;;)
    {
        int best = -1;

        for (int n = 0; n < numBands; ++n)
        {
            const auto& band = bands[(size_t) n];
            if (! candidate[(size_t) n] || claimed[(size_t) n])
                continue;

            if (band.persistence < (band.centre > 150.0 ? 4 : 6))
                continue;

            if (best >= 0 && band.level <= bands[(size_t) best].level)
                continue;

            int lo, hi;
            window (n, lo, hi);
            bool nextToClaimed = false;
            for (int m = lo; m <= hi; ++m)
                nextToClaimed = nextToClaimed || (m != n && claimed[(size_t) m]);

            if (! nextToClaimed && ! isMasked (n))
                best = n;
        }

        if (best < 0)
            return;

        Voice* voice = freeVoice();
        if (voice == nullptr)
            return;

        voice->active = true;
        voice->releasing = false;
        voice->misses = 0;
        voice->disagreements = 0;
        voice->tracked = false;
        voice->band = best;
        claimed[(size_t) best] = true;
        voice->envelope = voice->level = 0.0f;
        // The voice starts silent at the band centre; updateTrackedNote replaces the pitch once an
        // estimate lies within three semitones.
        voice->frequency = voice->glidedFrequency = bands[(size_t) best].centre;
        updateTrackedNote (*voice, best);
    }
}

void SynthPedal::updateTrackedNote (Voice& voice, int n)
{
    const auto& band = bands[(size_t) n];
    // Loudness follows 2.5 times the band level, capped at 1.5.
    voice.level = std::min (2.5f * band.level, 1.5f);
    const double f = estimateNote (n);

    if (f > 0.0 && semitonesBetween (f, band.centre) <= 3.0)
    {
        if (voice.tracked)
        {
            const double x = voice.frequency;

            if (semitonesBetween (f, x) <= 0.6)
            {
                // Small bends follow smoothly: step to the geometric mean of old and new.
                voice.disagreements = 0;
                // Example: 220 Hz held and 226.5 Hz measured, 0.5 semitone apart, gives 223.2 Hz.
                voice.frequency = snapToSemitone (x * std::sqrt (f / x));
            }
            else if (++voice.disagreements >= 5)
            {
                // A larger jump is taken only after five disagreeing estimates with no agreeing
                // one between; a decision without a usable estimate leaves the count unchanged.
                voice.disagreements = 0;
                voice.frequency = snapToSemitone (f);
            }
        }
        else
        {
            // The first accepted estimate sets both pitches, so a new note starts on pitch without
            // gliding.
            voice.frequency = voice.glidedFrequency = snapToSemitone (f);
            voice.tracked = true;
            voice.disagreements = 0;
        }

        voice.band = bandForFrequency (voice.frequency);
    }

    // A voice stays silent until an estimate confirms its pitch.
    if (! voice.tracked)
        voice.level = 0.0f;
}

// Mode 1 rounds to the nearest A440 equal-tempered semitone: 225 Hz lies -11.6 semitones from 440,
// rounds to -12 and gives 220 Hz; other modes keep f.
double SynthPedal::snapToSemitone (double f) const
{
    if (mode != 1)
        return f;

    return 440.0 * std::exp2 (std::round (12.0 * std::log2 (f / 440.0)) / 12.0);
}

// 220 Hz is MIDI 57, band 31; frequencies off the bank clamp to band 0 or 62.
int SynthPedal::bandForFrequency (double f) const
{
    return std::clamp (nearestNote (f) - 26, 0, numBands - 1);
}

// Band 0 is about 36.7 Hz, band 62 about 1318.5 Hz.
double SynthPedal::bandCentreFrequency (int n) const
{
    return 440.0 * std::exp2 ((n - 43) / 12.0);
}

int SynthPedal::periodsNeeded (int n) const
{
    return bandCentreFrequency (n) < 100.0 ? 3 : 1;
}

double SynthPedal::bandFrequency (int n) const
{
    const auto& band = bands[(size_t) n];
    return band.period > 0.0f && band.crossings >= 2 ? analysisRate / band.period : 0.0;
}

// Stricter than bandFrequency: six intervals and within 1.2 semitones of the centre, so a period
// locked to a distant note is refused.
double SynthPedal::checkedBandFrequency (int n) const
{
    const auto& band = bands[(size_t) n];
    if (band.period <= 0.0f || band.crossings < 6)
        return 0.0;

    const double f = analysisRate / band.period;
    return semitonesBetween (f, band.centre) <= 1.2 ? f : 0.0;
}

// Two consecutive raw intervals must agree within half a semitone; the newer one gives the
// frequency.
double SynthPedal::pairFrequency (int n) const
{
    const auto& wide = periodBands[(size_t) n];
    if (wide.crossings < 2 || wide.interval <= 0.0f || wide.previousInterval <= 0.0f)
        return 0.0;

    return semitonesBetween (wide.interval, wide.previousInterval) <= 0.5 ? analysisRate / wide.interval : 0.0;
}

// Order of trust: the band's own checked period; from band 39 (about 349 Hz) up its unchecked
// period; below that the wide band's interval pair, refined through the band it points at.
double SynthPedal::estimateNote (int n) const
{
    if (const double f = checkedBandFrequency (n); f > 0.0)
        return f;

    if (n >= numPeriodBands)
        return bandFrequency (n);

    const double base = pairFrequency (n);
    if (base <= 0.0)
        return 0.0;

    // The wide band's pair points at a band b; trust b's finer period when it has one.
    const int b = nearestNote (base) - 26;

    if (b >= 0 && b < numBands)
        if (const double f = checkedBandFrequency (b); f > 0.0)
            return f;

    // A note below the lowest band gives b < 0, which has no period band to ask.
    if (b >= 0 && b < numPeriodBands && b != n)
        if (const double f = pairFrequency (b); f > 0.0)
            return f;

    return base;
}

// out needs room for numVoices values; only held voices with a confirmed pitch are written.
int SynthPedal::activeVoiceFrequencies (float* out) const
{
    int count = 0;

    for (const auto& voice : voices)
        if (voice.active && ! voice.releasing && voice.tracked)
            out[count++] = (float) voice.frequency;

    return count;
}

} // namespace qtx
