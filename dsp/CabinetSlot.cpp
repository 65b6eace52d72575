/*
 * Makes the impulse a cabinet slot convolves with and swaps it into the audio path. The impulse is
 * either a loaded file, which is read, checked and normalised, or a minimum-phase impulse
 * synthesised from the summed speaker, enclosure and microphone dB curves plus mic-position terms.
 * rebuild makes the impulse, keeps a display copy under displayMutex, and posts a new
 * PartitionedConvolution to the mailbox. process takes that convolution in loadPendingImpulse and
 * crossfades from the old one over 50 ms. A faded convolution is parked in an atomic retired slot,
 * and releaseRetired deletes it later, outside process.
 */
#include "dsp/CabinetSlot.h"

#include "dsp/CabinetImpulse.h"
#include "dsp/ClampFinite.h"
#include "dsp/ComplexFft.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <vector>

namespace qtx
{

namespace
{
// Step lists its gain before its width, unlike Bump, so each table entry must follow its own
// struct's order.
struct Bump { double centre, width, gainDb; };
struct Step { double centre, gainDb, width; };
struct RollOff { double corner, depth; };

/** One model's curve: roll-offs, bumps, an optional step and (microphones) a proximity lift.
    Unused bumps and an unused step have zero gain; a high roll-off of depth 0 is none. */
struct ModelCurve
{
    // curveDb always applies the low roll-off. The high roll-off is applied only when its depth is
    // above 0.
    RollOff low;
    RollOff high;
    // Only the microphone curves set this; speakers and enclosures leave it at 0.
    double proximity;
    std::array<Bump, 8> bumps;
    Step step;
};

// Indexed by the speaker number, in the order of speakerNames. Bump slots that are not listed are
// zero-initialised, and curveDb skips anything with zero gain.
constexpr std::array<ModelCurve, 6> speakerCurves { {
    { { 72, 18 }, { 5200, 30 }, 0, { { { 650, 0.25, -1.0 }, { 1100, 0.3, -1.5 }, { 1700, 0.12, 1.5 }, { 2300, 0.35, 4.0 },
                                       { 3400, 0.22, 6.0 }, { 4600, 0.15, 4.0 }, { 5400, 0.12, -3.0 }, { 7200, 0.06, 3.0 } } }, {} },
    { { 76, 18 }, { 4600, 32 }, 0, { { { 500, 0.6, 1.0 }, { 1600, 0.45, 3.5 }, { 2600, 0.25, 2.0 }, { 3600, 0.2, -2.5 },
                                       { 4400, 0.15, 2.0 }, { 6300, 0.07, 3.0 } } }, {} },
    { { 80, 18 }, { 6200, 30 }, 0, { { { 700, 0.6, -2.5 }, { 2400, 0.3, 3.5 }, { 3600, 0.15, -1.0 }, { 5000, 0.25, 5.0 } } }, {} },
    { { 72, 20 }, { 5300, 32 }, 0, { { { 120, 0.4, 1.5 }, { 1300, 0.4, 1.0 }, { 2600, 0.3, 4.0 }, { 3800, 0.2, 2.5 } } }, {} },
    { { 82, 24 }, { 7600, 26 }, 0, { { { 140, 0.3, 1.0 }, { 450, 0.5, -2.5 }, { 1400, 0.3, 0.8 }, { 2800, 0.3, 5.0 },
                                       { 4300, 0.25, 3.0 }, { 6800, 0.2, 4.0 } } }, {} },
    { { 55, 18 }, { 3900, 30 }, 0, { { { 90, 0.45, 3.5 }, { 300, 0.6, 1.5 }, { 900, 0.5, -1.5 }, { 1900, 0.35, 2.5 },
                                       { 3100, 0.2, 1.0 } } }, {} },
} };

// Every enclosure has a high roll-off of { 0, 0 }, so none of them cuts the top end.
constexpr std::array<ModelCurve, 5> enclosureCurves { {
    { { 62, 24 }, { 0, 0 }, 0, { { { 105, 0.32, 3.5 }, { 330, 0.45, -2.0 } } }, {} },
    { { 75, 24 }, { 0, 0 }, 0, { { { 125, 0.32, 3.0 }, { 400, 0.4, -1.5 } } }, {} },
    { { 70, 18 }, { 0, 0 }, 0, { { { 95, 0.4, 1.5 }, { 170, 0.3, -3.0 }, { 3000, 0.6, 1.0 } } }, {} },
    { { 85, 18 }, { 0, 0 }, 0, { { { 110, 0.3, 1.0 }, { 200, 0.35, -3.5 }, { 650, 0.4, 1.5 } } }, {} },
    { { 50, 24 }, { 0, 0 }, 0, { { { 88, 0.35, 5.0 }, { 260, 0.5, -2.5 }, { 2200, 0.6, -1.0 } } }, {} },
} };

constexpr std::array<ModelCurve, 6> microphoneCurves { {
    { { 85, 12 }, { 12000, 18 }, 3.5, { { { 2200, 0.5, 1.0 }, { 5600, 0.35, 5.0 } } }, {} },
    { { 60, 12 }, { 15000, 18 }, 3.0, { { { 1200, 0.5, -1.0 }, { 4000, 0.5, 3.0 } } }, {} },
    { { 35, 12 }, { 14000, 12 }, 5.0, { { { 2500, 0.6, -1.0 } } }, { 4500, -6.0, 0.5 } },
    { { 40, 12 }, { 18000, 18 }, 3.0, { { { 9000, 0.5, 3.0 } } }, {} },
    { { 110, 14 }, { 13000, 20 }, 2.0, { { { 700, 0.6, -2.0 }, { 3600, 0.45, 5.5 }, { 7500, 0.4, 2.0 } } }, {} },
    { { 45, 12 }, { 16000, 14 }, 4.0, { { { 250, 0.6, 2.0 }, { 1800, 0.6, -1.5 }, { 11000, 0.4, 2.0 } } }, { 6000, -3.5, 0.5 } },
} };

// An index outside 0..N-1 falls back to model 0 instead of reading past the array. For example,
// speaker -1 or 6 gets the first speaker curve.
template <size_t N>
const ModelCurve& modelOrFirst (const std::array<ModelCurve, N>& models, int index)
{
    return index >= 0 && index < (int) N ? models[(size_t) index] : models[0];
}

// Sums the model's dB terms at f. proximityAmount only has an effect when model.proximity is
// non-zero.
double curveDb (const ModelCurve& model, double f, double proximityAmount)
{
    double db = softRollOffBelow (f, model.low.corner, model.low.depth);

    if (model.high.depth > 0.0)
        db += softRollOffAbove (f, model.high.corner, model.high.depth);

    for (const auto& bump : model.bumps)
        if (bump.gainDb != 0.0)
            db += logGaussianBump (f, bump.centre, bump.gainDb, bump.width);

    if (model.step.gainDb != 0.0)
        db += logisticStep (f, model.step.centre, model.step.gainDb, model.step.width);

    if (model.proximity != 0.0)
        db += CabinetSlot::proximityGain (f, model.proximity, proximityAmount);

    return db;
}

// std::round sends halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3, before the cast to
// int.
int roundHalfAway (double x)
{
    return (int) std::round (x);
}

// Impulse files are outside input: bounded, regular, sane rate, finite samples.
constexpr std::uintmax_t maxImpulseFileBytes = 64u * 1024u * 1024u;
constexpr double minImpulseFileRate = 8000.0;
constexpr double maxImpulseFileRate = 384000.0;
constexpr double maxImpulseSeconds = 2.0;
constexpr juce::int64 minImpulseSamples = 16;

// The error_code overloads report failures instead of throwing. Directories, missing paths, empty
// files and files over maxImpulseFileBytes all return false.
bool isBoundedRegularFile (const juce::File& file)
{
    std::error_code error;
    const std::filesystem::path path (file.getFullPathName().toStdString());

    if (path.empty() || ! std::filesystem::is_regular_file (path, error) || error)
        return false;

    const auto size = std::filesystem::file_size (path, error);
    return ! error && size > 0 && size <= maxImpulseFileBytes;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const float* samples = buffer.getReadPointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (samples[i]))
                return false;
    }

    return true;
}

/** Reads the first two seconds and two channels of an impulse file; false for anything unusable. */
bool readImpulseFile (const juce::File& file, juce::AudioBuffer<float>& buffer, double& fileRate)
{
    if (! isBoundedRegularFile (file))
        return false;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // The reader is owned by the unique_ptr, so it is freed on every return path below.
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        return false;

    const double rate = reader->sampleRate;
    // Written as a negated range so that a NaN rate is rejected as well.
    if (! (rate >= minImpulseFileRate && rate <= maxImpulseFileRate))
        return false;

    // JUCE reads these counts from the header as signed shorts, so a damaged header can turn them
    // into billions, which its readers mishandle (a negative channel index, a read that never
    // ends); and its AIFF reader divides by the frame size in whole bytes, zero below 8 bits.
    if (reader->numChannels < 1 || reader->numChannels > 64 || reader->bitsPerSample < 8 || reader->bitsPerSample > 64)
        return false;

    // Only the first two channels are read; any further channels are dropped.
    const int channels = (int) std::min (reader->numChannels, 2u);
    // Reads at most two seconds. Example: a 48 kHz file is capped at 96000 frames.
    auto length = std::min ((juce::int64) (maxImpulseSeconds * rate), reader->lengthInSamples);

    // An uncompressed file holds no more frames than its bytes allow, whatever its header claims;
    // reading the rest would only fetch silence, one failed read at a time.
    const auto format = reader->getFormatName();
    if (format == "WAV file" || format == "AIFF file")
        length = std::min (length, file.getSize() * 8 / ((juce::int64) reader->bitsPerSample * reader->numChannels));

    if (length < minImpulseSamples)
        return false;

    juce::AudioBuffer<float> samples (channels, (int) length);
    // Zeroes the new buffer, so any frames the reader does not fill stay silent.
    samples.clear();

    // A single NaN or infinite sample rejects the whole file.
    if (! reader->read (samples.getArrayOfWritePointers(), channels, 0, (int) length) || ! allFinite (samples))
        return false;

    // buffer and fileRate are written only on success, so a failed read leaves the caller's values
    // untouched.
    buffer = std::move (samples);
    fileRate = rate;
    return true;
}

// A new impulse takes over from the old one over this time, so a swap never clicks.
constexpr double crossfadeSeconds = 0.05;

/** The impulse resampled to the processing rate. Its gain follows the rate ratio, so a file
    keeps its level when it holds more or fewer taps per second than are played. */
juce::AudioBuffer<float> atProcessingRate (const juce::AudioBuffer<float>& impulse, double impulseRate, double rate)
{
    if (impulseRate == rate || impulse.getNumSamples() == 0)
        return impulse;

    // Example: a 96 kHz impulse played at 48 kHz gives ratio 2. A 4800-sample impulse becomes 2400
    // samples with gain 2.
    const double ratio = impulseRate / rate;
    // MemoryAudioSource takes a non-const buffer and, with false, reads it in place, so it is
    // given a local copy of the const input.
    auto source = impulse;
    juce::MemoryAudioSource memory (source, false);
    juce::ResamplingAudioSource resampler (&memory, false, impulse.getNumChannels());

    const int length = juce::roundToInt (std::max (1.0, impulse.getNumSamples() / ratio));
    resampler.setResamplingRatio (ratio);
    resampler.prepareToPlay (length, impulseRate);

    juce::AudioBuffer<float> result (impulse.getNumChannels(), length);
    // The whole resampled impulse is pulled in one block of exactly length samples.
    resampler.getNextAudioBlock ({ &result, 0, length });
    result.applyGain ((float) ratio);
    return result;
}

} // namespace

const juce::StringArray& CabinetSlot::speakerNames()
{
    static const juce::StringArray names { "V-7730 ORDAX", "GREEN SECTOR 7", "T-75 OFFWORLD",
                                           "CREAM REPLICA", "GRAPHENE K6", "MAGNETAR 15" };
    return names;
}

const juce::StringArray& CabinetSlot::enclosureNames()
{
    static const juce::StringArray names { "4x12 MONOLITH", "2x12 SPINNER", "2x12 OPEN DECK",
                                           "1x12 POD", "6x12 ARCOLOGY" };
    return names;
}

const juce::StringArray& CabinetSlot::microphoneNames()
{
    static const juce::StringArray names { "VK-57 EMPATHY", "SPINNER 421", "ION RIBBON 121",
                                           "QUANTUM K87", "BADGER LASER", "BALEEN TUBE" };
    return names;
}

double CabinetSlot::speakerResponseDb (int model, double f)
{
    return curveDb (modelOrFirst (speakerCurves, model), f, 0.0);
}

double CabinetSlot::enclosureResponseDb (int model, double f)
{
    return curveDb (modelOrFirst (enclosureCurves, model), f, 0.0);
}

double CabinetSlot::micResponseDb (int model, double f, double proximityAmount)
{
    return curveDb (modelOrFirst (microphoneCurves, model), f, proximityAmount);
}

double CabinetSlot::proximityGain (double f, double k, double amount)
{
    // A logistic over log frequency centred on 150 Hz: the full k times amount well below it, half
    // at 150 Hz, and falling towards 0 above. Example: at 300 Hz, exp(1 / 0.45) is about 9.2, so
    // the lift is about k times amount / 10.2.
    return k * amount / (1.0 + std::exp (std::log2 (f / 150.0) / 0.45));
}

double CabinetSlot::simMagnitudeDb (const CabSimSettings& settings, double f)
{
    // Out-of-range or non-finite positions are clamped to 0..1 before they shape the terms below.
    const double p = clampFinite ((double) settings.micPos, 0.0, 1.0);
    const double d = clampFinite ((double) settings.micDist, 0.0, 1.0);
    // The proximity lift fades with distance. d = 0 gives 1, and d = 0.75 gives 0.25^1.5 = 0.125.
    const double proximityAmount = std::pow (1.0 - d, 1.5);

    return speakerResponseDb (settings.speaker, f)
         + enclosureResponseDb (settings.cabinet, f)
         + micResponseDb (settings.mic, f, proximityAmount)
         + logisticStep (f, 2200.0, 3.0 * (1.0 - p) - 8.0 * p, 0.4)   // brighter on the cap
         + logGaussianBump (f, 4500.0, 2.5 * (1.0 - p), 0.3)
         + logGaussianBump (f, 350.0, 1.5 * p, 0.5)                    // more body at the edge
         + logisticStep (f, 9000.0, -3.0 * d, 0.4)                     // air loss with distance
         + softRollOffBelow (f, 30.0, 24.0)
         + softRollOffAbove (f, 17000.0, 24.0);
}

juce::AudioBuffer<float> CabinetSlot::synthesizeImpulse (const CabSimSettings& settings, double fs)
{
    // The FFT size is the next power of two at or above 0.2 s, and at least 2. Example: at 48 kHz,
    // 9600 becomes 16384.
    const int n = juce::jmax (2, juce::nextPowerOfTwo ((int) (0.2 * fs)));
    std::vector<std::complex<double>> spectrum ((size_t) n);

    // Log magnitude, mirrored so its transform is real.
    for (int k = 0; k <= n / 2; ++k)
    {
        // Bin 0 is evaluated at 1 Hz instead of 0, so log2(f / fc) stays finite.
        const double f = std::max ((double) k * fs / (double) n, 1.0);
        // The -140 dB floor keeps the log magnitude bounded where the roll-offs fall steeply.
        const double db = std::max (simMagnitudeDb (settings, f), -140.0);
        // ln of the linear magnitude: ln 10 times dB / 20.
        const double logMagnitude = std::log (10.0) * db / 20.0;
        spectrum[(size_t) k] = logMagnitude;
        // Bins 1..n/2-1 are copied to n-k. Bins 0 and n/2 have no mirror.
        if (k >= 1 && k < n / 2)
            spectrum[(size_t) (n - k)] = logMagnitude;
    }

    // Folding the real cepstrum onto positive quefrencies gives the minimum-phase spectrum.
    fftInPlace (spectrum, true);
    // Bins 0 and n/2 keep weight 1, the positive bins are doubled and the negative ones are
    // zeroed.
    for (int k = 1; k < n / 2; ++k)
        spectrum[(size_t) k] *= 2.0;
    for (int k = n / 2 + 1; k < n; ++k)
        spectrum[(size_t) k] = 0.0;

    fftInPlace (spectrum, false);
    // exp of the folded cepstrum's transform gives the minimum-phase spectrum, and the next
    // transform returns it to time.
    for (auto& value : spectrum)
        value = std::exp (value);
    fftInPlace (spectrum, true);

    // The impulse is kept to 85 ms, capped at the FFT size. Example: at 48 kHz that is 4080
    // samples.
    const int length = std::min (roundHalfAway (0.085 * fs), n);
    juce::AudioBuffer<float> impulse (1, length);
    float* out = impulse.getWritePointer (0);

    for (int i = 0; i < length; ++i)
        out[i] = (float) spectrum[(size_t) i].real();

    // The last quarter is faded out with a half cosine from 1 towards 0, so the cut at length ends
    // near zero. Example: 4080 samples gives a 1020-sample fade.
    const int fade = length / 4;
    for (int i = 0; i < fade; ++i)
        out[length - fade + i] *= (std::cos ((float) i * juce::MathConstants<float>::pi / (float) fade) + 1.0f) * 0.5f;

    // One copy of the impulse reflected off the grille, later and louder with distance.
    const double d = clampFinite ((double) settings.micDist, 0.0, 1.0);
    // Example: d = 0.5 at 48 kHz gives round(1.35 ms times 48000) = 65 samples and a reflection of
    // 0.27.
    const int delay = roundHalfAway ((2.0 * d + 0.35) * 0.001 * fs);
    const float reflection = (float) (0.3 * d + 0.12);
    // Runs backwards, so each out[i - delay] it reads has not been changed yet. The result is one
    // echo, not a recirculating one.
    for (int i = length - 1; i >= delay; --i)
        out[i] += reflection * out[i - delay];

    // Scaled so that every synthesised impulse has the same mid-band level.
    normaliseImpulse (impulse, fs);
    return impulse;
}

// RMS of DFT magnitudes at 27 frequencies spaced by a factor of 1.12, from 200 Hz up to 4000 Hz.
// count is never 0 because the loop always runs at 200 Hz.
double CabinetSlot::midBandLevel (const float* samples, int numSamples, double fs)
{
    double sumOfSquares = 0.0;
    int count = 0;

    for (double f = 200.0; f <= 4000.0; f *= 1.12)
    {
        // The DFT at f, with the phasor advanced by rotation instead of cos/sin per sample.
        const double angle = -2.0 * juce::MathConstants<double>::pi * f / fs;
        const std::complex<double> rotation (std::cos (angle), std::sin (angle));
        std::complex<double> phasor (1.0, 0.0);
        std::complex<double> sum (0.0, 0.0);

        for (int i = 0; i < numSamples; ++i)
        {
            sum += (double) samples[i] * phasor;
            phasor *= rotation;
        }

        sumOfSquares += std::norm (sum);
        ++count;
    }

    return std::sqrt (sumOfSquares / count);
}

// The channels' levels are averaged and the impulse is scaled by the inverse, so its mid-band
// level becomes 1. A level of 1e-9 or less leaves the impulse unscaled.
void CabinetSlot::normaliseImpulse (juce::AudioBuffer<float>& impulse, double fs)
{
    double level = 0.0;
    for (int ch = 0; ch < impulse.getNumChannels(); ++ch)
        level += midBandLevel (impulse.getReadPointer (ch), impulse.getNumSamples(), fs);
    level /= std::max (impulse.getNumChannels(), 1);

    if (level > 1e-9)
        impulse.applyGain ((float) (1.0 / level));
}

// Deletes any convolutions still parked in the retired slots.
CabinetSlot::~CabinetSlot()
{
    releaseRetired();
}

// The block size is kept at 1 or more, and the channel count is clamped to 1..2.
void CabinetSlot::prepare (double newSampleRate, int maxBlockSize, int channels)
{
    sampleRate = newSampleRate;
    blockSize = std::max (maxBlockSize, 1);
    numChannels = juce::jlimit (1, 2, channels);

    // Nothing processes during prepare, so the new impulse goes straight in and plays from
    // the first block on.
    fadingOut.reset();
    fadeRemaining = 0;
    rebuild();
    // Takes the just-posted convolution at once, so it plays with no crossfade.
    mailbox.take ([this] (ImpulseMailbox::Impulse& next) { convolution = std::move (next); });

    // Example: at 48 kHz the crossfade lasts 2400 samples.
    fadeLength = std::max (1, juce::roundToInt (crossfadeSeconds * sampleRate));
    // fadeBuffer holds one prepared block, which is why process splits longer calls.
    fadeBuffer.setSize (numChannels, blockSize);
    reset();
    // From here on, loadImpulseFile, clearImpulse and setUseLoadedIR rebuild the impulse right
    // away.
    prepared = true;
}

void CabinetSlot::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    // Runs first, so a posted impulse starts with this call.
    loadPendingImpulse();

    const int channels = std::min (numChannels, buffer.getNumChannels());
    const int total = std::min (numSamples, buffer.getNumSamples());
    if (convolution == nullptr || channels <= 0 || total <= 0)
        return;

    // The crossfade buffer holds one prepared block, so longer calls go in pieces.
    for (int start = 0; start < total; start += blockSize)
        convolve (buffer, start, std::min (blockSize, total - start), channels);
}

void CabinetSlot::convolve (juce::AudioBuffer<float>& buffer, int start, int length, int channels) noexcept
{
    float* out[2] { buffer.getWritePointer (0, start), channels > 1 ? buffer.getWritePointer (1, start) : nullptr };
    const bool fading = fadingOut != nullptr && fadeRemaining > 0;

    // The fading convolution reads the dry signal before the playing one replaces it.
    if (fading)
        fadingOut->process (out[0], fadeBuffer.getWritePointer (0),
                            channels > 1 ? fadeBuffer.getWritePointer (1) : nullptr, length);

    // Channel 0 is the only input. The convolution writes channel 0 and, when stereo, channel 1.
    convolution->process (out[0], out[0], out[1], length);

    if (! fading)
        return;

    // Each channel restarts the ramp from fadeStart, so both channels follow the same gains.
    // Example: with fadeLength 2400 and fadeStart 2400, the first sample keeps 2399/2400 of the
    // old output.
    const int fadeStart = fadeRemaining;
    for (int ch = 0; ch < channels; ++ch)
    {
        const float* old = fadeBuffer.getReadPointer (ch);
        int remaining = fadeStart;

        // Once remaining reaches 0 partway through a block, the samples after it keep the new
        // output alone.
        for (int i = 0; i < length && remaining > 0; ++i)
        {
            const float oldGain = (float) --remaining / (float) fadeLength;
            out[ch][i] = old[i] * oldGain + out[ch][i] * (1.0f - oldGain);
        }
    }

    // When the fade has ended, the old convolution is handed to a retired slot.
    fadeRemaining = std::max (0, fadeStart - length);
    if (fadeRemaining == 0)
        retireFadedConvolution();
}

// tailPhase goes to the playing convolution. Any crossfade in progress ends at once.
void CabinetSlot::reset (int tailPhase) noexcept
{
    if (convolution != nullptr)
        convolution->reset (tailPhase);

    fadeRemaining = 0;
    retireFadedConvolution();
}

// Stores fadingOut in the first empty slot and gives up ownership. After that fadingOut is null,
// so the later iterations do nothing.
void CabinetSlot::retireFadedConvolution() noexcept
{
    // When the message thread has not freed the earlier ones yet, this one waits here silently.
    for (auto& place : retired)
    {
        PartitionedConvolution* expected = nullptr;
        if (fadingOut != nullptr && place.compare_exchange_strong (expected, fadingOut.get(), std::memory_order_acq_rel))
            fadingOut.release();
    }
}

// Takes every parked convolution out of its slot and deletes it; an empty slot gives delete a null
// pointer.
void CabinetSlot::releaseRetired()
{
    for (auto& place : retired)
        delete place.exchange (nullptr, std::memory_order_acq_rel);
}

// With no crossfade running, a posted convolution replaces the playing one, and the playing one
// becomes the one fading out.
void CabinetSlot::loadPendingImpulse() noexcept
{
    // One crossfade at a time: a newer impulse waits until the faded one is handed back.
    if (fadingOut != nullptr)
    {
        if (fadeRemaining > 0)
            return;

        retireFadedConvolution();
        if (fadingOut != nullptr)
            return;
    }

    mailbox.take ([this] (ImpulseMailbox::Impulse& next)
    {
        // Half a long block apart, the two convolutions never both finish one in the same call.
        if (convolution != nullptr)
            next->reset (convolution->getTailPhase() + next->getTailBlock() / 2);

        fadingOut = std::move (convolution);
        convolution = std::move (next);
        // The first convolution taken has nothing to fade from, so it plays at full level at once.
        fadeRemaining = fadingOut != nullptr ? fadeLength : 0;
    });
}

// Picks the loaded file when it is in effect, and the synthesised impulse otherwise.
void CabinetSlot::rebuild()
{
    juce::AudioBuffer<float> impulse;
    double impulseRate = sampleRate;

    if (isLoadedIRInEffect())
    {
        impulse = irBuffer;
        impulseRate = irSampleRate;

        // A stereo file in a mono slot is averaged: (left + right) / 2 into one channel.
        if (numChannels == 1 && impulse.getNumChannels() == 2)
        {
            const int length = impulse.getNumSamples();
            impulse.addFrom (0, 0, impulse, 1, 0, length);
            impulse.applyGain (0, 0, length, 0.5f);
            impulse.setSize (1, length, true);
        }
    }
    else
    {
        impulse = synthesizeImpulse (simSettings, sampleRate);
    }

    {
        // displayMutex guards the copy that copyImpulseResponse returns. That copy keeps the
        // impulse's own rate, not the processing rate.
        const std::lock_guard<std::mutex> lock (displayMutex);
        displayImpulse = impulse;
        displaySampleRate = impulseRate;
        displayLength = impulse.getNumSamples();
    }
    // Counts rebuilds, so a change of the displayed impulse shows up as a new count.
    impulseVersion.fetch_add (1, std::memory_order_release);

    // Frees the convolutions that process has retired, so that their slots are empty for later
    // crossfades.
    releaseRetired();
    mailbox.post (std::make_unique<PartitionedConvolution> (atProcessingRate (impulse, impulseRate, sampleRate)));
}

// On failure the previously loaded impulse stays. On success the impulse is stored, and it goes
// into the audio path only when the slot is prepared and set to use it.
bool CabinetSlot::loadImpulseFile (const juce::File& file)
{
    juce::AudioBuffer<float> buffer;
    double fileRate = 0.0;

    if (! readImpulseFile (file, buffer, fileRate))
        return false;

    // Normalised at the file's own rate, so that midBandLevel measures the intended frequencies.
    normaliseImpulse (buffer, fileRate);
    irBuffer = std::move (buffer);
    irSampleRate = fileRate;
    irFile = file;

    if (prepared && useLoadedIR)
        rebuild();

    return true;
}

void CabinetSlot::clearImpulse()
{
    const bool wasInEffect = isLoadedIRInEffect();

    // Resizes only when the buffer is not empty already.
    if (irBuffer.getNumChannels() > 0 || irBuffer.getNumSamples() > 0)
        irBuffer.setSize (0, 0);

    irFile = juce::File();

    // Rebuilds only when the loaded file was the impulse playing.
    if (prepared && wasInEffect)
        rebuild();
}

void CabinetSlot::setUseLoadedIR (bool shouldUse)
{
    const bool wasInEffect = isLoadedIRInEffect();
    useLoadedIR = shouldUse;

    // Rebuilds only when the switch changes which impulse is in effect.
    if (prepared && isLoadedIRInEffect() != wasInEffect)
        rebuild();
}

juce::AudioBuffer<float> CabinetSlot::copyImpulseResponse() const
{
    // Copied under the same lock rebuild writes with, so the caller never sees a half-written
    // buffer.
    const std::lock_guard<std::mutex> lock (displayMutex);
    return displayImpulse;
}

} // namespace qtx
