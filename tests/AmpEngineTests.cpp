/*
 * Tests AmpEngine end to end with synthetic signals run through the Amp helper, which prepares the
 * engine, applies channel and settings, resets it and processes a whole signal in blocks.
 * Parameterised suites cover each channel at several rates and odd block sizes, impulse decay
 * across presence, gain and rate, and each tone knob's gain law at small signal. Plain tests
 * demand exact sample equality across block sizes, knob sequences and reset. They also check exact
 * silence, bounds under extreme input, relative distortion, aliasing, and edge cases of process
 * and setChannel. The last test pins every value of the voicing table.
 */
#include "dsp/AmpEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Signal = std::vector<float>;

constexpr double twoPi = 6.283185307179586476925;
// These are the channel indices setChannel takes. channelLabel uses the same indices and must
// equal each voicing's name.
constexpr int clean = 0, crunch = 1, lead = 2;
const char* const channelLabel[] { "CLEAN", "CRUNCH", "LEAD" };

/** Plucked notes on the low strings: decaying harmonics with a sharp attack, peaking near 0.4. */
Signal guitarLike (double rate, double seconds)
{
    // Four low notes, one per quarter of the signal, and min(…, 3) keeps any leftover samples on
    // the last note. Each note restarts t at zero for a fresh attack. Harmonic k has amplitude 1/k
    // and decays at 2 + 1.5k per second.
    const double notes[] { 82.41, 110.0, 146.83, 196.0 };
    const int length = (int) (seconds * rate);
    const int noteLength = length / 4;
    Signal x ((size_t) length, 0.0f);

    for (int i = 0; i < length; ++i)
    {
        const double f0 = notes[std::min (i / noteLength, 3)];
        const double t = (i % noteLength) / rate;
        double sum = 0.0;

        for (int k = 1; k <= 12; ++k)
            sum += std::sin (twoPi * k * f0 * t) * std::exp (-t * (2.0 + 1.5 * k)) / k;

        x[(size_t) i] = (float) (0.2 * sum);
    }

    return x;
}

Signal sine (double rate, double frequency, double amplitude, int length)
{
    Signal x ((size_t) length);
    for (int i = 0; i < length; ++i)
        x[(size_t) i] = (float) (amplitude * std::sin (twoPi * frequency * i / rate));
    return x;
}

struct Amp
{
    qtx::AmpEngine engine;

    Amp (int channel, double rate, const qtx::AmpSettings& settings = {}, int blockSize = 512)
    {
        engine.prepare (rate, blockSize);
        engine.setChannel (channel);
        engine.setParameters (settings);
        engine.reset();
    }

    /** Runs the whole input in blocks; onBlock may change settings before a block starts. */
    Signal run (const Signal& in, int blockSize, const std::function<void (int)>& onBlock = {})
    {
        // onBlock sees each block's start sample before that block is processed, so a setting
        // changed there applies from that sample on. The last block is shorter when the length is
        // not a multiple of blockSize.
        Signal out (in.size(), 0.0f);

        for (size_t pos = 0; pos < in.size(); pos += (size_t) blockSize)
        {
            if (onBlock)
                onBlock ((int) pos);

            const int n = (int) std::min (in.size() - pos, (size_t) blockSize);
            engine.process (in.data() + pos, out.data() + pos, n);
        }

        return out;
    }
};

double rms (const Signal& x, size_t from = 0)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += (double) x[i] * x[i];
    // The max(1, …) keeps an empty tail from dividing by zero.
    return std::sqrt (sum / (double) std::max<size_t> (1, x.size() - from));
}

float peak (const Signal& x)
{
    float p = 0.0f;
    for (float v : x)
        p = std::max (p, std::abs (v));
    return p;
}

bool allFinite (const Signal& x)
{
    return std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); });
}

/** Amplitude of one frequency over the tail of a signal; exact when the tail holds whole periods. */
double amplitudeAt (const Signal& x, size_t from, double rate, double frequency)
{
    // This is a single-bin DFT: correlating with cos and sin and scaling by 2/N gives the
    // sinusoid's peak amplitude.
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < x.size(); ++i)
    {
        const double phase = twoPi * frequency * (double) i / rate;
        re += x[i] * std::cos (phase);
        im += x[i] * std::sin (phase);
    }
    return 2.0 * std::hypot (re, im) / (double) (x.size() - from);
}

double decibels (double ratio) { return 20.0 * std::log10 (ratio); }

/** Total harmonic distortion of the steady response to a 100 Hz sine (whole periods at 48 kHz). */
double harmonicDistortion (int channel, double amplitude)
{
    // One second of 100 Hz is run, and only the second half is analysed: 24000 samples, exactly 50
    // periods, after the start-up transient. THD is the root-sum-square of harmonics 2 to 20 (up
    // to 2 kHz) over the fundamental.
    constexpr double rate = 48000.0, f0 = 100.0;
    Amp amp (channel, rate);
    const auto out = amp.run (sine (rate, f0, amplitude, 48000), 256);
    const size_t from = 24000;

    double harmonics = 0.0;
    for (int k = 2; k <= 20; ++k)
        harmonics += std::pow (amplitudeAt (out, from, rate, k * f0), 2.0);

    return std::sqrt (harmonics) / amplitudeAt (out, from, rate, f0);
}

/** Small-signal gain at one frequency, where every stage is linear. */
double smallSignalGainDb (int channel, const qtx::AmpSettings& settings, double frequency)
{
    // An amplitude of 1e-5 keeps the stages linear. The tail is floor(f / 4) periods, and every
    // frequency tested here divides by 4, so the tail is exactly the last 12000 samples. For
    // example, 420 Hz gives 105 periods.
    constexpr double rate = 48000.0, amplitude = 1.0e-5;
    Amp amp (channel, rate, settings);
    const auto out = amp.run (sine (rate, frequency, amplitude, 24000), 512);
    const size_t periods = (size_t) (12000 * frequency / rate);
    const size_t from = out.size() - (size_t) std::lround ((double) periods * rate / frequency);
    return decibels (amplitudeAt (out, from, rate, frequency) / amplitude);
}

//==============================================================================
struct ChannelCase
{
    int channel;
    double rate;
    int blockSize;
};

std::string caseName (const testing::TestParamInfo<ChannelCase>& info)
{
    // Names look like LEAD_192000Hz_block129.
    return std::string (channelLabel[info.param.channel]) + "_" + std::to_string ((int) info.param.rate)
           + "Hz_block" + std::to_string (info.param.blockSize);
}

class AmpEngineChannel : public testing::TestWithParam<ChannelCase> {};

TEST_P (AmpEngineChannel, GuitarGivesFiniteBoundedAudibleOutput)
{
    const auto [channel, rate, blockSize] = GetParam();
    // Block sizes 37, 255, 33 and 129 do not divide the signal, so every run ends on a partial
    // block. CLEAN must peak under 0.55 and the others under 3.5, and every channel needs an RMS
    // above 0.02.
    Amp amp (channel, rate, {}, blockSize);
    const auto out = amp.run (guitarLike (rate, 1.0), blockSize);

    EXPECT_TRUE (allFinite (out));
    EXPECT_LT (peak (out), channel == clean ? 0.55f : 3.5f);
    EXPECT_GT (rms (out), 0.02);
}

INSTANTIATE_TEST_SUITE_P (AmpEngine, AmpEngineChannel,
                          testing::Values (ChannelCase { clean, 44100.0, 37 }, ChannelCase { crunch, 44100.0, 37 },
                                           ChannelCase { lead, 44100.0, 37 }, ChannelCase { clean, 48000.0, 255 },
                                           ChannelCase { crunch, 48000.0, 255 }, ChannelCase { lead, 48000.0, 255 },
                                           ChannelCase { clean, 96000.0, 33 }, ChannelCase { crunch, 96000.0, 33 },
                                           ChannelCase { lead, 96000.0, 33 }, ChannelCase { lead, 192000.0, 129 }),
                          caseName);

//==============================================================================
TEST (AmpEngine, OutputDoesNotDependOnBlockSizeEvenWhileAKnobRamps)
{
    constexpr double rate = 48000.0;
    constexpr int rampStart = 3584; // a multiple of every block size below
    const auto input = guitarLike (rate, 0.25);
    // Four knobs change together mid-signal, so their ramps run while blocks of 1, 7, 64 and 512
    // samples split them differently.
    qtx::AmpSettings turned;
    turned.gain = 0.2f;
    turned.high = 0.9f;
    turned.presence = 0.95f;
    turned.master = 0.8f;

    for (int channel : { clean, crunch, lead })
    {
        Signal reference;

        for (int blockSize : { 1, 7, 64, 512 })
        {
            Amp amp (channel, rate);
            const auto out = amp.run (input, blockSize, [&] (int pos) {
                if (pos == rampStart)
                    amp.engine.setParameters (turned);
            });

            // The first block size's output is the reference. Every other block size must match it
            // sample for sample, with no tolerance.
            if (reference.empty())
                reference = out;
            else
                EXPECT_EQ (out, reference) << channelLabel[channel] << ", block " << blockSize;
        }
    }
}

TEST (AmpEngine, KnobsTurnedOneAtATimeEndWhereSettingsGivenAtOnceStart)
{
    // Each knob ramps alone through silence, so every control tick moves just one knob; once
    // all have settled, the riff must meet exactly the filters and gains of an engine given
    // the final settings from the start.
    constexpr double rate = 48000.0;
    constexpr int blockSize = 64, turnEvery = 4800; // twice the ramp time, a multiple of the block size
    qtx::AmpSettings last;
    // gain is turned twice, first to 0.15 and last to 0.9, so only the second turn survives in the
    // final settings.
    std::vector<std::function<void (qtx::AmpSettings&)>> turns {
        [] (auto& s) { s.gain = 0.15f; },     [] (auto& s) { s.low = 0.9f; },
        [] (auto& s) { s.lowMid = 0.1f; },    [] (auto& s) { s.highMid = 0.95f; },
        [] (auto& s) { s.high = 0.2f; },      [] (auto& s) { s.presence = 0.85f; },
        [] (auto& s) { s.master = 0.75f; },   [] (auto& s) { s.gain = 0.9f; }
    };
    // Applying every turn in order gives the settings the second engine starts with.
    for (const auto& turn : turns)
        turn (last);

    // Eight stretches of 4800 zero samples come first, 38400 in all, one per turn, then 0.2 s of
    // riff. Since 4800 is 75 blocks of 64, each turn lands on a block start.
    Signal input ((size_t) (turnEvery * (int) turns.size()), 0.0f);
    const auto riff = guitarLike (rate, 0.2);
    input.insert (input.end(), riff.begin(), riff.end());

    for (int channel : { clean, crunch, lead })
    {
        Amp turned (channel, rate, {}, blockSize);
        qtx::AmpSettings current;
        const auto out = turned.run (input, blockSize, [&] (int pos) {
            // Only the first eight multiples of turnEvery turn a knob; after them, current equals
            // last.
            if (pos % turnEvery == 0 && pos / turnEvery < (int) turns.size())
            {
                turns[(size_t) (pos / turnEvery)] (current);
                turned.engine.setParameters (current);
            }
        });

        Amp given (channel, rate, last, blockSize);
        EXPECT_EQ (out, given.run (input, blockSize)) << channelLabel[channel];
    }
}

TEST (AmpEngine, ResetRestoresTheFreshState)
{
    const auto input = guitarLike (48000.0, 0.2);

    for (int channel : { clean, crunch, lead })
    {
        Amp amp (channel, 48000.0);
        const auto first = amp.run (input, 100);
        amp.engine.reset();
        EXPECT_EQ (amp.run (input, 100), first) << channelLabel[channel];
    }
}

//==============================================================================
struct SilenceCase
{
    int channel;
    float presence, gain;
    double rate;
};

class AmpEngineSilence : public testing::TestWithParam<SilenceCase> {};

TEST_P (AmpEngineSilence, ImpulseDiesAwayToSilence)
{
    const auto [channel, presence, gain, rate] = GetParam();
    qtx::AmpSettings settings;
    settings.presence = presence;
    settings.gain = gain;
    Amp amp (channel, rate, settings);

    // A single 0.05 impulse is followed by zeros for 2.1 s. The RMS of the last 0.1 s must be
    // under 1e-6, including at presence 1.0 and full gain.
    Signal input ((size_t) (2.1 * rate), 0.0f);
    input[0] = 0.05f;
    const auto out = amp.run (input, 512);

    EXPECT_TRUE (allFinite (out));
    EXPECT_LT (rms (out, (size_t) (2.0 * rate)), 1.0e-6);
}

std::vector<SilenceCase> silenceCases()
{
    // 3 channels × 3 presences × 2 gains × 3 rates give 54 cases.
    std::vector<SilenceCase> cases;
    for (int channel : { clean, crunch, lead })
        for (float presence : { 0.6f, 0.95f, 1.0f })
            for (float gain : { 0.0f, 1.0f })
                for (double rate : { 44100.0, 48000.0, 96000.0 })
                    cases.push_back ({ channel, presence, gain, rate });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (AmpEngine, AmpEngineSilence, testing::ValuesIn (silenceCases()),
                          [] (const testing::TestParamInfo<SilenceCase>& info) {
                              const auto& c = info.param;
                              // Names look like CRUNCH_presence95_gain10_48000Hz. Presence and
                              // gain are scaled to integers because gtest names allow only
                              // letters, digits and underscores.
                              return std::string (channelLabel[c.channel]) + "_presence" + std::to_string ((int) std::lround (c.presence * 100))
                                     + "_gain" + std::to_string (std::lround (c.gain * 10)) + "_" + std::to_string ((int) c.rate) + "Hz";
                          });

TEST (AmpEngine, SilenceInGivesExactSilenceOut)
{
    for (int channel : { clean, crunch, lead })
    {
        Amp amp (channel, 48000.0);
        // The peak must be exactly 0.0: zero input has to give zero output, not just small values.
        EXPECT_EQ (peak (amp.run (Signal (4800, 0.0f), 64)), 0.0f) << channelLabel[channel];
    }
}

TEST (AmpEngine, ExtremeInputStaysFiniteAndCleanStaysUnderItsCeiling)
{
    // A 110 Hz sine of amplitude 100 carries spikes of ±1e6 every 997 samples, alternating in
    // sign.
    Signal input = sine (48000.0, 110.0, 100.0, 24000);
    for (size_t i = 0; i < input.size(); i += 997)
        input[i] = (i / 997) % 2 == 0 ? 1.0e6f : -1.0e6f;

    for (int channel : { clean, crunch, lead })
    {
        // All seven fields are 1.0, so the order of AmpSettings' fields does not matter here.
        qtx::AmpSettings loud { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
        Amp amp (channel, 48000.0, loud);
        const auto out = amp.run (input, 128);

        EXPECT_TRUE (allFinite (out)) << channelLabel[channel];
        EXPECT_LT (peak (out), channel == clean ? 0.55f : 4.0f) << channelLabel[channel];
    }
}

//==============================================================================
TEST (AmpEngine, CleanDistortsFarLessThanCrunchAndLead)
{
    // The same 0.05 sine goes into each channel. CLEAN must stay under 10 % THD, and CRUNCH and
    // LEAD must each exceed three times CLEAN's.
    const double cleanThd = harmonicDistortion (clean, 0.05);
    const double crunchThd = harmonicDistortion (crunch, 0.05);
    const double leadThd = harmonicDistortion (lead, 0.05);

    EXPECT_LT (cleanThd, 0.1);
    EXPECT_GT (crunchThd, 3.0 * cleanThd);
    EXPECT_GT (leadThd, 3.0 * cleanThd);
}

TEST (AmpEngine, DistortionProductsAboveNyquistDoNotAliasBack)
{
    // 5 kHz at 48 kHz repeats every 48 samples, so all output power sits on multiples of 1 kHz:
    // what is not on a harmonic of 5 kHz (or DC) is aliasing or noise. -20 dBFS is far above the
    // 5 kHz content of a calibrated guitar and still drives every stage deep into clipping.
    constexpr double rate = 48000.0, f0 = 5000.0;
    qtx::AmpSettings full;
    full.gain = 1.0f;
    Amp amp (lead, rate, full);
    // Two seconds are run and the second one is analysed: 48000 samples hold exactly 5000 periods
    // of 5 kHz.
    const auto out = amp.run (sine (rate, f0, 0.1, 96000), 480);
    const size_t from = 48000;

    // The mean is removed first, so DC counts as neither signal nor residue. Harmonic power adds
    // a²/2 for 5, 10, 15 and 20 kHz, since 25 kHz is past Nyquist. What remains must be 60 dB
    // below the total.
    double mean = 0.0, total = 0.0;
    for (size_t i = from; i < out.size(); ++i)
        mean += out[i];
    mean /= (double) (out.size() - from);
    for (size_t i = from; i < out.size(); ++i)
        total += std::pow (out[i] - mean, 2.0);
    total /= (double) (out.size() - from);

    double harmonic = 0.0;
    for (int k = 1; k * f0 < rate / 2; ++k)
        harmonic += std::pow (amplitudeAt (out, from, rate, k * f0), 2.0) / 2.0;

    EXPECT_LT (10.0 * std::log10 ((total - harmonic) / total), -60.0);
}

//==============================================================================
struct ToneCase
{
    const char* name;
    // A pointer to the AmpSettings member that the case turns, so one test body serves every knob.
    float qtx::AmpSettings::*knob;
    double frequency;
    float value;
    double expectedDb;
    double toleranceDb;
};

class AmpEngineToneControl : public testing::TestWithParam<ToneCase> {};

TEST_P (AmpEngineToneControl, KnobMovesItsBandByTheGainLaw)
{
    const auto& c = GetParam();
    qtx::AmpSettings centred { 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.6f, 0.5f };
    auto turned = centred;
    turned.*c.knob = c.value;

    // Taking the difference of two CRUNCH runs cancels everything else the channel does at that
    // frequency. Example of the law: v = 0.75 gives u = 0.5, and 9·0.5 + 6·0.125 = 5.25 dB; v = 1
    // gives 15 and v = 0 gives -15.
    const double change = smallSignalGainDb (crunch, turned, c.frequency) - smallSignalGainDb (crunch, centred, c.frequency);
    EXPECT_NEAR (change, c.expectedDb, c.toleranceDb);
}

// 9u + 6u^3 dB with u = 2v - 1: the peaks are exact at their centres, the shelves near full depth well past their corners.
INSTANTIATE_TEST_SUITE_P (AmpEngine, AmpEngineToneControl,
                          testing::Values (ToneCase { "lowMidCut", &qtx::AmpSettings::lowMid, 420.0, 0.0f, -15.0, 0.05 },
                                           ToneCase { "lowMidBoost", &qtx::AmpSettings::lowMid, 420.0, 1.0f, 15.0, 0.05 },
                                           ToneCase { "lowMidQuarter", &qtx::AmpSettings::lowMid, 420.0, 0.75f, 5.25, 0.05 },
                                           ToneCase { "highMidCut", &qtx::AmpSettings::highMid, 1700.0, 0.0f, -15.0, 0.05 },
                                           ToneCase { "highMidBoost", &qtx::AmpSettings::highMid, 1700.0, 1.0f, 15.0, 0.05 },
                                           ToneCase { "lowBoost", &qtx::AmpSettings::low, 20.0, 1.0f, 15.0, 1.0 },
                                           ToneCase { "lowCut", &qtx::AmpSettings::low, 20.0, 0.0f, -15.0, 1.0 },
                                           ToneCase { "highBoost", &qtx::AmpSettings::high, 16000.0, 1.0f, 15.0, 1.0 },
                                           ToneCase { "highCut", &qtx::AmpSettings::high, 16000.0, 0.0f, -15.0, 1.0 }),
                          [] (const testing::TestParamInfo<ToneCase>& info) { return std::string (info.param.name); });

TEST (AmpEngine, CleanGainKnobSpansItsDriveRange)
{
    // CLEAN drives -8..18 dB plus 4.5 g^3 dB; its other gain-dependent terms are off, except the
    // bright shelf at 2600 Hz, which hardly reaches 200 Hz.
    qtx::AmpSettings low, high;
    low.gain = 0.0f;
    high.gain = 1.0f;
    // The drive range is 18 - (-8) = 26 dB, and 4.5·1³ adds 4.5 to make 30.5.
    EXPECT_NEAR (smallSignalGainDb (clean, high, 200.0) - smallSignalGainDb (clean, low, 200.0), 30.5, 0.2);
}

//==============================================================================
TEST (AmpEngine, ProcessBeforePrepareLeavesOutputUntouched)
{
    // The 7.0 sentinel shows which samples process wrote; an unprepared engine must write none.
    qtx::AmpEngine engine;
    Signal in (64, 0.5f), out (64, 7.0f);
    engine.process (in.data(), out.data(), 64);
    EXPECT_EQ (out, Signal (64, 7.0f));
}

TEST (AmpEngine, ProcessesAtMostThePreparedBlockSize)
{
    // The engine is prepared for 32 samples but asked for 64, so only the first 32 outputs may
    // change.
    Amp amp (lead, 48000.0, {}, 32);
    const auto in = guitarLike (48000.0, 0.01);
    Signal out (64, 7.0f);
    amp.engine.process (in.data(), out.data(), 64);

    EXPECT_NE (out[31], 7.0f);
    EXPECT_EQ (Signal (out.begin() + 32, out.end()), Signal (32, 7.0f));
}

TEST (AmpEngine, ChannelIsClampedAndInPlaceProcessingMatches)
{
    qtx::AmpEngine engine;
    // Out-of-range channels clamp to the nearest end: -1 goes to CLEAN and 5 to LEAD.
    engine.setChannel (-1);
    EXPECT_EQ (engine.getChannel(), clean);
    engine.setChannel (5);
    EXPECT_EQ (engine.getChannel(), lead);

    Amp separate (crunch, 48000.0), inPlace (crunch, 48000.0);
    const auto input = guitarLike (48000.0, 0.05);
    auto buffer = input;
    const auto out = separate.run (input, 256);

    // The same pointer is passed as input and output, and the result must equal the run with
    // separate buffers exactly.
    for (size_t pos = 0; pos < buffer.size(); pos += 256)
        inPlace.engine.process (buffer.data() + pos, buffer.data() + pos, (int) std::min<size_t> (256, buffer.size() - pos));

    EXPECT_EQ (buffer, out);
}

//==============================================================================
// The voicing table as designed, typed in by hand: a mistyped value changes a channel's sound
// without failing any behavioural test.
bool sameValue (double actual, double expected) { return std::abs (actual - expected) <= 1.0e-6 * std::abs (expected) + 1.0e-12; }

// The fifteen stage fields come in a fixed order, which stageFieldNames and every row of the
// stages table follow.
std::array<double, 15> stageFields (const qtx::AmpStageVoicing& s)
{
    return { s.couplingHz, s.shelfHz, s.shelfDb, s.peakHz, s.peakDb, s.peakQ, s.brightHz, s.brightDb,
             s.drive, s.bias, s.kneePos, s.kneeNeg, s.sag, s.lowPassHz, s.level };
}

struct VoicingRow
{
    const char* field;
    double (*read) (const qtx::AmpVoicing&);
    double clean, crunch, lead;
};

// The macro stringises the field for failure messages and wraps its read in a capture-less lambda,
// which converts to VoicingRow's plain function pointer. The (double) cast lets integer fields
// such as stageCount compare like the rest.
#define QTX_VOICING_ROW(field, a, b, c) VoicingRow { #field, [] (const qtx::AmpVoicing& v) { return (double) v.field; }, a, b, c }

TEST (AmpVoicing, TableHoldsTheDesignedValues)
{
    const auto& voicings = qtx::ampVoicings();
    const char* const stageFieldNames[] { "couplingHz", "shelfHz", "shelfDb", "peakHz", "peakDb", "peakQ", "brightHz", "brightDb",
                                          "drive", "bias", "kneePos", "kneeNeg", "sag", "lowPassHz", "level" };
    // Stage slots beyond each channel's stageCount hold these idle values: CLEAN's stages 3 and 4
    // and CRUNCH's stage 4.
    const std::array<double, 15> idle { 20, 200, 0, 1000, 0, 0.7, 2000, 0, 1, 0.1, 1, 1.5, 0.3, 12000, 1 };
    const std::array<double, 15> stages[3][4] {
        { { 18, 200, 0, 1000, 0, 0.7, 2600, 6, 1, 0.1, 1.25, 1.9, 0.2, 16000, 1 },
          { 30, 140, 1.5, 2400, -3, 0.6, 2000, 0, 1.6, 0.14, 1.3, 1.9, 0.3, 10500, 0.85 }, idle, idle },
        { { 22, 200, -2.5, 850, 5, 0.6, 2200, 4, 2, 0.18, 1, 1.5, 0.3, 14000, 1 },
          { 110, 200, 0, 1100, 3, 0.8, 2000, 0, 4.5, 0.22, 1, 1.4, 0.22, 7000, 0.6 },
          { 50, 200, 0, 700, 3, 0.7, 2000, 0, 3, -0.25, 1, 1.2, 0.18, 6200, 0.7 }, idle },
        { { 45, 340, -6.5, 1100, 6, 0.7, 2000, 0, 2.3, 0.2, 1, 1.5, 0.25, 12000, 1 },
          { 140, 200, 0, 1300, 1.5, 0.8, 2000, 0, 5.5, 0.25, 1, 1.4, 0.22, 8000, 0.6 },
          { 90, 200, 0, 800, 2.5, 0.7, 2000, 0, 4.5, -0.2, 1, 1.25, 0.18, 6200, 0.6 },
          { 45, 200, 0, 1000, 0, 0.7, 2000, 0, 2.6, 0.15, 1, 1.5, 0.15, 5600, 0.8 } },
    };
    const VoicingRow rows[] {
        QTX_VOICING_ROW (stageCount, 2, 3, 4),
        QTX_VOICING_ROW (gainMinDb, -8, -2, 6),
        QTX_VOICING_ROW (gainMaxDb, 18, 32, 40),
        QTX_VOICING_ROW (secondStageBoostDb, 0, 0, 8),
        QTX_VOICING_ROW (inputHighPassHz, 0, 105, 135),
        QTX_VOICING_ROW (postLowPassHz, 11500, 7200, 6300),
        QTX_VOICING_ROW (postShelfHz, 120, 110, 92),
        QTX_VOICING_ROW (postShelfDb, 2.5, 7, 10),
        QTX_VOICING_ROW (postPeakHz, 2200, 3300, 3100),
        QTX_VOICING_ROW (postPeakDb, 0, -4, -5),
        QTX_VOICING_ROW (postPeakQ, 0.8, 0.7, 0.7),
        QTX_VOICING_ROW (toneC1, 250e-12, 470e-12, 470e-12),
        QTX_VOICING_ROW (toneC2, 20e-9, 22e-9, 22e-9),
        QTX_VOICING_ROW (toneC3, 20e-9, 22e-9, 22e-9),
        QTX_VOICING_ROW (toneR1, 250e3, 220e3, 250e3),
        QTX_VOICING_ROW (toneR2, 1e6, 1e6, 1e6),
        QTX_VOICING_ROW (toneR3, 25e3, 22e3, 25e3),
        QTX_VOICING_ROW (toneR4, 56e3, 33e3, 47e3),
        QTX_VOICING_ROW (toneMakeupDb, 10, 8, 8),
        QTX_VOICING_ROW (powerDrive, 2, 0.32, 0.36),
        QTX_VOICING_ROW (feedbackDepth, 0.65, 0.75, 0.8),
        QTX_VOICING_ROW (presenceHz, 3000, 2600, 2800),
        QTX_VOICING_ROW (presenceAmount, 1.3, 1.2, 1.25),
        QTX_VOICING_ROW (resonanceHz, 105, 92, 78),
        QTX_VOICING_ROW (resonanceAmount, 0.35, 1, 1.15),
        QTX_VOICING_ROW (sagAmount, 0.16, 0.1, 0.08),
        QTX_VOICING_ROW (powerCeiling, 1, 1, 1),
        QTX_VOICING_ROW (outputDb, -4, 6.5, 5),
        QTX_VOICING_ROW (compressionDb, 10, 0, 0),
        QTX_VOICING_ROW (inputHighPassLowGainHz, 0, 60, 95),
        QTX_VOICING_ROW (firstPeakLowGainDb, -100, 2.5, 2),
        QTX_VOICING_ROW (brightDbOverride, -100, 3, -100),
        QTX_VOICING_ROW (powerDriveLowGainBoost, 0, 0.8, 0.7),
        QTX_VOICING_ROW (sagLowGainBoost, 0, 0.12, 0.1),
        QTX_VOICING_ROW (outputLowGainDb, 0, -3, -4),
    };

    // Each channel's name must equal its label, each scalar must equal its column, and each of the
    // four stages must equal its row. Values are compared with sameValue: relative 1e-6 plus 1e-12
    // absolute, so a zero expectation accepts only values very near zero.
    for (int c = 0; c < 3; ++c)
    {
        const auto& voicing = voicings[(size_t) c];
        EXPECT_STREQ (voicing.name, channelLabel[c]);

        for (const auto& row : rows)
        {
            const double expected = c == clean ? row.clean : c == crunch ? row.crunch : row.lead;
            EXPECT_PRED2 (sameValue, row.read (voicing), expected) << channelLabel[c] << " " << row.field;
        }

        for (size_t s = 0; s < 4; ++s)
        {
            const auto actual = stageFields (voicing.stages[s]);
            for (size_t f = 0; f < actual.size(); ++f)
                EXPECT_PRED2 (sameValue, actual[f], stages[c][s][f]) << channelLabel[c] << " stage " << s + 1 << " " << stageFieldNames[f];
        }
    }
}

#undef QTX_VOICING_ROW
} // namespace
